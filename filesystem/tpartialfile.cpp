/*
 * Writes a file under a random temporary name in its target folder and gives it the final name in
 * one rename, only after its data have been pushed to the device. open creates the temporary file,
 * the caller writes through file(), and then commit or commitVerified moves it over the
 * destination. Any failure, an explicit discard, or the destructor closes and removes the
 * temporary file. mOpen is the only state: open sets it, a successful move or discard clears it,
 * and commit and commitVerified refuse to work without it. removeLeftovers finds files left by
 * earlier runs by their name prefix.
 */
#include "tpartialfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace
{

// Data must reach the device before the rename does: otherwise a pen pulled right after the
// copy could show the new name over incomplete content.
bool syncToDevice(QFile &file)
{
    // Bytes still held in QFile must reach the system before the system's buffers are pushed to
    // the device.
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    // _get_osfhandle turns the C runtime descriptor QFile holds into the Win32 handle that
    // FlushFileBuffers needs.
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
    // Here nothing is dropped, so the read-back in commitVerified may be served from the cache.
    Q_UNUSED(file);
#endif
}

// Returns true when from now has the name to; any existing file of that name is replaced in the
// same step.
bool replaceFile(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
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
    discard();
}

// Any file this object already holds is removed first, so it holds at most one temporary file.
bool TPartialFile::open(const QString &folder, QIODevice::OpenMode extraMode)
{
    discard();
    if (folder.isEmpty())
        return false;
    const QDir dir(folder);
    // NewOnly never reuses an existing name; a few tries cover a collision of the random part.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A random 64-bit number in base 36, at most 13 characters; for example, 1295 gives "zz".
        const QString unique = QString::number(QRandomGenerator::global()->generate64(), 36);
        mFile.setFileName(dir.filePath(PartialFilePrefix + unique));
        if (mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered | extraMode)) {
            mOpen = true;
            return true;
        }
        // A failed open with no file of that name is not a name collision, so further random names
        // cannot help.
        if (!QFileInfo::exists(mFile.fileName()))
            break;
    }
    return false;
}

bool TPartialFile::commit(const QString &destination)
{
    if (!mOpen)
        return false;
    // The sync needs the open handle, so it runs before close. Its result is checked only after
    // close, so the file is closed in both cases.
    const bool synced = syncToDevice(mFile);
    mFile.close();
    // discard still sees mOpen set, so it removes the closed temporary file.
    if (!synced || !replaceFile(mFile.fileName(), destination)) {
        discard();
        return false;
    }
    mOpen = false;
    return true;
}

TPartialFile::Verdict TPartialFile::commitVerified(const QString &destination, const QByteArray &md5Hex,
                                                   const std::atomic<bool> *stop, QByteArray *readBack)
{
    if (!mOpen)
        return Verdict::SyncFailed;
    if (!syncToDevice(mFile)) {
        discard();
        return Verdict::SyncFailed;
    }
    // Dropping the pages before the read-back makes the hash cover what the device returns.
    dropFromCache(mFile);
    mFile.close();

    QFile back(mFile.fileName());
    if (!back.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        discard();
        return Verdict::ReadFailed;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The file is read back one megabyte at a time, and the stop flag is checked before each read.
    QByteArray buffer(1048576, Qt::Uninitialized);
    for (;;) {
        if (stop && stop->load()) {
            back.close();
            discard();
            return Verdict::Stopped;
        }
        const qint64 read = back.read(buffer.data(), buffer.size());
        if (read < 0) {
            back.close();
            discard();
            return Verdict::ReadFailed;
        }
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
    }
    back.close();
    // toHex yields lower-case digits, so md5Hex must be lower case to match.
    const QByteArray digest = hash.result().toHex();
    // readBack is filled before the comparison, so a caller can log the digest of a mismatch.
    if (readBack)
        *readBack = digest;
    if (digest != md5Hex) {
        discard();
        return Verdict::Mismatch;
    }
    if (!replaceFile(mFile.fileName(), destination)) {
        discard();
        return Verdict::RenameFailed;
    }
    mOpen = false;
    return Verdict::Committed;
}

void TPartialFile::discard()
{
    // When mOpen is false, the name no longer belongs to this object (after a move it is the
    // destination's), so nothing is removed.
    if (!mOpen)
        return;
    mFile.close();
    mFile.remove(); // also after commitVerified closed it
    mOpen = false;
}

bool TPartialFile::isPartialFileName(const QString &fileName)
{
    // open appends at least one base-36 digit to the prefix, so a name equal to the bare prefix is
    // not one of these files.
    return fileName.startsWith(PartialFilePrefix) && fileName.size() > PartialFilePrefix.size();
}

QStringList TPartialFile::removeLeftovers(const QString &folder, QStringList *failed)
{
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    // The wildcard only narrows the listing. Hidden is needed because the prefix starts with a
    // dot, which hides the file on Unix-like systems.
    const QStringList names = dir.entryList({PartialFilePrefix + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &name : names) {
        if (!isPartialFileName(name))
            continue;
        const QString path = dir.filePath(name);
        // A file that cannot be removed is reported in failed, not retried.
        if (QFile::remove(path))
            removed.append(path);
        else if (failed)
            failed->append(path);
    }
    return removed;
}
