#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// Every icon the program loads from ":/data/icons/", with the size it is shown at and the
// function that draws it. Each icon is drawn at its display size and again at two and three
// times that size ("name@2x.png", "name@3x.png") for high-density screens, so that no screen
// shows a scaled-up small picture.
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

    // The device pixel ratios drawn for every icon.
    static constexpr int Scales[] = {1, 2, 3};

    // The icon drawn on a transparent background at its pixel size times scale.
    static QImage render(const Entry &entry, int scale = 1);
    // Where the drawing for scale goes: "a/b.png" becomes "a/b@2x.png" for scale 2.
    static QString scaledPath(const QString &path, int scale);

    // Writes every icon below `directory`, creating sub-folders as needed. Returns the paths
    // that could not be written (empty on success).
    static QStringList writeAll(const QString &directory);
};
