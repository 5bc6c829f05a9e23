#pragma once

#include <QImage>
#include <QString>

// Draws a sample book cover: a coloured, patterned card of the book cell's size with the title
// and the book's id and area. The colours and shapes follow from the id, so a cover is the same
// on every run. Title text is drawn only when a QGuiApplication exists (fonts need one).
//
// Pure function; any thread that may use QPainter on a QImage.
class CoverPainter
{
public:
    static constexpr int Width = 192;
    static constexpr int Height = 256;

    static QImage paint(int id, const QString &area, const QString &title);
};
