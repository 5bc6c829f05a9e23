#pragma once

class QPainter;

// The book pictures of the book grid and the wordmark of the title bar and dialogs.
// Books and the program icon are drawn on a 48 × 48 grid, the wordmark on its own 100 × 51 grid.
namespace BookIcons
{

void drawBook(QPainter &painter);
void drawBrokenBook(QPainter &painter);
void drawLogo(QPainter &painter);
// The program's own icon (window, task bar, desktop): the wordmark's "O" with the pen's dot.
void drawAppIcon(QPainter &painter);

} // namespace BookIcons
