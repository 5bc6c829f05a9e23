/*
 * Writes a file under a random temporary name in its target folder and moves it onto the
 * destination only after its data has reached the device. Before the move, commitVerified() can
 * check the data against an MD5 and commitCompared() against a source file, both by reading the
 * data back. After the move the folder itself is synced. open() starts a write, and exactly one of
 * commit, commitVerified, commitCompared or discard ends it; the destructor discards. A
 * process-wide count of open writes, with optional write and sync observers, shares a single
 * mutex.
 */
#include "ground/tpartialfile.h"

#include "ground/treadback.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

// The mutex, observers and count are function-local statics, constructed on first use with
// thread-safe initialisation.
QMutex &observerMutex()
{
    static QMutex mutex;
    return mutex;
}

TPartialFile::SyncObserver &syncObserver()
{
    static TPartialFile::SyncObserver observer;
    return observer;
}

TPartialFile::WriteObserver &writeObserver()
{
    static TPartialFile::WriteObserver observer;
    return observer;
}

std::atomic<int> &writeCount()
{
    static std::atomic<int> count{0};
    return count;
}

// Under the observer's lock, so that the counts reach the observer in the order they happened.
void changeWriteCount(int delta)
{
    QMutexLocker lock(&observerMutex());
    // fetch_add returns the old value, so adding delta gives the new count. Example: 2 open writes
    // and +1 report 3.
    const int now = writeCount().fetch_add(delta) + delta;
    // The observer runs under the non-recursive mutex, so it must not call setWriteObserver or
    // setSyncObserver.
    if (writeObserver())
        writeObserver()(now);
}

void reportSync(TPartialFile::SyncKind kind, const QString &path)
{
    QMutexLocker lock(&observerMutex());
    if (syncObserver())
        syncObserver()(kind, path);
}

// Data must reach the device before the rename does: otherwise a pen pulled right after the
// copy could show the new name over incomplete content.
bool syncToDevice(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    // _get_osfhandle turns the C runtime descriptor into the Win32 handle that FlushFileBuffers
    // needs.
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(file.handle())));
#else
    // File systems without fsync say so (EINVAL and the like); only a failed write-back fails.
    return ::fsync(file.handle()) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
#endif
}

// Drops the file's pages from the cache, so that a later read comes from the device.
void dropFromCache(QFile &file)
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    ::posix_fadvise(file.handle(), 0, 0, POSIX_FADV_DONTNEED);
#else
    // On other systems the later read may be served from the cache.
    Q_UNUSED(file);
#endif
}

bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    // rename(2) replaces an existing file atomically; QFile::rename refuses to.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

TPartialFile::~TPartialFile()
{
    // A write still open has its temporary file removed, and its place in the count is given back.
    discard();
}

void TPartialFile::setReadBackFilter(ReadBackFilter filter)
{
    TReadBack::setFilter(std::move(filter));
}

QString TPartialFile::identity(const QString &path)
{
    // The identity changes when the file is replaced or rewritten, because it includes the size
    // and the metadata change time. A missing or non-regular file yields an empty identity.
    if (path.isEmpty())
        return QString();
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.isFile())
        return QString();
    return QStringLiteral("%1:%2:%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.metadataChangeTime().toMSecsSinceEpoch());
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QString();
    return QStringLiteral("%1:%2:%3:%4.%5")
        .arg(quint64(st.st_dev))
        .arg(quint64(st.st_ino))
        .arg(qint64(st.st_size))
        .arg(qint64(st.st_ctim.tv_sec))
        .arg(qint64(st.st_ctim.tv_nsec));
#endif
}

void TPartialFile::setSyncObserver(SyncObserver observer)
{
    QMutexLocker lock(&observerMutex());
    syncObserver() = std::move(observer);
}

int TPartialFile::writesInProgress()
{
    return writeCount().load();
}

void TPartialFile::setWriteObserver(WriteObserver observer)
{
    QMutexLocker lock(&observerMutex());
    writeObserver() = std::move(observer);
}

void TPartialFile::endWrite()
{
    // mCounted makes each open's +1 get exactly one -1, although commit paths and discard may both
    // reach here.
    if (!mCounted)
        return;
    mCounted = false;
    changeWriteCount(-1);
}

bool TPartialFile::syncFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
#ifdef Q_OS_WIN
    // NTFS and FAT keep a renamed entry with MOVEFILE_WRITE_THROUGH; folders cannot be opened
    // for flushing here.
    const bool synced = true;
#else
    // A rename is durable only once the folder's own entries reach the device: on FAT a pull
    // right after the rename could otherwise lose the new name.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
    ::close(fd);
#endif
    // The observer hears only of folders that did sync.
    if (synced)
        reportSync(SyncKind::Folder, QFileInfo(folder).absoluteFilePath());
    return synced;
}

bool TPartialFile::open(const QString &folder, QIODevice::OpenMode extraMode)
{
    // Any earlier write is removed first, so reopening never leaves a stray temporary file or an
    // extra count.
    discard();
    mWithdrawn = false;
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    // NewOnly never reuses an existing name; a few tries cover a collision of the random part.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The random part is a 64-bit number in base 36. For example, 35 gives "z".
        const QString unique = QString::number(QRandomGenerator::global()->generate64(), 36);
        mFile.setFileName(dir.filePath(PartialFilePrefix + unique));
        if (mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered | extraMode)) {
            mOpen = true;
            mCounted = true;
            changeWriteCount(1);
            return true;
        }
        // If the open failed and no file has that name, the cause was not a collision, for example
        // a missing folder or no permission, so retrying would not help.
        if (!QFileInfo::exists(mFile.fileName()))
            break;
    }
    return false;
}

