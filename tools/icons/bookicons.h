#pragma once

class QPainter;

// The book pictures of the book grid and the wordmark of the title bar and dialogs.
// Books are drawn on a 48 × 48 grid, the wordmark on its own 100 × 51 grid.
namespace BookIcons
{

void drawBook(QPainter &painter);
void drawBrokenBook(QPainter &painter);
void drawLogo(QPainter &painter);

} // namespace BookIcons
