/*
 * Keeps broken-off downloads on disk as pairs of files named by the MD5 of their key path: a data
 * file with the bytes, and a key=value record with the path, expected MD5, announced size, server
 * total and synced length. open checks a found pair against the caller's key and cuts any
 * unrecorded tail. checkpoint syncs the data before writeMeta replaces the record. prune removes
 * lone, stale and least recently used pairs to stay under mMaxBytes. mWriting, filled by
 * setWriting and prune, holds the data files of parts in progress, which prune never removes but
 * counts at their requested sizes.
 */
#include "network/tpartialstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace
{

// Both files of a part share one base name; prune pairs them up again by stripping these suffixes.
const QString DataSuffix = QStringLiteral(".part");
const QString MetaSuffix = QStringLiteral(".meta");

// A closed file has handle -1 and gives false; otherwise the OS is asked to put the file's written
// bytes on disk (_commit on Windows, fsync elsewhere).
bool syncHandle(int handle)
{
    if (handle < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(handle) == 0;
#else
    return ::fsync(handle) == 0;
#endif
}

// A missing, unreadable or over-64 KiB record gives an empty hash.
QHash<QString, QString> readMeta(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splits at the first '=', so a value may itself hold '='; lines without one, or starting
        // with it, are skipped, and a repeated key keeps its last value.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return values;
}

// -2 marks a missing or non-numeric entry, kept apart from the -1 a record stores for an unknown
// size or total.
qint64 number(const QHash<QString, QString> &values, const QString &key)
{
    bool ok = false;
    const qint64 value = values.value(key).toLongLong(&ok);
    return ok ? value : -2;
}

} // namespace

TPartialStore::TPartialStore(const QString &folder, qint64 maxBytes) : mFolder(folder), mMaxBytes(maxBytes) {}

QString TPartialStore::dataPath(const QString &keyPath) const
{
    // Builds the same name open uses, so a transfer can ask isWriting for a key before opening its
    // part.
    return QDir(mFolder).filePath(baseName(keyPath)) + DataSuffix;
}

// Keyed by file name alone; a new entry counts 0 bytes until prune records what its transfer asks
// for.
void TPartialStore::setWriting(const QString &dataPath, bool writing)
{
    const QString name = QFileInfo(dataPath).fileName();
    if (writing)
        mWriting.insert(name, 0);
    else
        mWriting.remove(name);
}

bool TPartialStore::isWriting(const QString &dataPath) const
{
    return mWriting.contains(QFileInfo(dataPath).fileName());
}

QString TPartialStore::defaultFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // An empty result makes isUsable false.
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("mivo/partial"));
}

QString TPartialStore::keyPath(const QString &requestUrl)
{
    // A full URL is kept as it is; a server path loses its serial segment, the lookahead keeping
    // the slash after it, e.g. "/books/sn/-42/a.zip" becomes "/books/a.zip".
    if (!requestUrl.startsWith(QLatin1Char('/')))
        return requestUrl;
    static const QRegularExpression serial(QStringLiteral("/sn/-?[0-9]+(?=/|$)"));
    QString path = requestUrl;
    return path.remove(serial);
}

bool TPartialStore::isUsable()
{
    // What the owner downloads is nobody else's business, nor are the parts anyone else's to
    // change before they are appended to and hashed.
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    constexpr QFile::Permissions Others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (mFolder.isEmpty())
        return false;
    const QFileInfo folder(mFolder);
    // absolutePath is the parent folder: parents are made with default rights, the last folder
    // alone with owner-only ones.
    if (!folder.isDir()) {
        // Made with its rights at once: there is no moment in which others may enter it.
        if (!QDir().mkpath(folder.absolutePath()) || !QDir().mkdir(mFolder, OwnerOnly))
            return false;
        return true;
    }
    // An existing folder open to group or others is narrowed; the result is whether that narrowing
    // worked.
    return !(folder.permissions() & Others) || QFile::setPermissions(mFolder, OwnerOnly);
}