bool TPartialFile::commit(const QString &destination)
{
    if (!mOpen)
        return false;
    // The data is synced before the handle is closed, and the file is closed before the rename.
    const bool synced = syncToDevice(mFile);
    mFile.close();
    // mOpen is still true here, so discard() removes the temporary file.
    if (!synced || renameOnto(destination) != Verdict::Committed) {
        discard();
        return false;
    }
    // From here on, discard() has nothing to close or remove and only ends the count.
    mOpen = false;
    reportSync(SyncKind::File, QFileInfo(destination).absoluteFilePath());
    // The result is false when the folder sync fails, even though the file is already at
    // destination.
    const bool durable = syncFolder(QFileInfo(destination).absolutePath());
    endWrite();
    return durable;
}

namespace
{

TPartialFile::Verdict verdictOf(TReadBack::Outcome outcome)
{
    switch (outcome) {
    case TReadBack::Outcome::ReadFailed:
        return TPartialFile::Verdict::ReadFailed;
    case TReadBack::Outcome::Mismatch:
        return TPartialFile::Verdict::Mismatch;
    case TReadBack::Outcome::Stopped:
        return TPartialFile::Verdict::Stopped;
    case TReadBack::Outcome::Read:
        break;
    }
    // Read means the data was read back in full. The caller then makes the actual check.
    return TPartialFile::Verdict::Committed;
}

} // namespace

TPartialFile::Verdict TPartialFile::commitVerified(const QString &destination, const QByteArray &md5Hex,
                                                   const std::atomic<bool> *stop, QByteArray *readBack)
{
    // settleForReadBack() has already discarded the file when it returns false.
    if (!mOpen || !settleForReadBack())
        return Verdict::SyncFailed;
    QByteArray digest;
    Verdict verdict = verdictOf(TReadBack::hash(mFile.fileName(), stop, &digest));
    if (verdict == Verdict::Committed) {
        // The digest is passed out even on a mismatch, so the caller can log what was actually
        // read.
        if (readBack)
            *readBack = digest;
        if (digest != md5Hex)
            verdict = Verdict::Mismatch;
    }
    if (verdict != Verdict::Committed) {
        discard();
        return verdict;
    }
    return placeAt(destination);
}

TPartialFile::Verdict TPartialFile::commitCompared(const QString &destination, const QString &source,
                                                   const std::function<bool()> &sourceUnchanged,
                                                   const std::atomic<bool> *stop)
{
    if (!mOpen || !settleForReadBack())
        return Verdict::SyncFailed;
    Verdict verdict = verdictOf(TReadBack::compare(mFile.fileName(), source, stop));
    // The source is checked after the comparison, so a change made during the comparison does not
    // count as a match. A null function skips this check.
    if (verdict == Verdict::Committed && sourceUnchanged && !sourceUnchanged())
        verdict = Verdict::Mismatch;
    if (verdict != Verdict::Committed) {
        discard();
        return verdict;
    }
    return placeAt(destination);
}

bool TPartialFile::settleForReadBack()
{
    if (!syncToDevice(mFile)) {
        discard();
        return false;
    }
    dropFromCache(mFile);
    // The file is closed but mOpen stays true, so a later discard() still removes it.
    mFile.close();
    return true;
}

TPartialFile::Verdict TPartialFile::renameOnto(const QString &destination)
{
    bool renamed = false;
    const auto rename = [&] { renamed = replaceFile(mFile.fileName(), destination); };
    // When a guard is set, its false result yields Withdrawn and sets mWithdrawn, and renamed is
    // then not consulted.
    if (!mGuard) {
        rename();
    } else if (!mGuard(rename)) {
        mWithdrawn = true;
        return Verdict::Withdrawn;
    }
    return renamed ? Verdict::Committed : Verdict::RenameFailed;
}

TPartialFile::Verdict TPartialFile::placeAt(const QString &destination)
{
    const Verdict renamed = renameOnto(destination);
    // A failed or withdrawn move removes the temporary file.
    if (renamed != Verdict::Committed) {
        discard();
        return renamed;
    }
    mOpen = false;
    reportSync(SyncKind::File, QFileInfo(destination).absoluteFilePath());
    // The file is in place; should the folder's sync fail, the caller does not count it as
    // durable and the next check finds it by its content.
    const bool durable = syncFolder(QFileInfo(destination).absolutePath());
    endWrite();
    return durable ? Verdict::Committed : Verdict::SyncFailed;
}

void TPartialFile::discard()
{
    if (mOpen) {
        mFile.close();
        mFile.remove(); // also after commitVerified closed it
        mOpen = false;
    }
    endWrite();
}

bool TPartialFile::isPartialFileName(const QString &fileName)
{
    // The prefix alone is not a partial file name; at least one more character must follow it.
    return fileName.startsWith(PartialFilePrefix) && fileName.size() > PartialFilePrefix.size();
}

QStringList TPartialFile::removeLeftovers(const QString &folder, QStringList *failed)
{
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    // Hidden and System make sure files with those attributes are listed too.
    const QStringList names = dir.entryList({PartialFilePrefix + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        if (!isPartialFileName(name))
            continue;
        const QString path = dir.filePath(name);
        // Paths that could not be removed are collected only when failed is given.
        if (QFile::remove(path))
            removed.append(path);
        else if (failed)
            failed->append(path);
    }
    return removed;
}
