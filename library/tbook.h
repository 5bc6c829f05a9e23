#pragma once

#include "ground/tbookfilename.h"

#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

// State of one file of a book. The values are fixed: the state machine compares them by order.
enum class TBookState : qint32 {
    Unknown = 0,
    Abscent = 1,
    New = 2,
    CachedMD5Wrong = 3,
    Requested = 4,
    CheckingExistingMD5 = 5,
    CheckingDownloadedMD5 = 6,
    WaitingServerMD5 = 7,
    CopyingToPen = 8,
    CopyFailed = 9,
    Ready = 10,
    Unavailable = 11,
    Unneeded = 12,
};


// Display name of a state ("Ready").
QString bookStateName(TBookState state);

// What the library knows about one file of one book.
struct TBookFile {
    TBookState state = TBookState::Unknown;
    QFileInfo fileInfo;
    QString serverMD5;
    QString cachedMD5;
    QString calculatedMD5;
    qint32 requestCount = 0;
    // Which download or MD5 check is the file's current one: results of any other are stale.
    quint64 generation = 0;
    // The current download in the temporary folder, until its copy onto the pen succeeds, and
    // what identified it when its MD5 was taken.
    QString downloadPath;
    QString downloadIdentity;
    // No further attempt this run: the book keeps its broken cover.
    bool givenUp = false;
    // A verified download of a new edition, waiting until the edition's other files are
    // verified too before it replaces the file on the pen.
    bool held = false;
};

// One book. Held through std::shared_ptr<TBook>; written only by the library's thread.
struct TBook {
    bool ready = false;
    bool wanted = false;
    QString name;
    QString publisher;
    QString author;
    QString bookVersion;
    QString url;
    QString areaCode;
    QString thumbMD5;
    QString fileMD5;
    QString scriptMD5;
    // Looking up a missing type with operator[] inserts a fresh record, which callers rely on.
    QMap<TBookFileType, TBookFile> files;
    // While a new edition is being fetched: the book as it is on the pen, restored when the
    // new edition cannot be had. Null otherwise.
    std::shared_ptr<const TBook> keptEdition;
    // The three values of the book's cache file on the pen (container, thumbnail, script), as
    // read at the scan or last written; empty while unknown. An identical cache file is not
    // written again.
    QStringList cacheOnPen;
    // While a new edition waits for the cache file to forget the files the edition replaces:
    // the generation of that cache write. The replacing copies go out only once it succeeded.
    quint64 awaitedCacheWrite = 0;
    // Whether the description last read (at the scan, or as it arrived) was a whole one (see
    // descriptionProblem): only such a description says that the book has no script.
    bool descriptionWhole = false;

    // Reads a description file into the text fields, the expected MD5s and descriptionWhole;
    // false when the file is missing or cannot be opened.
    bool parseDescription(const QFileInfo &file);
    // The same for a description's bytes.
    void parseDescription(const QByteArray &bytes);
};
Q_DECLARE_METATYPE(std::shared_ptr<TBook>)

// Reads a description file into the nine text fields of the book (name to scriptMD5) and nothing
// else. False, with every field untouched, when the file is missing, not a regular file or
// cannot be opened; a key the file lacks keeps its field's earlier value.
bool readDescriptionFile(TBook &book, const QFileInfo &file);
// The same for a description's bytes.
void readDescription(TBook &book, const QByteArray &bytes);
// Why a description's bytes cannot be a book's (empty when they can): it must name the book,
// its version and area, and give the thumbnail's and container's MD5 (each empty or 32 hex
// digits; a script MD5, when present, likewise). Anything else, such as a network's login page
// answered in place of the file, never reaches the pen.
QString descriptionProblem(const QByteArray &bytes);
// Reads a cache file into the cachedMD5 of the container, thumbnail and script entries; false
// when the file cannot be opened.
bool readCacheFile(const std::shared_ptr<TBook> &book, const QFileInfo &file);
// The line format shared by description and cache files: each line trimmed, empty lines and
// lines without ':' skipped, split at the first ':', key and value trimmed. Later lines win.
QList<std::pair<QString, QString>> parseKeyValueLines(QIODevice &device);
// The most a description, cache file or wanted list may hold; a bigger one is broken or
// hostile and is not read at all.
inline constexpr qint64 MaxTextFileSize = 1048576;
// Reads a whole file of at most MaxTextFileSize bytes into bytes; false when it cannot be
// opened or is bigger.
bool readSmallFile(const QString &path, QByteArray &bytes);


// Registers the library's types with Qt's meta-type system under their names.
void registerBookMetaTypes();
