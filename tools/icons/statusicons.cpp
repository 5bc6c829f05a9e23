/*
 * Draws the four connection states as a filled disc with a white sign on the 24 × 24 grid: a tick
 * for online, two arrows round the centre for sync, a cross for offline and an hourglass for a
 * busy server. Each function first paints its disc through drawDisc, which leaves no pen and no
 * brush set. It then sets its own Paper pen for the sign.
 */
#include "statusicons.h"

#include "iconstyle.h"

#include <QPolygonF>

using namespace IconStyle;

namespace StatusIcons
{
namespace
{

const QPointF Centre(12, 12);

void drawDisc(QPainter &painter, const QColor &colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A radius of 11 around (12, 12) leaves a one-unit margin inside the grid.
    painter.drawEllipse(Centre, 11, 11);
    // The brush is cleared so that the strokes that follow are not filled.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

void drawOnline(QPainter &painter)
{
    drawDisc(painter, Online);
    painter.setPen(line(Paper, 2.4));
    painter.drawPolyline(QPolygonF{QPointF(7, 12.5), QPointF(10.5, 16), QPointF(17, 8.5)});
}

void drawSync(QPainter &painter)
{
    drawDisc(painter, Online);
    // Two 130° arcs start half a turn apart, at 20° and 200°, and end with heads at 150° and 330°.
    // The 50° gaps keep the two arrows apart.
    drawArcArrow(painter, Centre, 5.8, 20, 130, Paper, 2, 2.4);
    drawArcArrow(painter, Centre, 5.8, 200, 130, Paper, 2, 2.4);
}

void drawOffline(QPainter &painter)
{
    drawDisc(painter, Alert);
    painter.setPen(line(Paper, 2.4));
    // The arms of the cross end 3.8 units from the centre along both axes.
    painter.drawLine(QPointF(8.2, 8.2), QPointF(15.8, 15.8));
    painter.drawLine(QPointF(15.8, 8.2), QPointF(8.2, 15.8));
}

void drawServerBusy(QPainter &painter)
{
    // An hourglass: sand in both bulbs between two bars.
    drawDisc(painter, Alert);
    painter.setPen(line(Paper, 1.2));
    painter.setBrush(Paper);
    painter.drawPolygon(QPolygonF{QPointF(9, 6.5), QPointF(15, 6.5), QPointF(12, 11.5)});
    painter.drawPolygon(QPolygonF{QPointF(9, 17.5), QPointF(15, 17.5), QPointF(12, 12.5)});
    painter.setPen(line(Paper, 1.8));
    painter.drawLine(QPointF(7.5, 6), QPointF(16.5, 6));
    painter.drawLine(QPointF(7.5, 18), QPointF(16.5, 18));
}

} // namespace StatusIcons
