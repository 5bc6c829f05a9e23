#pragma once

#include <QString>

// Where the local book server finds its files, and the request paths it answers.
//
// Catalogue folder:
//   books/<id>_<area>.txt      description        (<id> zero-padded to five digits, as on the pen)
//   books/<id>_<area>.png      thumbnail
//   books/<id>_<area>.ouf      container
//   books/<id>_<area>.script   script; the script path carries no area, so the first
//                              books/<id>_*.script in name order is served
//   system/<name>              the pen's system files and the two version files
//                              "mivo_version_win.txt" and "cdfs_version.txt"
//   updates/<name>             update files, linked absolutely from the version files
//
// Request paths (ids decimal without padding, sn any decimal number, possibly negative):
//   /book-files/get-description/id/<id>/area/<area>/sn/<sn>/     description
//   /book-files/get/id/<id>/area/<area>/type/archive/sn/<sn>/     container
//   /book-files/get/id/<id>/type/thumb/area/<area>/sn/<sn>/       thumbnail
//   /book-files/get/id/<id>/type/script/sn/<sn>/                  script
//   /book-files/downloaded/id/<id>/area/<area>/sn/<sn>            confirmation: 200, empty body
//   /system-files/get-by-name/name/<name>/sn/<sn>/                system file or version file
//   /public/server-busy/                                          busy probe
//   /updates/<name>                                               update file
// Paths are matched exactly, trailing "/" included, so a malformed path is a 404. Names and areas
// are percent-decoded and must stay plain names inside their folder.
//
// Pure functions; usable from any thread.
class CatalogueLayout
{
public:
    enum Route { NoRoute, BookFile, Confirmation, SystemFile, Update, BusyProbe };

    struct Target {
        Route route = NoRoute;
        QString filePath; // the file to serve for BookFile, SystemFile and Update; may not exist
    };

    // Maps a request path (raw, without query) onto the catalogue folder.
    static Target resolve(const QString &catalogueDir, const QString &path);

    // Files of the catalogue folder.
    static QString bookFileName(int id, const QString &area, const QString &extension);
    static QString bookFilePath(const QString &catalogueDir, int id, const QString &area,
                                const QString &extension);
    static QString systemFilePath(const QString &catalogueDir, const QString &name);
    static QString updateFilePath(const QString &catalogueDir, const QString &name);

    // Request paths, written out independently of the program so tests can check its URLs.
    static QString descriptionRequestPath(int id, const QString &area, qint64 sn);
    static QString containerRequestPath(int id, const QString &area, qint64 sn);
    static QString thumbnailRequestPath(int id, const QString &area, qint64 sn);
    static QString scriptRequestPath(int id, qint64 sn);
    static QString confirmationRequestPath(int id, const QString &area, qint64 sn);
    static QString systemFileRequestPath(const QString &name, qint64 sn);
    static QString updateRequestPath(const QString &name);
    static QString busyProbeRequestPath() { return QStringLiteral("/public/server-busy/"); }

    static QString booksFolder() { return QStringLiteral("books"); }
    static QString systemFolder() { return QStringLiteral("system"); }
    static QString updatesFolder() { return QStringLiteral("updates"); }
    static QString appVersionFileName() { return QStringLiteral("mivo_version_win.txt"); }
    static QString cdfsVersionFileName() { return QStringLiteral("cdfs_version.txt"); }

    // True for a name that is safe as a single file name inside a folder.
    static bool isPlainName(const QString &name);
};
