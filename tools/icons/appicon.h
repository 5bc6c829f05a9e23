#pragma once

#include <QList>
#include <QStringList>

class QPainter;

// The program's own icon, as the desktop shows it in menus and task bars: a book with the
// reading pen touching its cover, on a rounded tile. Drawn on a 48 × 48 grid.
namespace AppIcon
{

void draw(QPainter &painter);

// The pixel sizes installed into the desktop's hicolor icon theme.
QList<int> themeSizes();

// Writes <directory>/hicolor/<N>x<N>/apps/mivo.png for every theme size. Returns the paths that
// could not be written (empty on success).
QStringList writeThemeIcons(const QString &directory);

} // namespace AppIcon
