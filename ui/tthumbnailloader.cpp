/*
 * Loads book covers off the GUI thread and caches them as pixmaps. pixmap() answers Ready from
 * QPixmapCache, Failed for a key whose read gave no image, or Pending after starting at most one
 * pool read per key. finished() then stores the result on the loader's thread and emits
 * loaded(path), so the caller asks again.
 */
#include "tthumbnailloader.h"

#include <QImage>
#include <QImageReader>
#include <QPixmapCache>
#include <QThreadPool>

TThumbnailLoader *TThumbnailLoader::instance()
{
    // Lives until exit: pool tasks may still report to it while the window closes.
    static TThumbnailLoader *loader = new TThumbnailLoader;
    return loader;
}

TThumbnailLoader::Result TThumbnailLoader::pixmap(const QString &path, qint64 version, const QSize &size,
                                                  QPixmap *pixmap)
{
    // The version and size are part of the key, so a changed cover or another size never reuses an
    // old pixmap.
    const QString key =
        QStringLiteral("mivo-cover:%1:%2x%3:").arg(version).arg(size.width()).arg(size.height()) + path;
    if (QPixmapCache::find(key, pixmap))
        return Result::Ready;
    if (mFailed.contains(key))
        return Result::Failed;
    // mPending keeps repeated calls for the same key from starting a second read.
    if (!mPending.contains(key)) {
        mPending.insert(key);
        QThreadPool::globalInstance()->start([this, key, path, size] {
            QImageReader reader(path);
            const QSize full = reader.size();
            // Only larger images are scaled down, keeping the aspect: 1200x1800 into 200x200 reads
            // as 133x200, while smaller images stay at full size.
            if (full.isValid() && (full.width() > size.width() || full.height() > size.height()))
                reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatio));
            const QImage image = reader.read();
            // Queued, so finished() runs on the loader's thread rather than in the pool.
            QMetaObject::invokeMethod(
                this, [this, key, path, image] { finished(key, path, image); }, Qt::QueuedConnection);
        });
    }
    return Result::Pending;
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
        // The cache may evict it later; the next pixmap() call for it then reads the file again.
        QPixmapCache::insert(key, QPixmap::fromImage(image));
    }
    emit loaded(path);
}
