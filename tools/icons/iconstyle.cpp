/*
 * Holds the drawing helpers the icons share: a round-capped pen, a filled triangular arrowhead and
 * an arc that ends in such a head. drawArcArrow strokes the arc, then works out the point and the
 * tangent at its end and hands them to drawArrowHead. drawArrowHead builds the triangle from that
 * direction and its normal. Each helper saves and restores the painter around its own pen and
 * brush, so the caller's settings survive.
 */
#include "iconstyle.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

namespace IconStyle
{

QPen line(const QColor &colour, qreal width)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawArrowHead(QPainter &painter, QPointF end, QPointF direction, qreal size, const QColor &colour)
{
    // A zero direction has no heading, so nothing is drawn rather than dividing by zero.
    const qreal length = std::hypot(direction.x(), direction.y());
    if (length <= 0)
        return;
    const QPointF d = direction / length;
    const QPointF n(-d.y(), d.x());
    // The back corners sit a quarter of size behind end and size to each side. With size 2.4 the
    // head is 2.4 + 0.6 = 3 units long and 4.8 wide.
    const QPolygonF head{end + d * size, end - d * (size * 0.25) + n * size,
                         end - d * (size * 0.25) - n * size};
    painter.save();
    // A thin round-joined outline in the fill colour rounds off the triangle's sharp corners.
    painter.setPen(line(colour, size * 0.3));
    painter.setBrush(colour);
    painter.drawPolygon(head);
    painter.restore();
}

void drawArcArrow(QPainter &painter, QPointF centre, qreal radius, qreal startDeg, qreal sweepDeg,
                  const QColor &colour, qreal width, qreal head)
{
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    // arcMoveTo puts the current point at the start angle, so no line is drawn in from the path's
    // origin.
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, sweepDeg);
    painter.save();
    painter.setPen(line(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    painter.restore();

    // Screen y grows downwards, so the point at angle t is (cos t, -sin t) and moving along
    // growing t heads towards (-sin t, -cos t).
    const qreal end = qDegreesToRadians(startDeg + sweepDeg);
    // With a negative (clockwise) sweep the tangent is flipped, so the head points the way the arc
    // runs.
    const qreal sign = sweepDeg < 0 ? -1.0 : 1.0;
    const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
    drawArrowHead(painter, tip, QPointF(-std::sin(end), -std::cos(end)) * sign, head, colour);
}

} // namespace IconStyle
