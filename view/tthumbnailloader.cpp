#include "view/tthumbnailloader.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QThread>

TThumbnailLoader *TThumbnailLoader::instance()
{
    // Lives until exit: pool tasks may still report to it while the window closes.
    static TThumbnailLoader *loader = new TThumbnailLoader;
    return loader;
}

TThumbnailLoader::TThumbnailLoader()
{
    mPool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

TThumbnailLoader::Result TThumbnailLoader::pixmap(const QString &path, qint64 version,
                                                  const QSize &logicalSize, QPixmap *pixmap, qreal dpr)
{
    if (dpr <= 0)
        dpr = 1.0;
    const QSize size = (QSizeF(logicalSize) * dpr).toSize();
    const QString key =
        QStringLiteral("mivo-cover:%1:%2x%3@%4:").arg(version).arg(size.width()).arg(size.height()).arg(dpr) +
        path;
    if (QPixmapCache::find(key, pixmap))
        return Result::Ready;
    if (mFailed.contains(key))
        return Result::Failed;
    if (!mPending.contains(key)) {
        mPending.insert(key);
        const int request = ++mRequests;
        mLatestRequest.storeRelaxed(request);
        QRunnable *decode = QRunnable::create([this, key, path, size, dpr, request] {
            if (mLatestRequest.loadRelaxed() - request > StaleAfter) {
                // Asked for many covers ago: its cell has long scrolled away. A cell still
                // showing it asks again when it repaints.
                QMetaObject::invokeMethod(
                    this, [this, key, path] { skipped(key, path); }, Qt::QueuedConnection);
                return;
            }
            QImageReader reader(path);
            const QSize full = reader.size();
            if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
                reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
            QImage image = reader.read();
            image.setDevicePixelRatio(dpr);
            QMetaObject::invokeMethod(
                this, [this, key, path, image] { finished(key, path, image); }, Qt::QueuedConnection);
        });
        // Newest first: after a fast scroll the covers now on screen come before those scrolled past.
        mPool.start(decode, request);
    }
    return Result::Pending;
}

void TThumbnailLoader::skipped(const QString &key, const QString &path)
{
    mPending.remove(key);
    emit loaded(path);
}

void TThumbnailLoader::finished(const QString &key, const QString &path, const QImage &image)
{
    mPending.remove(key);
    if (image.isNull()) {
        // Bounded by the books whose files cannot be read; cleared once it grows large.
        if (mFailed.size() > 10000)
            mFailed.clear();
        mFailed.insert(key);
    } else {
        QPixmapCache::insert(key, QPixmap::fromImage(image));
    }
    emit loaded(path);
}
