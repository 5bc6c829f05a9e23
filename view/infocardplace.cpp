#include "view/infocardplace.h"

#include <QtGlobal>

namespace
{
// The card's edge beside the cell: it overlaps the cell by 2 pixels after it, and stands 5
// pixels into it before it; its top is 1 pixel below the cell's.
constexpr int AfterOffset = -2;
constexpr int BeforeOffset = 5;
constexpr int VerticalOffset = 1;
// Room the card needs after the cell beyond its own width.
constexpr int RoomMargin = 10;
// Margin of the cover picture inside its cell.
constexpr int CoverMargin = 2;

// rect seen from the other edge of a viewport of the given width (an involution).
QRect mirrored(const QRect &rect, int width, bool mirror)
{
    if (!mirror)
        return rect;
    return QRect(width - 1 - rect.right(), rect.top(), rect.width(), rect.height());
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QRect coverRect(const QRect &cell)
{
    const int side = cell.width() - 2 * CoverMargin;
    return QRect(cell.left() + CoverMargin, cell.top() + CoverMargin, side, side);
}

QPoint infocardPlace(const QRect &visualCell, const QRect &visualCover, const QSize &card,
                     const QSize &viewport, bool rightToLeft)
{
    // Worked out from the edge where lines start, so that one rule serves both directions.
    const QRect cell = mirrored(visualCell, viewport.width(), rightToLeft);
    const QRect cover = mirrored(visualCover, viewport.width(), rightToLeft);
    const int top = cell.top() + VerticalOffset;
    QPoint place;
    if (cell.right() + card.width() + RoomMargin < viewport.width()) {
        place = QPoint(cell.right() + AfterOffset, top);
    } else if (cell.left() > card.width()) {
        place = QPoint(cell.left() + BeforeOffset - card.width(), top);
    } else {
        // Over the grid: beside the cell as far as the viewport lets it, on the row or, where
        // the viewport is tall enough, below or above the cover; the place hiding least of the
        // cover wins, the first one listed on a tie.
        const int lastX = qMax(0, viewport.width() - card.width());
        const int lastY = qMax(0, viewport.height() - card.height());
        const int xs[] = {qBound(0, cell.right() + AfterOffset, lastX),
                          qBound(0, cell.left() + BeforeOffset - card.width(), lastX)};
        const int ys[] = {top, qBound(0, cover.bottom() + 1, lastY), qBound(0, cover.top() - card.height(), lastY)};
        qint64 least = -1;
        for (int y : ys) {
            for (int x : xs) {
                const qint64 hidden = overlap(QRect(QPoint(x, y), card), cover);
                if (least < 0 || hidden < least) {
                    least = hidden;
                    place = QPoint(x, y);
                }
            }
        }
    }
    return mirrored(QRect(place, card), viewport.width(), rightToLeft).topLeft();
}
