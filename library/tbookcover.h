#pragma once

#include <QMetaType>
#include <QString>

// What a book's picture is, as the library knows it: none of its own yet, broken (the book was
// given up on), or its thumbnail, a file at a path. A plain value that travels to the GUI
// thread, where the view picks the picture for it.
struct TBookCover {
    enum class Kind : qint32 {
        Pending,   // no thumbnail of its own (yet)
        Broken,    // a file of the book could not be had
        Thumbnail, // the thumbnail file at thumbnailPath
    };
    Kind kind = Kind::Pending;
    QString thumbnailPath;

    static TBookCover pending() { return {}; }
    static TBookCover broken() { return {Kind::Broken, QString()}; }
    static TBookCover thumbnail(const QString &path) { return {Kind::Thumbnail, path}; }
    bool operator==(const TBookCover &) const = default;
};
Q_DECLARE_METATYPE(TBookCover)
