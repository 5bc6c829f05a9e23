/*
 * Copies one source file into a pen folder through a TPartialFile, and checks the copy before it
 * takes the destination's name. run checks, in order, that the source is unchanged, that the
 * volume has room and that the folder is on the pen. It then writes the chunks, checks the pen and
 * the superseded callback again, and lets commit choose the verification. With both an expected
 * MD5 and a source identity, the pen's copy is compared with the source. Otherwise it is hashed
 * against mWanted, which writeChunks takes from the expected MD5 or from the bytes it wrote.
 * Failures are logged and end as Failed, except a lack of space.
 */
#include "filesystem/tpencopy.h"

#include "ground/tpenlocation.h"
#include "ground/tlogger.h"
#include "ground/tpartialfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TPenCopy::TPenCopy(const TPenLocation &pen, const QString &source, const QString &folder, qint64 chunkSize,
                   const std::atomic<bool> &stop, TLogger *logger)
    : mPen(pen), mSource(source), mFolder(folder), mDestination(QDir(folder).filePath(QFileInfo(source).fileName())),
      mChunkSize(chunkSize), mStop(stop), mLogger(logger)
{
}

void TPenCopy::setExpected(const QString &expectedMD5, const QString &sourceIdentity)
{
    // The hex is lower-cased to match the digest the read-back yields. An empty expectedMD5 leaves
    // mExpected empty, and writeChunks then hashes the written bytes itself.
    mExpected = expectedMD5.toLatin1().toLower();
    mIdentity = sourceIdentity;
}

TPenCopy::Outcome TPenCopy::run(const Progress &progress, const Superseded &superseded)
{
    mLogger->fileSystem(QStringLiteral("Copying ") + mSource + QStringLiteral(" to ") + mDestination);
    // What lands on the pen must be exactly what was verified.
    if (!sourceUnchanged())
        return Outcome::Failed;
    QFile in(mSource);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        mLogger->fileSystem(QStringLiteral("Could not open sourceFile ") + mSource);
        return Outcome::Failed;
    }
    // Without a pen root the free space is unknown (-1) and every copy is refused.
    if (TPenLocation::freeBytes(mPen.penRootPath()) < in.size()) {
        mLogger->fileSystem(QStringLiteral("Not enough space for copy ") + mSource);
        return Outcome::OutOfSpace;
    }
    // The pen is checked here and again after writing, so a pen removed during the copy stops it
    // before the rename.
    if (!penPresent())
        return Outcome::Failed;
    TPartialFile out;
    if (!out.open(mFolder)) {
        mLogger->fileSystem(QStringLiteral("Could not open destinationFile ") + mDestination);
        return Outcome::Failed;
    }
    out.setRenameGuard(mGuard);
    // On any early return, out's destructor removes the temporary file.
    if (!writeChunks(in, out, progress, superseded))
        return Outcome::Failed;
    in.close();
    if (!penPresent())
        return Outcome::Failed;
    // A deleted book's copy is not read back; the rename guard has the last word after that.
    if (superseded && superseded())
        return Outcome::Failed;
    if (!commit(out))
        return Outcome::Failed;
    mLogger->fileSystem(QStringLiteral("Successfully copied ") + mSource + QStringLiteral(" to ") +
                        mDestination);
    return Outcome::Copied;
}

bool TPenCopy::sourceUnchanged() const
{
    // A source whose MD5 was taken as it was downloaded must still be that very file.
    if (!comparesWithSource() || TPartialFile::identity(mSource) == mIdentity)
        return true;
    logFailure(QStringLiteral(": the file changed after it was verified"));
    return false;
}

bool TPenCopy::penPresent() const
{
    if (mPen.isOnPen(mFolder))
        return true;
    mLogger->fileSystem(QStringLiteral("Pen volume not present, not writing ") + mDestination);
    return false;
}

bool TPenCopy::writeChunks(QFile &in, TPartialFile &out, const Progress &progress,
                           const Superseded &superseded)
{
    const qint64 total = in.size();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // mChunkSize bytes per read; for example, a 10485760-byte source with 1048576-byte chunks
    // gives ten reads, ten writes and ten progress calls.
    QByteArray buffer(mChunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    // The stop flag and superseded are asked before each read, so a stop ends the copy once the
    // chunk in progress is written.
    while (!in.atEnd()) {
        if (mStop.load()) {
            logStopped();
            return false;
        }
        if (superseded && superseded())
            return false;
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            logFailure(QStringLiteral(" ") + in.errorString());
            return false;
        }
        if (read == 0)
            break;
        // A short write counts as a failure, because the temporary file could no longer match the
        // source.
        if (out.file().write(buffer.constData(), read) != read) {
            logFailure(QStringLiteral(" on writing"));
            return false;
        }
        // With an expected MD5 the written bytes need no hash of their own.
        if (mExpected.isEmpty())
            hash.addData(QByteArrayView(buffer.constData(), read));
        copied += read;
        if (progress)
            progress(copied, total);
    }
    // mWanted is set only once every chunk has been written; md5() reports it after Copied.
    mWanted = mExpected.isEmpty() ? hash.result().toHex() : mExpected;
    return true;
}

bool TPenCopy::commit(TPartialFile &out)
{
    // Compared with the verified source when there is one (it is still in the page cache, so
    // reading it costs less than a second MD5 pass); otherwise hashed against mWanted.
    QByteArray readBack;
    const bool compare = comparesWithSource();
    // The comparing path gets a callback that reports whether the source still has the identity
    // taken when it was verified.
    const auto verdict = compare
                             ? out.commitCompared(
                                   mDestination, mSource,
                                   [this] { return TPartialFile::identity(mSource) == mIdentity; }, &mStop)
                             : out.commitVerified(mDestination, mWanted, &mStop, &readBack);
    switch (verdict) {
    case TPartialFile::Verdict::Committed:
        return true;
    case TPartialFile::Verdict::Stopped:
        logStopped();
        return false;
    case TPartialFile::Verdict::Mismatch:
        // On a mismatch the identity is checked once more to tell a changed source from a bad
        // read-back. readBack is filled only on the hashed path, so only that path logs digests.
        if (compare && TPartialFile::identity(mSource) != mIdentity)
            logFailure(QStringLiteral(": the file changed after it was verified"));
        else if (compare)
            logFailure(QStringLiteral(": what the pen reads back differs from the verified file"));
        else
            logFailure(QStringLiteral(": md5 ") + QString::fromLatin1(readBack) +
                       QStringLiteral(" instead of ") + QString::fromLatin1(mWanted));
        return false;
    // The copy was not moved into place because its book was deleted.
    case TPartialFile::Verdict::Withdrawn:
        logFailure(QStringLiteral(": its book was deleted, not replacing ") + mDestination);
        return false;
    case TPartialFile::Verdict::ReadFailed:
        logFailure(QStringLiteral(": the pen does not read back what was written to ") + mDestination);
        return false;
    // The remaining verdicts, SyncFailed and RenameFailed among them, are logged as a failed
    // replacement.
    default:
        mLogger->fileSystem(QStringLiteral("Could not replace destinationFile ") + mDestination);
        return false;
    }
}

// reason is appended directly, so callers start it with a space or a colon.
void TPenCopy::logFailure(const QString &reason) const
{
    mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + mSource + reason);
}

void TPenCopy::logStopped() const
{
    mLogger->fileSystem(QStringLiteral("Copy operation stopped for ") + mSource);
}