QString TPartialStore::baseName(const QString &keyPath)
{
    // 32 hex characters, so a path of any length or characters gives one flat file name.
    return QString::fromLatin1(QCryptographicHash::hash(keyPath.toUtf8(), QCryptographicHash::Md5).toHex());
}

TPartialStore::Part TPartialStore::open(const Key &key, QStringList *notes)
{
    Part part;
    part.key = key;
    const QString base = QDir(mFolder).filePath(baseName(key.path));
    part.dataPath = base + DataSuffix;
    part.metaPath = base + MetaSuffix;

    const QFileInfo data(part.dataPath);
    // A lone file is removed as well, and the returned part starts empty: held 0, total -1.
    if (!QFileInfo::exists(part.metaPath) || !data.exists()) {
        drop(part);
        return part;
    }
    const QHash<QString, QString> meta = readMeta(part.metaPath);
    const QString md5 = meta.value(QStringLiteral("md5"));
    // A missing or unparsable number is -2: the size check is then skipped, while a bad length or
    // total fails the record check.
    const qint64 size = number(meta, QStringLiteral("size"));
    const qint64 length = number(meta, QStringLiteral("length"));
    const qint64 total = number(meta, QStringLiteral("total"));
    QString reason;
    // Checks run in order and the first failure names the reason. Example: length 500 with total
    // 1000 passes; total 500 fails, as a part that long would be whole; then a 400-byte data file
    // fails the last check.
    if (meta.value(QStringLiteral("path")) != key.path)
        reason = QStringLiteral("its record names another file");
    else if (!key.md5.isEmpty() && !md5.isEmpty() && md5 != key.md5)
        reason = QStringLiteral("the expected MD5 changed from %1 to %2").arg(md5, key.md5);
    else if (key.size >= 0 && size >= 0 && size != key.size)
        reason = QStringLiteral("the announced size changed from %1 to %2").arg(size).arg(key.size);
    else if (length <= 0 || total < -1 || (total >= 0 && length >= total))
        reason = QStringLiteral("its record is not usable");
    else if (data.size() < length)
        reason = QStringLiteral("it holds %1 of its %2 recorded bytes").arg(data.size()).arg(length);
    if (!reason.isEmpty()) {
        notes->append(QStringLiteral("Dropped kept part of %1: %2").arg(key.path, reason));
        drop(part);
        return part;
    }
    // Example: recorded length 500 and a 700-byte data file are cut back to 500; the note logs the
    // size read before the cut.
    if (data.size() > length) {
        // Bytes written after the last record may not have reached the disk whole.
        QFile file(part.dataPath);
        if (!file.resize(length)) {
            notes->append(QStringLiteral("Dropped kept part of %1: its tail could not be cut: %2")
                              .arg(key.path, file.errorString()));
            drop(part);
            return part;
        }
        notes->append(QStringLiteral("Cut kept part of %1 back from %2 to its recorded %3 bytes")
                          .arg(key.path)
                          .arg(data.size())
                          .arg(length));
    }
    // A caller without an MD5 takes the recorded one, so the hash check carries across runs.
    if (part.key.md5.isEmpty())
        part.key.md5 = md5;
    part.held = length;
    part.total = total;
    // Written again: the record now carries the MD5 known today, and its time says it is in use.
    writeMeta(part, length);
    return part;
}

bool TPartialStore::checkpoint(Part &part, QFile &data, qint64 length)
{
    // Data is flushed and synced first: a record must never name bytes that are not yet on disk.
    if (!data.flush() || !syncHandle(data.handle()))
        return false;
    return writeMeta(part, length);
}

