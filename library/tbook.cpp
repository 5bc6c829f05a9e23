/*
 * Names book states, registers the book types for queued signals, and parses the colon-separated
 * text files kept for each book. Description files fill TBook's text fields and expected MD5s;
 * cache files fill the cached MD5s. Files are read whole up to a size limit, decoded once, and
 * split into trimmed key/value pairs by parseKeyValueLines, which every parser here goes through.
 * descriptionProblem judges a description separately from reading it, so a book keeps what was
 * readable even when the file is incomplete.
 */
#include "library/tbook.h"

#include "library/tbookcover.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

QString bookStateName(TBookState state)
{
    static const char *names[] = {"Unknown",
                                  "Abscent",
                                  "New",
                                  "CachedMD5Wrong",
                                  "Requested",
                                  "CheckingExistingMD5",
                                  "CheckingDownloadedMD5",
                                  "WaitingServerMD5",
                                  "CopyingToPen",
                                  "CopyFailed",
                                  "Ready",
                                  "Unavailable",
                                  "Unneeded"};
    const int v = static_cast<int>(state);
    // Only values 0 to 12, the indexes of the thirteen names, are looked up; any other value gives
    // an empty string.
    return (v >= 0 && v <= 12) ? QString::fromLatin1(names[v]) : QString();
}

void registerBookMetaTypes()
{
    // These types are registered under these names so they can be carried in queued signals.
    qRegisterMetaType<TBookFileType>("TBookFileType");
    qRegisterMetaType<std::shared_ptr<TBook>>("std::shared_ptr<TBook>");
    qRegisterMetaType<TBookCover>("TBookCover");
}

// ---- description and cache files ------------------------------------------------------

QList<std::pair<QString, QString>> parseKeyValueLines(QIODevice &device)
{
    // Decoded in one piece (UTF-8 unless a byte order mark says otherwise, as a text stream
    // reads it): every book's description and cache file is read at each start.
    const QByteArray bytes = device.readAll();
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    QList<std::pair<QString, QString>> entries;
    for (const QStringView line : QStringView(text).tokenize(u'\n')) {
        // Trimming also removes a carriage return left by CRLF line ends.
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // The first colon splits the line, so later colons stay in the value: "Name: Part 2: Sea"
        // gives key Name and value "Part 2: Sea". A line without a colon is dropped.
        const qsizetype colon = trimmed.indexOf(u':');
        if (colon < 0)
            continue;
        entries.append({trimmed.left(colon).trimmed().toString(), trimmed.mid(colon + 1).trimmed().toString()});
    }
    return entries;
}

namespace
{

// Description keys in the order of the text fields they fill.
struct DescriptionKey {
    const char *key;
    QString TBook::*field;
};
// Each entry pairs a key with a pointer to the TBook member it fills, so readDescription assigns
// through book.*field without a branch per key.
const DescriptionKey DescriptionKeys[] = {
    {"Name", &TBook::name},
    {"Publisher", &TBook::publisher},
    {"Author", &TBook::author},
    {"Book Version", &TBook::bookVersion},
    {"URL", &TBook::url},
    {"Book Area Code", &TBook::areaCode},
    {"ThumbMD5", &TBook::thumbMD5},
    {"FileMD5", &TBook::fileMD5},
    {"ScriptMD5", &TBook::scriptMD5},
};

} // namespace

bool readSmallFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte over the limit is read, so a file longer than MaxTextFileSize is caught without
    // being read whole; a read error also fails.
    bytes = file.read(MaxTextFileSize + 1);
    return bytes.size() <= MaxTextFileSize && file.error() == QFileDevice::NoError;
}

namespace
{

// The bytes of a description file; false when it is missing, not a regular file, cannot be
// opened or is too big.
bool readDescriptionBytes(const QFileInfo &file, QByteArray &bytes)
{
    // A fresh info: the caller's may carry a stale cache from a folder listing.
    const QFileInfo current(file.absoluteFilePath());
    // An empty path fails before any file is read.
    return !file.filePath().isEmpty() && current.isFile() && readSmallFile(current.absoluteFilePath(), bytes);
}

QList<std::pair<QString, QString>> keyValueLines(const QByteArray &bytes)
{
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Text);
    return parseKeyValueLines(device);
}

} // namespace

