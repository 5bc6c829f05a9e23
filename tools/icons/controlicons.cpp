/*
 * Paints the small control icons, each laid out around the point (12, 12) with IconStyle's colours
 * and line() pens. Each public function sets the pen and brush it needs. drawDownArrow, however,
 * leaves its Ink pen set, and drawPenUpdate and drawDownload draw their trays with that pen.
 * bubble builds the speech-bubble outlines for drawLanguage.
 */
#include "controlicons.h"

#include "iconstyle.h"

#include <QPainterPath>
#include <QPolygonF>

using namespace IconStyle;

namespace ControlIcons
{
namespace
{

// Shared width of the arrows, the close cross and the bin outline.
constexpr qreal Stroke = 1.9;

// A down arrow ending on `tipY`, used by both update icons.
void drawDownArrow(QPainter &painter, qreal x, qreal fromY, qreal tipY)
{
    // This pen stays set after the call, and callers draw their following lines with it.
    painter.setPen(line(Ink, Stroke));
    painter.drawLine(QPointF(x, fromY), QPointF(x, tipY));
    // The head is an open chevron whose arms reach 4.2 back and 4.2 to each side, so they meet the
    // shaft at 45 degrees.
    const QPolygonF head{QPointF(x - 4.2, tipY - 4.2), QPointF(x, tipY), QPointF(x + 4.2, tipY - 4.2)};
    painter.drawPolyline(head);
}

// A speech bubble: rounded body plus a tail whose three corners are given.
QPainterPath bubble(const QRectF &body, const QPolygonF &tail)
{
    QPainterPath shape;
    shape.addRoundedRect(body, 2.2, 2.2);
    QPainterPath tip;
    tip.addPolygon(tail);
    tip.closeSubpath();
    // Uniting the body and the tail gives one outline, so no edge is stroked between them.
    // closeSubpath turns the three tail corners into a closed triangle.
    return shape.united(tip);
}

} // namespace

void drawPenUpdate(QPainter &painter)
{
    // The reading pen: a rounded body with a conical tip and a button.
    painter.setPen(line(Ink, 1.4));
    painter.setBrush(Lilac);
    painter.drawRoundedRect(QRectF(5, 2.5, 6.5, 14), 3, 3);
    painter.setBrush(Ink);
    painter.drawPolygon(QPolygonF{QPointF(5.6, 16), QPointF(10.9, 16), QPointF(8.25, 21.5)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Paper);
    painter.drawEllipse(QPointF(8.25, 7), 1.2, 1.2);

    // The brush is still Paper from the button dot, so it is cleared before the open arrow is
    // drawn.
    painter.setBrush(Qt::NoBrush);
    drawDownArrow(painter, 17.5, 4, 15.5);
    // The tray line under the arrow reuses the pen drawDownArrow left set.
    painter.drawLine(QPointF(13.5, 20.5), QPointF(21.5, 20.5));
}

void drawDownload(QPainter &painter)
{
    painter.setBrush(Qt::NoBrush);
    drawDownArrow(painter, 12, 3.5, 15);
    // The tray is left open at the top, with its sides rising from 20.5 to 15.5.
    painter.drawPolyline(QPolygonF{QPointF(4, 15.5), QPointF(4, 20.5), QPointF(20, 20.5), QPointF(20, 15.5)});
}

void drawRestart(QPainter &painter)
{
    // Clockwise from the upper right all the way round to the top, the head pointing right.
    drawArcArrow(painter, QPointF(12, 12.5), 7.5, 30, -300, Ink, Stroke, 3);
}

void drawInfo(QPainter &painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, 1.1));
    painter.drawEllipse(QPointF(12, 12), 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Ink);
    // The dot sits above the stem, with a gap between 8.7 and 10.6.
    painter.drawEllipse(QPointF(12, 7.4), 1.3, 1.3);
    painter.setPen(line(Ink, 1.9));
    painter.drawLine(QPointF(12, 10.6), QPointF(12, 17.2));
}

