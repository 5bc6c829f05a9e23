/*
 * Serves a thumbnail file's picture to QIcon lazily. The picture's size is read from the file
 * header on first need. pixmap() fits the request to that size, decodes at the fitted size and
 * caches the result in QPixmapCache under a key made of the serial, the fitted size and the path.
 * paint() centres that pixmap in the given rect, and clone() passes the serial on so that copies
 * share the cached entries.
 */
#include "view/tthumbnailiconengine.h"

#include <QAtomicInteger>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

namespace
{
// The counter is atomic, so engines made on different threads still get distinct serials.
quint64 nextSerial()
{
    static QAtomicInteger<quint64> serial;
    return ++serial;
}
} // namespace

TThumbnailIconEngine::TThumbnailIconEngine(const QString &path) : mPath(path), mSerial(nextSerial()) {}

TThumbnailIconEngine::TThumbnailIconEngine(const QString &path, const QSize &imageSize, quint64 serial)
    : mPath(path), mImageSize(imageSize), mSizeKnown(true), mSerial(serial)
{
}

QSize TThumbnailIconEngine::imageSize()
{
    // An unreadable file gives an invalid size that is still marked known, so the file is not read
    // again and isNull() stays true.
    if (!mSizeKnown) {
        mImageSize = QImageReader(mPath).size();
        mSizeKnown = true;
    }
    return mImageSize;
}

QSize TThumbnailIconEngine::fitted(const QSize &size)
{
    // Like a file icon: scaled down to fit, aspect kept, never scaled up.
    const QSize image = imageSize();
    if (!image.isValid())
        return QSize();
    // A 120×180 picture asked at 256×256 stays 120×180; asked at 64×64 it becomes 42×64.
    if (image.width() <= size.width() && image.height() <= size.height())
        return image;
    return image.scaled(size, Qt::KeepAspectRatio);
}

QSize TThumbnailIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    return fitted(size);
}

QPixmap TThumbnailIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    const QSize target = fitted(size);
    if (target.isEmpty())
        return QPixmap();
    const QString cacheKey =
        QStringLiteral("mivo-thumb:%1:%2x%3:").arg(mSerial).arg(target.width()).arg(target.height()) + mPath;
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap))
        return pixmap;
    QImageReader reader(mPath);
    // The reader decodes straight to the fitted size instead of decoding at full size and scaling
    // afterwards.
    if (target != imageSize())
        reader.setScaledSize(target);
    const QImage image = reader.read();
    if (image.isNull())
        return QPixmap();
    pixmap = QPixmap::fromImage(image);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

void TThumbnailIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const QPixmap picture = pixmap(rect.size(), mode, state);
    if (picture.isNull())
        return;
    QRect target(QPoint(), picture.size());
    target.moveCenter(rect.center());
    painter->drawPixmap(target, picture);
}

QIconEngine *TThumbnailIconEngine::clone() const
{
    // A size not read yet stays unread in the copy, which keeps it lazy, while the serial still
    // points at the same cache entries.
    if (!mSizeKnown) {
        auto *copy = new TThumbnailIconEngine(mPath);
        copy->mSerial = mSerial;
        return copy;
    }
    return new TThumbnailIconEngine(mPath, mImageSize, mSerial);
}

QString TThumbnailIconEngine::key() const
{
    return QStringLiteral("TThumbnailIconEngine");
}

bool TThumbnailIconEngine::isNull()
{
    return !imageSize().isValid();
}
