#pragma once

#include <QIconEngine>
#include <QString>

// The picture of a book thumbnail file, read from the file only when a pixmap is asked for and
// scaled down while decoding. The decoded pixmaps live in QPixmapCache, which is bounded, so a
// model of thousands of books holds file paths rather than thousands of decoded covers.
// GUI thread (pixmaps).
class TThumbnailIconEngine : public QIconEngine
{
public:
    explicit TThumbnailIconEngine(const QString &path);

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    TThumbnailIconEngine(const QString &path, const QSize &imageSize, quint64 serial);
    QSize fitted(const QSize &size);
    // The picture's size, read from the file's header the first time it is needed: thousands
    // of books get their icons at start-up, and only the covers on screen are ever asked.
    QSize imageSize();

    QString mPath;
    QSize mImageSize;
    bool mSizeKnown = false;
    // Distinguishes this picture from an earlier one of the same path in the shared cache.
    quint64 mSerial;
};
