#include "appicon.h"

#include "bookicons.h"
#include "iconstyle.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>

using namespace IconStyle;

namespace AppIcon
{

void draw(QPainter &painter)
{
    // The tile: pale paper fading into lilac, with a thin ink rim.
    const QRectF tile(2, 2, 44, 44);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, Paper);
    fill.setColorAt(1, Lilac.lighter(125));
    painter.setPen(line(Ink, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(tile, 9, 9);

    // The grid's book, a little smaller and lower left, leaving room for the pen.
    painter.save();
    painter.translate(4, 6.5);
    painter.scale(0.8, 0.8);
    BookIcons::drawBook(painter);
    painter.restore();

    // The pen, lying diagonally from the upper right with its tip on the cover's title label.
    const QPointF tip(25.5, 21);
    const QPointF back(42, 5);
    const QPointF along = (back - tip) / std::hypot(back.x() - tip.x(), back.y() - tip.y());
    const QPointF across(-along.y(), along.x());
    const qreal half = 2.6;
    const QPointF shoulder = tip + along * 5;
    const QPolygonF body{shoulder + across * half, back + across * half, back - across * half,
                         shoulder - across * half};
    painter.setPen(line(Ink, 1));
    painter.setBrush(Paper);
    painter.drawPolygon(body);
    const QPolygonF cone{shoulder + across * half, tip, shoulder - across * half};
    painter.setBrush(Ink);
    painter.drawPolygon(cone);
    // A lilac band near the back: the pen's speaker grille.
    painter.setPen(line(Lilac, 2.2));
    painter.drawLine(back - along * 4 + across * (half - 1), back - along * 4 - across * (half - 1));

    // Small arcs at the tip: the pen reads the page aloud.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Alert.lighter(115), 1.1));
    const QRectF inner(tip.x() - 4, tip.y() - 4, 8, 8);
    const QRectF outer(tip.x() - 7, tip.y() - 7, 14, 14);
    painter.drawArc(inner, 200 * 16, 70 * 16);
    painter.drawArc(outer, 200 * 16, 70 * 16);
}

QList<int> themeSizes()
{
    return {48, 128, 256};
}

QStringList writeThemeIcons(const QString &directory)
{
    QStringList failed;
    for (int size : themeSizes()) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 48.0, size / 48.0);
        draw(painter);
        painter.end();
        const QString target =
            QDir(directory).filePath(QStringLiteral("hicolor/%1x%1/apps/mivo.png").arg(size));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) ||
            !image.convertToFormat(QImage::Format_ARGB32).save(target, "PNG"))
            failed << target;
    }
    return failed;
}

} // namespace AppIcon