void drawLanguage(QPainter &painter)
{
    // Two overlapping speech bubbles: one with lines of text, one with a letter.
    const QPainterPath back =
        bubble(QRectF(9, 2.5, 13, 10.5), QPolygonF{QPointF(16, 12), QPointF(20, 16.5), QPointF(20, 12)});
    painter.setPen(line(Ink, 1.1));
    painter.setBrush(Paper);
    // The back bubble is drawn first, so the front one covers its lower left.
    painter.drawPath(back);
    painter.setPen(line(Lilac, 1.2));
    painter.drawLine(QPointF(12, 5.5), QPointF(19.5, 5.5));
    painter.drawLine(QPointF(16.5, 8.5), QPointF(19.5, 8.5));

    const QPainterPath front =
        bubble(QRectF(2, 8, 13.5, 10.5), QPolygonF{QPointF(4, 17), QPointF(4, 22), QPointF(9, 17)});
    painter.setPen(line(Ink, 1.1));
    // The front bubble is filled with Ink, so its letter is stroked in Paper below.
    painter.setBrush(Ink);
    painter.drawPath(front);
    painter.setPen(line(Paper, 1.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{QPointF(5.7, 16), QPointF(8.75, 10.3), QPointF(11.8, 16)});
    painter.drawLine(QPointF(6.9, 13.9), QPointF(10.6, 13.9));
}

void drawLogFile(QPainter &painter)
{
    QPainterPath page;
    page.moveTo(5.5, 2.5);
    page.lineTo(14.5, 2.5);
    page.lineTo(19, 7);
    page.lineTo(19, 21.5);
    page.lineTo(5.5, 21.5);
    page.closeSubpath();
    painter.setPen(line(Ink, 1.5));
    painter.setBrush(Paper);
    painter.drawPath(page);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF{QPointF(14.5, 2.5), QPointF(14.5, 7), QPointF(19, 7)});

    painter.setPen(line(Lilac, 1.5));
    painter.drawLine(QPointF(8.5, 11), QPointF(16, 11));
    painter.drawLine(QPointF(8.5, 14.2), QPointF(16, 14.2));
    painter.drawLine(QPointF(8.5, 17.4), QPointF(13.5, 17.4));
}

void drawClose(QPainter &painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, 1.4));
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    painter.setPen(line(Ink, Stroke));
    painter.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
    painter.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
}

void drawWeb(QPainter &painter)
{
    const QPointF centre(12, 12);
    constexpr qreal R = 9.5;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, 1.2));
    // A narrow ellipse, 4.2 wide and 9.5 tall, serves as the meridian.
    painter.drawEllipse(centre, 4.2, R);
    painter.drawLine(QPointF(12 - R, 12), QPointF(12 + R, 12));
    // Parallels bow slightly, as they do on a globe seen from the side.
    for (const qreal dy : {-5.2, 5.2}) {
        // This is the half chord at height dy. With R = 9.5 and dy = 5.2, sqrt(90.25 − 27.04) ≈
        // 7.95, so each parallel ends on the rim.
        const qreal half = std::sqrt(R * R - dy * dy);
        QPainterPath parallel;
        parallel.moveTo(12 - half, 12 + dy);
        // The control point is moved 1.6 towards the centre line, so both parallels bow towards
        // the equator.
        parallel.quadTo(QPointF(12, 12 + dy + (dy < 0 ? 1.6 : -1.6)), QPointF(12 + half, 12 + dy));
        painter.drawPath(parallel);
    }
    painter.setPen(line(Ink, 1.5));
    // The rim is drawn last and thicker, so it covers the ends of the parallels.
    painter.drawEllipse(centre, R, R);
}

void drawDelete(QPainter &painter)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(line(Ink, Stroke));
    // The lid line of the bin, with the handle drawn on top of it next.
    painter.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
    painter.drawPolyline(
        QPolygonF{QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)});
    painter.drawPolyline(
        QPolygonF{QPointF(6, 6.5), QPointF(7.2, 20.5), QPointF(16.8, 20.5), QPointF(18, 6.5)});
    painter.setPen(line(Lilac, 1.4));
    // Three Lilac slats are spaced 2.4 apart inside the body.
    for (const qreal x : {9.6, 12.0, 14.4})
        painter.drawLine(QPointF(x, 10), QPointF(x, 17.5));
}

} // namespace ControlIcons
