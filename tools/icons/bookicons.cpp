#include "bookicons.h"

#include "iconstyle.h"

#include <QPainterPath>
#include <QPolygonF>

using namespace IconStyle;

namespace BookIcons
{

void drawBook(QPainter &painter)
{
    // The page block peeks out to the right of and below the cover.
    painter.setPen(line(Ink, 1.2));
    painter.setBrush(Paper);
    painter.drawRoundedRect(QRectF(12.5, 8, 27, 34.5), 1.5, 1.5);
    painter.setPen(line(Lilac, 0.6));
    painter.drawLine(QPointF(38, 10.5), QPointF(38, 40.5));
    painter.drawLine(QPointF(15, 41), QPointF(37.5, 41));

    // Cover with a darker spine along its left edge.
    const QRectF cover(8.5, 5, 28, 35);
    painter.setPen(line(Ink, 1.2));
    painter.setBrush(Lilac);
    painter.drawRoundedRect(cover, 2, 2);
    QPainterPath spine;
    spine.addRoundedRect(cover, 2, 2);
    QPainterPath left;
    left.addRect(QRectF(cover.left() - 1, cover.top() - 1, 6.5, cover.height() + 2));
    painter.setBrush(Ink);
    painter.drawPath(spine.intersected(left));
    painter.setPen(line(Lilac, 0.6));
    painter.drawLine(QPointF(15.5, 6.5), QPointF(15.5, 38.5));

    // Title label with two lines of "text".
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paper);
    painter.drawRoundedRect(QRectF(19, 12, 13.5, 8.5), 1, 1);
    painter.setPen(line(Lilac, 1.1));
    painter.drawLine(QPointF(21.5, 14.8), QPointF(30, 14.8));
    painter.drawLine(QPointF(21.5, 17.8), QPointF(27, 17.8));

    // Ribbon bookmark hanging out below the pages.
    const QPolygonF ribbon{QPointF(30, 41), QPointF(30, 46), QPointF(31.6, 44.4), QPointF(33.2, 46),
                           QPointF(33.2, 41)};
    painter.setPen(line(Ink, 0.8));
    painter.setBrush(Ink);
    painter.drawPolygon(ribbon);
}

void drawBrokenBook(QPainter &painter)
{
    drawBook(painter);

    // A crack running down the cover: a pale stroke edged in ink.
    QPainterPath crack;
    crack.moveTo(25, 5.5);
    crack.lineTo(21.5, 12.5);
    crack.lineTo(26, 18.5);
    crack.lineTo(21, 25.5);
    crack.lineTo(25.5, 32);
    crack.lineTo(22.5, 39.5);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, 3.2));
    painter.drawPath(crack);
    painter.setPen(line(Paper, 1.6));
    painter.drawPath(crack);

    // Red badge with a white cross: the download failed.
    const QPointF centre(36, 35.5);
    painter.setPen(line(Paper, 1.5));
    painter.setBrush(Alert);
    painter.drawEllipse(centre, 8, 8);
    painter.setPen(line(Paper, 2.2));
    painter.drawLine(centre + QPointF(-3.2, -3.2), centre + QPointF(3.2, 3.2));
    painter.drawLine(centre + QPointF(3.2, -3.2), centre + QPointF(-3.2, 3.2));
}

void drawLogo(QPainter &painter)
{
    // "MIVO" as strokes, so the mark needs no font. Widths are those of each letter's centre line.
    constexpr qreal Stroke = 5.5;
    constexpr qreal Gap = 8.5;
    constexpr qreal Top = 13;
    constexpr qreal Base = 38;
    constexpr qreal M = 20;
    constexpr qreal V = 18;
    constexpr qreal O = 22;
    qreal x = (100 - (M + V + O + 3 * Gap)) / 2;

    QPainterPath letters;
    letters.moveTo(x, Base);
    letters.lineTo(x, Top);
    letters.lineTo(x + M / 2, Top + 14);
    letters.lineTo(x + M, Top);
    letters.lineTo(x + M, Base);
    x += M + Gap;
    letters.moveTo(x, Top);
    letters.lineTo(x, Base);
    x += Gap;
    letters.moveTo(x, Top);
    letters.lineTo(x + V / 2, Base);
    letters.lineTo(x + V, Top);
    x += V + Gap;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, Stroke));
    painter.drawPath(letters);

    // The O in lilac with a dot, like the tip of the reading pen touching a page.
    const QRectF ring(x, Top, O, Base - Top);
    painter.setPen(line(Lilac, Stroke));
    painter.drawEllipse(ring);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    painter.drawEllipse(ring.center(), 3, 3);
}

void drawAppIcon(QPainter &painter)
{
    // A white tile with the lilac border of the program's panels.
    painter.setPen(line(Lilac, 2.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);

    // Lines of a page, and the reading pen touching it.
    painter.setPen(line(Lilac, 2.2));
    painter.drawLine(QPointF(10, 30), QPointF(17, 30));
    painter.drawLine(QPointF(25, 30), QPointF(38, 30));
    painter.drawLine(QPointF(10, 36), QPointF(38, 36));
    const QPointF tip(20.5, 29.5);
    painter.setPen(line(Ink, 6.5));
    painter.drawLine(QPointF(36.5, 10.5), QPointF(26, 22));
    painter.setPen(line(Ink, 2.6));
    painter.drawLine(QPointF(26, 22), tip);
    // The sound the pen plays: two lilac arcs beside its tip.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Lilac, 2));
    painter.drawArc(QRectF(tip.x() - 7, tip.y() - 7, 14, 14), 100 * 16, 70 * 16);
    painter.drawArc(QRectF(tip.x() - 12, tip.y() - 12, 24, 24), 100 * 16, 70 * 16);
}

} // namespace BookIcons
