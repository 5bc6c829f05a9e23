#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a book's infocard opens for a cell of the grid. Everything is in the viewport's
// coordinates; rightToLeft mirrors the rule, so that "beside" starts where lines end.
//
// The card goes beside its cell: after it (to the right in a left-to-right language) when that
// side has room, else before it. When neither side has room (a narrow window) it still opens,
// over the grid inside the viewport, where it hides least of cover, the picture shown in the
// cell: it may cover neighbouring cells and the cell's own title, and leaves the row only when
// that shows more of the picture. A viewport narrower than the card gets the card at the edge
// where lines start.
QPoint infocardPlace(const QRect &cell, const QRect &cover, const QSize &card, const QSize &viewport,
                     bool rightToLeft);

// Where a cell's picture is at most: the square as wide as the cell less a margin, at its top.
QRect coverRect(const QRect &cell);
