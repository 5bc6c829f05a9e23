#pragma once

class QPainter;

// The connection badge's state icons: a coloured disc with a white sign, on a 24 × 24 grid.
namespace StatusIcons
{

void drawOnline(QPainter &painter);
void drawSync(QPainter &painter);
void drawOffline(QPainter &painter);
void drawServerBusy(QPainter &painter);

} // namespace StatusIcons
