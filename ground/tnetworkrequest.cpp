/*
 * Turns a request type and its parameters into the server path or link and the local file name,
 * using one path template per kind of file. It also holds the type names used in log lines and the
 * check that derives a safe local file name from an update link. registerNetworkMetaTypes() must
 * run before these types cross threads in queued signals.
 */
#include "ground/tnetworkrequest.h"

#include "ground/tbookfilename.h"
#include "ground/tserverstatus.h"
#include "ground/tversioninfo.h"

#include <QUrl>

namespace
{

// The placeholders are, in order, book id, area code and the pen's serial number as decimal text.
const QString DescriptionPath = QStringLiteral("/book-files/get-description/id/%1/area/%2/sn/%3/");
const QString ContainerPath = QStringLiteral("/book-files/get/id/%1/area/%2/type/archive/sn/%3/");
const QString ThumbnailPath = QStringLiteral("/book-files/get/id/%1/type/thumb/area/%2/sn/%3/");
const QString ConfirmPath = QStringLiteral("/book-files/downloaded/id/%1/area/%2/sn/%3");
// The script path carries no area. The area still goes into the local file name.
const QString ScriptPath = QStringLiteral("/book-files/get/id/%1/type/script/sn/%2/");
// Only %1 and %3: the second value fills %3.
const QString SystemFilePath = QStringLiteral("/system-files/get-by-name/name/%1/sn/%3/");

const QString AppVersionFile = QStringLiteral("mivo_version_win.txt");
const QString CDFSVersionFile = QStringLiteral("cdfs_version.txt");

} // namespace

// The map is a function-local static, built once on first call with thread-safe initialisation.
const QHash<TRequestType, QString> &requestTypeNames()
{
    static const QHash<TRequestType, QString> names = {
        {TRequestType::BookVersion, QStringLiteral("BookVersion")},
        {TRequestType::BookContainer, QStringLiteral("BookContainer")},
        {TRequestType::BookDescription, QStringLiteral("BookDescription")},
        {TRequestType::BookThumbnail, QStringLiteral("BookThumbnail")},
        {TRequestType::BookConfirm, QStringLiteral("BookConfirm")},
        {TRequestType::BookScript, QStringLiteral("BookScript")},
        {TRequestType::SystemFile, QStringLiteral("SystemFile")},
        {TRequestType::AppUpdate, QStringLiteral("AppUpdate")},
        {TRequestType::AppVersionInfo, QStringLiteral("AppVersionInfo")},
        {TRequestType::CDFSUpdate, QStringLiteral("CDFSUpdate")},
        {TRequestType::CDFSVersionInfo, QStringLiteral("CDFSVersionInfo")},
    };
    return names;
}

QString requestTypeName(TRequestType type)
{
    // value() returns an empty QString for a type missing from the map.
    return requestTypeNames().value(type);
}

TNetworkRequest::TNetworkRequest(TRequestType type, TRequestParameters parameters, int priority,
                                 qint64 serialNumber)
    : type(type), parameters(std::move(parameters)), priority(priority)
{
    // Example: serial number 255 gives "255", so a system file "x.bin" maps to
    // "/system-files/get-by-name/name/x.bin/sn/255/".
    const QString sn = QString::number(serialNumber);
    const int id = this->parameters.bookId;
    const QString idText = QString::number(id);
    const QString area = this->parameters.area;
    const QString name = this->parameters.fileName;

    // Multi-argument arg() fills the placeholders in one pass, so a value that happens to
    // contain "%1" is never substituted into.
    switch (type) {
    // A version request fetches the same description path and local file as a description request.
    case TRequestType::BookVersion:
    case TRequestType::BookDescription:
        url = DescriptionPath.arg(idText, area, sn);
        fileName = bookFileName(id, area, TBookFileType::Description);
        break;
    case TRequestType::BookContainer:
        url = ContainerPath.arg(idText, area, sn);
        fileName = bookFileName(id, area, TBookFileType::Container);
        break;
    case TRequestType::BookThumbnail:
        url = ThumbnailPath.arg(idText, area, sn);
        fileName = bookFileName(id, area, TBookFileType::Thumbnail);
        break;
    // A confirmation downloads nothing to keep, so fileName stays empty.
    case TRequestType::BookConfirm:
        url = ConfirmPath.arg(idText, area, sn);
        break;
    case TRequestType::BookScript:
        url = ScriptPath.arg(idText, sn);
        fileName = bookFileName(id, area, TBookFileType::Script);
        break;
    case TRequestType::SystemFile:
        // arg(a, b) gives a to the lowest placeholder and b to the next one, so the name fills %1
        // and sn fills %3.
        url = SystemFilePath.arg(name, sn);
        fileName = name;
        break;
    case TRequestType::AppUpdate:
    case TRequestType::CDFSUpdate:
        // The link is taken as stored in the parameters, with no server path prefix, and the local
        // name is the parameters' fileName.
        url = this->parameters.url;
        fileName = name;
        break;
    case TRequestType::AppVersionInfo:
        url = SystemFilePath.arg(AppVersionFile, sn);
        fileName = AppVersionFile;
        break;
    case TRequestType::CDFSVersionInfo:
        url = SystemFilePath.arg(CDFSVersionFile, sn);
        fileName = CDFSVersionFile;
        break;
    }
}

TNetworkRequest::~TNetworkRequest() = default;

bool isPlainFileName(const QString &name)
{
    // "." and ".." would name the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.isNull())
            return false;
    }
    return true;
}

QString updateFileName(const QString &link)
{
    // StrictMode makes a malformed link invalid instead of being repaired by tolerant parsing. The
    // scheme is compared in lowercase, so "HTTPS" is accepted.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // The last segment as sent, decoded afterwards: an encoded separator stays inside the name.
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    const QString lastSegment = encodedPath.mid(encodedPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString name = QUrl::fromPercentEncoding(lastSegment.toUtf8());
    return isPlainFileName(name) ? name : QString();
}

bool TNetworkRequest::isBookRequest() const
{
    // This relies on the enum's numbering: the book types must keep the values 0 to 5.
    const qint32 value = static_cast<qint32>(type);
    return value >= 0 && value <= 5;
}

void registerNetworkMetaTypes()
{
    // Qt can queue values of these types in cross-thread signal connections only after they are
    // registered under these names.
    qRegisterMetaType<std::shared_ptr<TNetworkRequest>>("std::shared_ptr<TNetworkRequest>");
    qRegisterMetaType<TVersionInfo>("TVersionInfo");
    qRegisterMetaType<TServerStatus>("TServerStatus");
}
