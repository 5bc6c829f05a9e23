#pragma once

#include "ground/tversioninfo.h"

#include <QFile>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

// What a request fetches from the book server. Values 0 to 5 are the book requests.
enum class TRequestType : qint32 {
    BookVersion = 0,
    BookContainer = 1,
    BookDescription = 2,
    BookThumbnail = 3,
    BookConfirm = 4,
    BookScript = 5,
    SystemFile = 6,
    AppUpdate = 7,
    AppVersionInfo = 8,
    CDFSUpdate = 9,
    CDFSVersionInfo = 10,
};

// Outcome of a download, set once by the network manager when it ends.
enum class TRequestStatus : qint32 {
    Success = 0,
    Cancelled = 1,
    NotFound = 2,
    DeviceError = 3,
    NotPermitted = 4,
    ConnectionFailed = 5,
    Pending = 6,
};

// What a request carries besides its type.
struct TRequestParameters {
    int bookId = 0;
    QString area;
    QString fileName;                  // the system file or update file asked for
    QString url;                       // absolute download link of an update
    TVersionInfo versionInfo;          // the announcement of an update, carried to its MD5 check
    std::optional<quint64> generation; // which request of a book file this is (the library's count)
    QString md5;                       // MD5 of a successful download, taken as it arrived
    QString expectedMD5;               // the MD5 the book's description names, when known
    QString identity;                  // TPartialFile::identity of the download when its MD5 was taken

    bool operator==(const TRequestParameters &) const = default;
    // The parameters of a book file request and of a system file request.
    static TRequestParameters book(int id, const QString &areaCode)
    {
        TRequestParameters parameters;
        parameters.bookId = id;
        parameters.area = areaCode;
        return parameters;
    }
    static TRequestParameters systemFile(const QString &name)
    {
        TRequestParameters parameters;
        parameters.fileName = name;
        return parameters;
    }
};

// Name of a request type for log lines ("BookThumbnail"); empty for a value without a name.
QString requestTypeName(TRequestType type);
// The process-wide map behind requestTypeName.
const QHash<TRequestType, QString> &requestTypeNames();

// One download from the book server. Created by the library or the network manager, shared
// through std::shared_ptr and written by one thread at a time: its creator, then the network
// manager's thread while it waits and downloads, then the receiver of the result. Owns the
// QFile the download was written to.
struct TNetworkRequest {
    // Fills url and fileName from the type and the parameters; the serial number is the pen's
    // (THardwareFacts::serialNumberValue()), which the server paths of book files carry.
    TNetworkRequest(TRequestType type, TRequestParameters parameters, int priority, qint64 serialNumber);
    ~TNetworkRequest();
    TNetworkRequest(const TNetworkRequest &) = delete;
    TNetworkRequest &operator=(const TNetworkRequest &) = delete;

    bool isBookRequest() const;

    TRequestType type;
    QString url;      // server path (beginning with "/"), or the absolute link of an update
    QString fileName; // name of the local file in the temporary folder
    TRequestParameters parameters;
    int priority;
    std::unique_ptr<QFile> file; // null until the download starts; closed when it ends
    TRequestStatus status = TRequestStatus::Pending;
};
Q_DECLARE_METATYPE(std::shared_ptr<TNetworkRequest>)

// True for a name that stays a single file inside the folder it is joined to: not empty, not
// "." or "..", without "/", "\\", ":" or NUL.
bool isPlainFileName(const QString &name);
// The local file name of an update from its download link, or the empty text when the link must
// not be followed: not a valid absolute http or https URL, or a last path segment that, decoded,
// is no plain file name (so an encoded separator cannot lead out of the temporary folder).
QString updateFileName(const QString &link);

// Registers the network types with Qt's meta-type system under their names:
// "std::shared_ptr<TNetworkRequest>", "TVersionInfo" and "TServerStatus".
void registerNetworkMetaTypes();
