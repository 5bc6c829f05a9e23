#pragma once

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>

// The program's white-and-lilac palette and the few drawing helpers that several icons share.
// Used only by the mivo-icons developer tool, on its main thread.
namespace IconStyle
{

inline const QColor Lilac{163, 162, 202};
inline const QColor Ink{103, 102, 142};
inline const QColor Paper{250, 249, 255};
// The connection badge's own reds and greens, so the status icons match their badge.
inline const QColor Alert{198, 65, 65};
inline const QColor Online{94, 182, 117};

// A pen with round caps and joins: the icons are drawn as soft strokes.
QPen line(const QColor &colour, qreal width);

// A filled arrowhead whose tip lies `size` ahead of `end` along `direction`.
void drawArrowHead(QPainter &painter, QPointF end, QPointF direction, qreal size, const QColor &colour);

// A circular arc with an arrowhead at its end. Angles are in degrees, counter-clockwise from
// three o'clock as QPainterPath counts them; a negative sweep runs clockwise.
void drawArcArrow(QPainter &painter, QPointF centre, qreal radius, qreal startDeg, qreal sweepDeg,
                  const QColor &colour, qreal width, qreal head);

} // namespace IconStyle
