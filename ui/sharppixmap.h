#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// A resource picture for a label of the given logical size on a screen with the given device
// pixel ratio. Every icon is drawn at 1×, 2× and 3× ("name.png", "name@2x.png", "name@3x.png");
// the drawing made for the smallest ratio at or above dpr is taken, so a high-density screen
// never shows a small picture blown up. Smooth scaling covers in-between ratios (1.25, 1.5).
QPixmap sharpPixmap(const QString &path, const QSize &size, qreal dpr);

// The file of path's drawing for dpr, or path itself when there is no larger drawing.
QString sharpPixmapFile(const QString &path, qreal dpr);
