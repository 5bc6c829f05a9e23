/*
 * Finds the drawing of a resource picture made for a screen's pixel ratio and scales it to exact
 * device pixels, tagged with that ratio so it keeps its logical size.
 */
#include "ui/sharppixmap.h"

#include <QFile>
#include <QtMath>

QString sharpPixmapFile(const QString &path, qreal dpr)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return path;
    // The 0.01 slack keeps a ratio of 2.005 at scale 2. For dpr 1.5 it tries "@2x", then the plain
    // file; dpr 1 skips the loop.
    for (int scale = qBound(1, qCeil(dpr - 0.01), 3); scale > 1; --scale) {
        const QString candidate = path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
        if (QFile::exists(candidate))
            return candidate;
    }
    return path;
}

QPixmap sharpPixmap(const QString &path, const QSize &size, qreal dpr)
{
    if (dpr <= 0)
        dpr = 1;
    QPixmap picture(sharpPixmapFile(path, dpr));
    if (picture.isNull())
        return picture;
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (picture.size() != pixels)
        picture = picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.setDevicePixelRatio(dpr);
    return picture;
}
