#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// Every icon the program loads from ":/data/icons/", with the size it is shown at and the
// function that draws it. Icons are drawn at their display size because the widgets scale them
// to their labels with fast transformation, which would alias a larger picture.
// Used by the mivo-icons tool on its main thread; owns nothing.
class IconCatalogue
{
public:
    struct Entry {
        QString path; // relative to data/icons, e.g. "bookControls/web.png"
        QSize size;   // pixels written
        QSizeF grid;  // the design grid the drawing function uses
        void (*draw)(QPainter &);
    };

    static QList<Entry> entries();

    // The icon drawn on a transparent background at its pixel size.
    static QImage render(const Entry &entry);

    // Writes every icon below `directory`, creating sub-folders as needed. Returns the paths
    // that could not be written (empty on success).
    static QStringList writeAll(const QString &directory);
};
