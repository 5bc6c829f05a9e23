#pragma once

#include "ground/tpartialfile.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

class QFile;
class TLogger;
class TPenLocation;

// One verified copy of a file into a folder on the pen. The file is written under a temporary
// name (TPartialFile), synced, read back from the device and checked, and only then renamed
// over its destination, so the pen keeps either the old file or the whole new one. Nothing is
// written without room on the pen's volume or when the folder is no longer on the pen.
//
// Made for one copy on the file manager's thread; reads the stop flag it is given, which
// another thread may set, before every chunk. Logs through the file-system category.
class TPenCopy
{
public:
    enum class Outcome { Copied, Failed, OutOfSpace };
    using Progress = std::function<void(qint64 copied, qint64 total)>;
    // Asked before every chunk and before the read-back: true when the copy is no longer
    // wanted (its book was deleted meanwhile).
    using Superseded = std::function<bool()>;

    // The destination is folder joined with the source's file name.
    // pen tells whether the folder is still on the pen, and how much room its volume has.
    TPenCopy(const TPenLocation &pen, const QString &source, const QString &folder, qint64 chunkSize,
             const std::atomic<bool> &stop, TLogger *logger);

    // expectedMD5: what the source hashed to when it was downloaded; the bytes read back must
    // hash to it. With sourceIdentity (TPartialFile::identity) as well, the source must still
    // be that very file, and the read-back is compared with it byte for byte instead.
    void setExpected(const QString &expectedMD5, const QString &sourceIdentity);
    // The last word before the rename onto the pen (TPartialFile::setRenameGuard).
    void setRenameGuard(TPartialFile::RenameGuard guard) { mGuard = std::move(guard); }

    // Carries out the copy, logging every step and failure; progress is called after every
    // chunk written. OutOfSpace: the source is bigger than the free space of the pen's volume.
    Outcome run(const Progress &progress, const Superseded &superseded);

    // After Copied: the MD5 the pen's copy was verified against, 32 lower-case hex digits.
    QString md5() const { return QString::fromLatin1(mWanted); }

private:
    // Compared with the source byte for byte rather than hashed.
    bool comparesWithSource() const { return !mExpected.isEmpty() && !mIdentity.isEmpty(); }
    bool sourceUnchanged() const;
    bool penPresent() const;
    bool writeChunks(QFile &in, TPartialFile &out, const Progress &progress, const Superseded &superseded);
    bool commit(TPartialFile &out);
    void logFailure(const QString &reason) const;
    void logStopped() const;

    const TPenLocation &mPen;
    QString mSource;
    QString mFolder;
    QString mDestination;
    qint64 mChunkSize;
    const std::atomic<bool> &mStop;
    TLogger *mLogger;
    QByteArray mExpected;
    QString mIdentity;
    TPartialFile::RenameGuard mGuard;
    // What the read-back must hash to: the expected MD5, or without one, that of the bytes
    // as they were written.
    QByteArray mWanted;
};