bool readDescriptionFile(TBook &book, const QFileInfo &file)
{
    QByteArray bytes;
    if (!readDescriptionBytes(file, bytes))
        return false;
    readDescription(book, bytes);
    return true;
}

void readDescription(TBook &book, const QByteArray &bytes)
{
    // Lines are applied in file order, so a key given twice keeps its last value. Keys outside the
    // table are ignored, and fields the file lacks keep what they held.
    for (const auto &[key, value] : keyValueLines(bytes)) {
        for (const DescriptionKey &entry : DescriptionKeys) {
            if (key == QLatin1String(entry.key)) {
                book.*entry.field = value;
                break;
            }
        }
    }
}

QString descriptionProblem(const QByteArray &bytes)
{
    QHash<QString, QString> values;
    for (const auto &[key, value] : keyValueLines(bytes))
        values.insert(key, value);
    // Checks run in this order and the first failure is returned, so a file without Name gives "no
    // Name" whatever else it lacks.
    for (const char *key : {"Name", "Book Version", "Book Area Code"}) {
        if (values.value(QLatin1String(key)).isEmpty())
            return QStringLiteral("no ") + QLatin1String(key);
    }
    // The group is optional, so an empty value passes, while "FileMD5: abc" gives "no valid
    // FileMD5".
    static const QRegularExpression md5(QStringLiteral("^([0-9a-fA-F]{32})?$"));
    for (const char *key : {"ThumbMD5", "FileMD5", "ScriptMD5"}) {
        const QString name = QLatin1String(key);
        // No script line means no script; the other two must be there.
        if (!values.contains(name) && name != QLatin1String("ScriptMD5"))
            return QStringLiteral("no ") + name;
        if (!md5.match(values.value(name)).hasMatch())
            return QStringLiteral("no valid ") + name;
    }
    return QString();
}

bool TBook::parseDescription(const QFileInfo &file)
{
    QByteArray bytes;
    if (readDescriptionBytes(file, bytes)) {
        parseDescription(bytes);
        return true;
    }
    // A missing or unreadable file marks the description incomplete but leaves the text fields as
    // they were.
    descriptionWhole = false;
    // The expected MD5s follow the text fields whatever the file said.
    files[TBookFileType::Thumbnail].serverMD5 = thumbMD5;
    files[TBookFileType::Container].serverMD5 = fileMD5;
    files[TBookFileType::Script].serverMD5 = scriptMD5;
    return false;
}

void TBook::parseDescription(const QByteArray &bytes)
{
    readDescription(*this, bytes);
    // The fields are filled even when the description has a problem; descriptionWhole only records
    // whether it had none.
    descriptionWhole = descriptionProblem(bytes).isEmpty();
    files[TBookFileType::Thumbnail].serverMD5 = thumbMD5;
    files[TBookFileType::Container].serverMD5 = fileMD5;
    files[TBookFileType::Script].serverMD5 = scriptMD5;
}

bool readCacheFile(const std::shared_ptr<TBook> &book, const QFileInfo &file)
{
    if (!book || file.filePath().isEmpty())
        return false;
    QByteArray bytes;
    if (!readSmallFile(file.absoluteFilePath(), bytes))
        return false;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Text);
    const auto entries = parseKeyValueLines(device);
    // A cache key absent from the file leaves that file's cachedMD5 as it was.
    for (const auto &[key, value] : entries) {
        if (key == QLatin1String("CachedContainerMD5"))
            book->files[TBookFileType::Container].cachedMD5 = value;
        else if (key == QLatin1String("CachedThumbMD5"))
            book->files[TBookFileType::Thumbnail].cachedMD5 = value;
        else if (key == QLatin1String("CachedScriptMD5"))
            book->files[TBookFileType::Script].cachedMD5 = value;
    }
    // cacheOnPen takes the three cached MD5s, after the file has been applied, in container,
    // thumbnail, script order.
    book->cacheOnPen = {book->files[TBookFileType::Container].cachedMD5,
                        book->files[TBookFileType::Thumbnail].cachedMD5,
                        book->files[TBookFileType::Script].cachedMD5};
    return true;
}