bool TPartialStore::writeMeta(const Part &part, qint64 length)
{
    // QSaveFile writes a temporary file and renames it over the record on commit, so a killed run
    // leaves either the old record or the new one whole.
    QSaveFile file(part.metaPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One key=value per line, in the form readMeta parses; an unknown size or total is written as
    // -1.
    const QByteArray text = "path=" + part.key.path.toUtf8() + "\nmd5=" + part.key.md5.toUtf8() +
                            "\nsize=" + QByteArray::number(part.key.size) +
                            "\ntotal=" + QByteArray::number(part.total) +
                            "\nlength=" + QByteArray::number(length) + "\n";
    // Synced before commit so the content of the renamed record is on disk.
    if (file.write(text) != text.size() || !file.flush() || !syncHandle(file.handle()))
        return false;
    return file.commit();
}

void TPartialStore::drop(const Part &part)
{
    // Record first: should the data removal fail, prune later removes the lone data file.
    QFile::remove(part.metaPath);
    QFile::remove(part.dataPath);
}

bool TPartialStore::prune(const QString &keepDataPath, qint64 keepBytes, QStringList *notes)
{
    const QDir dir(mFolder);
    // With no folder there is nothing to remove; the answer is only whether this part alone fits.
    if (mFolder.isEmpty() || !dir.exists())
        return keepBytes <= mMaxBytes;
    const QString keep = QFileInfo(keepDataPath).fileName();
    // Room needed by parts in progress: the kept one at keepBytes plus each other one at its last
    // request.
    qint64 writing = keep.isEmpty() ? 0 : keepBytes;
    for (auto it = mWriting.cbegin(); it != mWriting.cend(); ++it) {
        if (it.key() != keep)
            writing += it.value();
    }
    // Example: limit 100, another transfer asked for 60, this one asks for 50: 110 exceeds the
    // limit, so nothing is removed and false is returned.
    if (!keep.isEmpty() && writing > mMaxBytes) {
        notes->append(QStringLiteral("Kept parts may hold %1 bytes in all: no room for %2 bytes of %3")
                          .arg(mMaxBytes)
                          .arg(keepBytes)
                          .arg(keep));
        return false;
    }
    // Only a part marked by setWriting keeps its request for later calls.
    if (mWriting.contains(keep))
        mWriting[keep] = keepBytes;
    struct Entry {
        QString base;
        qint64 size;
        QDateTime used;
    };
    QList<Entry> entries;
    // Age is read from the record's modification time, which open and each checkpoint renew.
    const QDateTime oldest = QDateTime::currentDateTime().addDays(-MaxAgeDays);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        const bool isData = name.endsWith(DataSuffix);
        if (!isData && !name.endsWith(MetaSuffix))
            continue;
        const QString base = name.chopped(isData ? DataSuffix.size() : MetaSuffix.size());
        // Files of parts in progress are neither removed nor listed, since their sizes are already
        // in writing.
        if (base + DataSuffix == keep || mWriting.contains(base + DataSuffix))
            continue;
        const QString other = dir.filePath(base + (isData ? MetaSuffix : DataSuffix));
        if (!QFileInfo::exists(other)) {
            // Data nobody recorded (a run killed before its first record) or a lone record.
            QFile::remove(file.absoluteFilePath());
            continue;
        }
        // A paired record is handled through its data file, so each part is listed once.
        if (!isData)
            continue;
        const QFileInfo meta(other);
        if (meta.lastModified() < oldest) {
            notes->append(
                QStringLiteral("Dropped kept part %1: unused for %2 days").arg(base).arg(MaxAgeDays));
            QFile::remove(other);
            QFile::remove(file.absoluteFilePath());
            continue;
        }
        // Only the data file's size counts against the limit.
        entries.append(Entry{base, file.size(), meta.lastModified()});
    }
    // Example: limit 100, writing 40, kept parts of 30 (older) and 50: the sum of 120 drops the
    // older one, leaving 90.
    qint64 sum = writing;
    for (const Entry &entry : entries)
        sum += entry.size;
    // Oldest use first, so the least recently used parts go first.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.used < b.used; });
    for (const Entry &entry : entries) {
        if (sum <= mMaxBytes)
            break;
        notes->append(QStringLiteral("Dropped kept part %1: kept parts exceed %2 bytes")
                          .arg(entry.base)
                          .arg(mMaxBytes));
        QFile::remove(dir.filePath(entry.base + MetaSuffix));
        QFile::remove(dir.filePath(entry.base + DataSuffix));
        sum -= entry.size;
    }
    return true;
}
