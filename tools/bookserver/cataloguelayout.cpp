/*
 * Maps request paths onto files of the catalogue folder and builds the same request paths for
 * tests. resolve tries the busy probe, then the four book patterns of bookRoutes, then the
 * confirmation, system-file and update patterns, and stops at the first match. Only the ids and
 * areas it matched reach the file-name builders. Areas and names are percent-decoded after
 * matching and then checked again, so an encoded slash cannot leave its folder. Script requests
 * carry no area, so firstScript keeps a process-wide listing of the books folder behind a mutex
 * and rebuilds it when the folder's path or time stamp changes.
 */
#include "cataloguelayout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <sys/stat.h>

namespace
{

// At most nine digits, so the capture always fits an int (999999999 is below 2^31) and toInt
// cannot overflow.
const QString kId = QStringLiteral("(\\d{1,9})");
// Empty areas match too, and isValidArea accepts the empty string, which gives file names such as
// "01001_.txt".
const QString kArea = QStringLiteral("([^/]*)");
// sn is matched but not captured, so group 1 is always the id and group 2 the area, whatever order
// the route puts them in.
const QString kSn = QStringLiteral("-?\\d{1,20}");

// One book request pattern and the extension of the file it serves; hasArea false means the file
// is found by listing the folder.
struct BookRoute {
    QRegularExpression pattern;
    const char *extension;
    bool hasArea;
};

// Built once on first use; a function-local static is initialised thread-safely, so resolve stays
// usable from any thread.
const QList<BookRoute> &bookRoutes()
{
    static const QList<BookRoute> routes = {
        {QRegularExpression("^/book-files/get-description/id/" + kId + "/area/" + kArea + "/sn/" + kSn +
                            "/$"),
         "txt", true},
        {QRegularExpression("^/book-files/get/id/" + kId + "/area/" + kArea + "/type/archive/sn/" + kSn +
                            "/$"),
         "ouf", true},
        {QRegularExpression("^/book-files/get/id/" + kId + "/type/thumb/area/" + kArea + "/sn/" + kSn + "/$"),
         "png", true},
        {QRegularExpression("^/book-files/get/id/" + kId + "/type/script/sn/" + kSn + "/$"), "script", false},
    };
    return routes;
}

// Areas become part of a file name; keep them to letters, digits, "_" and "-".
bool isValidArea(const QString &area)
{
    // Checked on the decoded area: "de%2F.." decodes to "de/.." and fails on the slash.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]*$"));
    return valid.match(area).hasMatch();
}

// Decoding after the match means an encoded "/" never splits a segment, and every caller checks
// the decoded result again.
QString decoded(const QString &segment)
{
    return QUrl::fromPercentEncoding(segment.toUtf8());
}

// Scripts are asked for by id alone, so the folder must be searched for "<id>_*.script". Listing
// a folder of thousands of books for every script made the server the busiest process of a
// sync benchmark; the listing is kept while the folder stays as it was. A folder changed in
// the last two seconds is listed again each time: its time stamp is too coarse to tell two
// quick changes apart.
QString firstScript(const QString &catalogueDir, int id)
{
    QDir books(QDir(catalogueDir).filePath(CatalogueLayout::booksFolder()));
    static QMutex mutex;
    static QString listedFolder;
    static qint64 listedStamp = -1;
    static QHash<int, QString> firstOfId;
    // Modification time in nanoseconds, or -1 when stat fails; a failed stat also counts as
    // unsettled, so the folder is listed on every call.
    struct stat folder {};
    const QByteArray native = QFile::encodeName(books.path());
    const bool stamped = ::stat(native.constData(), &folder) == 0;
    const qint64 stamp = stamped ? qint64(folder.st_mtim.tv_sec) * 1000000000 + folder.st_mtim.tv_nsec : -1;
    const bool settled = stamped && QDateTime::currentSecsSinceEpoch() - folder.st_mtim.tv_sec >= 2;
    QMutexLocker locker(&mutex);
    // Lists again when the folder changed recently, is another folder, or has a new stamp. A
    // listing made while the folder is young is stored with an empty listedFolder, so the next
    // call lists again as well.
    if (!settled || listedFolder != books.path() || listedStamp != stamp) {
        firstOfId.clear();
        const QStringList found = books.entryList({QStringLiteral("*.script")}, QDir::Files | QDir::Readable,
                                                  QDir::Name | QDir::Reversed);
        // Reversed, so the first by name is the one left standing for its id.
        for (const QString &name : found) {
            bool ok = false;
            // Only names with the zero-padded prefix count: bookFileName(1001, "", "") is
            // "01001_.", chopped to "01001_". So "01001_de.script" is kept, while "1001_de.script"
            // is skipped even though it parses as 1001.
            const int fileId = name.section(QLatin1Char('_'), 0, 0).toInt(&ok);
            if (ok && name.startsWith(CatalogueLayout::bookFileName(fileId, QString(), QString()).chopped(1)))
                firstOfId.insert(fileId, name);
        }
        listedFolder = settled ? books.path() : QString();
        listedStamp = stamp;
    }
    const QString name = firstOfId.value(id);
    // With no script listed for the id, the area-less name such as "01001_.script" is returned;
    // the connection answers 404 when it cannot open it.
    if (name.isEmpty())
        return books.filePath(CatalogueLayout::bookFileName(id, QString(), QStringLiteral("script")));
    return books.filePath(name);
}

} // namespace

// Returns a default Target (NoRoute, empty path) for anything unmatched or rejected.
CatalogueLayout::Target CatalogueLayout::resolve(const QString &catalogueDir, const QString &path)
{
    Target target;
    if (path == busyProbeRequestPath()) {
        target.route = BusyProbe;
        return target;
    }
    for (const BookRoute &route : bookRoutes()) {
        const QRegularExpressionMatch match = route.pattern.match(path);
        if (!match.hasMatch())
            continue;
        const int id = match.captured(1).toInt();
        if (!route.hasArea) {
            target.route = BookFile;
            target.filePath = firstScript(catalogueDir, id);
            return target;
        }
        const QString area = decoded(match.captured(2));
        // An invalid area ends the search with NoRoute; later patterns are not tried.
        if (!isValidArea(area))
            return target;
        target.route = BookFile;
        target.filePath = bookFilePath(catalogueDir, id, area, QString::fromLatin1(route.extension));
        return target;
    }
    // Unlike the other book paths, confirmations have no trailing slash and are answered without a
    // file.
    static const QRegularExpression confirmation("^/book-files/downloaded/id/" + kId + "/area/" + kArea +
                                                 "/sn/" + kSn + "$");
    if (confirmation.match(path).hasMatch()) {
        target.route = Confirmation;
        return target;
    }
    static const QRegularExpression system("^/system-files/get-by-name/name/([^/]+)/sn/" + kSn + "/$");
    QRegularExpressionMatch match = system.match(path);
    if (match.hasMatch()) {
        const QString name = decoded(match.captured(1));
        // A matched system path with an unsafe name still returns here, so it never falls through
        // to the update pattern.
        if (isPlainName(name)) {
            target.route = SystemFile;
            target.filePath = systemFilePath(catalogueDir, name);
        }
        return target;
    }
    static const QRegularExpression update(QStringLiteral("^/updates/([^/]+)$"));
    match = update.match(path);
    if (match.hasMatch()) {
        const QString name = decoded(match.captured(1));
        if (isPlainName(name)) {
            target.route = Update;
            target.filePath = updateFilePath(catalogueDir, name);
        }
    }
    return target;
}

QString CatalogueLayout::bookFileName(int id, const QString &area, const QString &extension)
{
    // Ids are zero-padded to at least five digits: (42, "de", "txt") gives "00042_de.txt", and
    // 123456 keeps all six digits.
    return QStringLiteral("%1_%2.%3").arg(id, 5, 10, QLatin1Char('0')).arg(area, extension);
}

QString CatalogueLayout::bookFilePath(const QString &catalogueDir, int id, const QString &area,
                                      const QString &extension)
{
    return QDir(catalogueDir).filePath(booksFolder() + '/' + bookFileName(id, area, extension));
}

QString CatalogueLayout::systemFilePath(const QString &catalogueDir, const QString &name)
{
    return QDir(catalogueDir).filePath(systemFolder() + '/' + name);
}

QString CatalogueLayout::updateFilePath(const QString &catalogueDir, const QString &name)
{
    return QDir(catalogueDir).filePath(updatesFolder() + '/' + name);
}

QString CatalogueLayout::descriptionRequestPath(int id, const QString &area, qint64 sn)
{
    // Ids are written unpadded here while file names use the padded form; the area goes in as
    // given, without percent-encoding.
    return QStringLiteral("/book-files/get-description/id/%1/area/%2/sn/%3/")
        .arg(QString::number(id), area, QString::number(sn));
}

QString CatalogueLayout::containerRequestPath(int id, const QString &area, qint64 sn)
{
    return QStringLiteral("/book-files/get/id/%1/area/%2/type/archive/sn/%3/")
        .arg(QString::number(id), area, QString::number(sn));
}

QString CatalogueLayout::thumbnailRequestPath(int id, const QString &area, qint64 sn)
{
    return QStringLiteral("/book-files/get/id/%1/type/thumb/area/%2/sn/%3/")
        .arg(QString::number(id), area, QString::number(sn));
}

QString CatalogueLayout::scriptRequestPath(int id, qint64 sn)
{
    return QStringLiteral("/book-files/get/id/%1/type/script/sn/%2/")
        .arg(QString::number(id), QString::number(sn));
}

QString CatalogueLayout::confirmationRequestPath(int id, const QString &area, qint64 sn)
{
    return QStringLiteral("/book-files/downloaded/id/%1/area/%2/sn/%3")
        .arg(QString::number(id), area, QString::number(sn));
}

QString CatalogueLayout::systemFileRequestPath(const QString &name, qint64 sn)
{
    // The name is percent-encoded and resolve decodes it, so the same name comes back; a space
    // becomes "%20".
    return QStringLiteral("/system-files/get-by-name/name/%1/sn/%2/")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::number(sn));
}

QString CatalogueLayout::updateRequestPath(const QString &name)
{
    return "/updates/" + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

bool CatalogueLayout::isPlainName(const QString &name)
{
    // Rejects anything that could reach another folder or be cut short by a NUL: "..", "a/b",
    // "a\b" and "c:x" all fail.
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(':') && !name.contains(QChar(0));
}
