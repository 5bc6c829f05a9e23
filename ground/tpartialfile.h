#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <functional>

// A file being written into a folder under a temporary name, moved over its final name only
// when complete: the final file is always either the old one or the whole new one. The
// temporary name starts with PartialFilePrefix, which no book file name can match, so a file
// left behind by a killed program or a pulled pen is recognised and removed later
// (removeLeftovers). Used on the file manager's thread; owns its open file.
class TPartialFile
{
public:
    static inline const QString PartialFilePrefix = QStringLiteral(".mivo-partial-");

    TPartialFile() = default;
    ~TPartialFile(); // discards an uncommitted file
    TPartialFile(const TPartialFile &) = delete;
    TPartialFile &operator=(const TPartialFile &) = delete;

    // Creates a new, empty temporary file in folder, opened for writing (plus extraMode, such
    // as Text); false when the folder is empty (unknown) or the file cannot be created.
    bool open(const QString &folder, QIODevice::OpenMode extraMode = {});
    QFile &file() { return mFile; }
    // Asked at the very last moment, with the rename onto the destination to run: it runs the
    // rename, or refuses it (false) when the file is no longer wanted there, and whatever it
    // locks out cannot come in between. Without a guard the rename just runs.
    using RenameGuard = std::function<bool(const std::function<void()> &rename)>;
    void setRenameGuard(RenameGuard guard) { mGuard = std::move(guard); }
    // Flushes the data to the device and moves the file over destination, replacing any
    // file of that name in one step, then syncs the folder so that the new name is durable
    // too. On failure the temporary file is removed; withdrawn() then tells whether the guard
    // refused the rename.
    bool commit(const QString &destination);
    bool withdrawn() const { return mWithdrawn; }
    enum class Verdict { Committed, SyncFailed, ReadFailed, Mismatch, Stopped, RenameFailed, Withdrawn };
    // Like commit, but first drops the file's pages from the system's cache and reads it back
    // from the device: only when the bytes there hash to md5Hex (32 lower-case hex digits) is
    // the file moved over destination. Otherwise it is removed. A set stop flag ends the
    // read-back early (Stopped).
    // readBack, when given, receives the digest read back.
    Verdict commitVerified(const QString &destination, const QByteArray &md5Hex,
                           const std::atomic<bool> *stop = nullptr, QByteArray *readBack = nullptr);
    // Like commitVerified for a file whose bytes were already verified where they came from:
    // the read-back is compared byte for byte with source instead of being hashed again.
    // sourceUnchanged is asked before the rename; false (the source was replaced or altered
    // meanwhile) fails the commit as a Mismatch.
    Verdict commitCompared(const QString &destination, const QString &source,
                           const std::function<bool()> &sourceUnchanged,
                           const std::atomic<bool> *stop = nullptr);
    // Closes and removes the temporary file.
    void discard();

    // What identifies a file's content without reading it: device, inode, size and change
    // time ("dev:ino:size:ctime"); empty when the file cannot be examined. A file rewritten,
    // replaced or touched gets another identity.
    static QString identity(const QString &path);

    // Test seam: called with every chunk read back from the device before it is judged, so
    // that a test can play a device that returns other bytes than were written.
    using ReadBackFilter = std::function<void(char *data, qint64 size)>;
    static void setReadBackFilter(ReadBackFilter filter);

    // Makes a folder's entries (a rename into it) durable: fsync on the folder. True where the
    // file system cannot sync folders.
    static bool syncFolder(const QString &folder);

    // Called after every successful sync, with what was synced: a file (named by the path it
    // is committed to) or a folder. Lets tests check the order in which completion becomes
    // durable; may be called from any thread.
    enum class SyncKind { File, Folder };
    using SyncObserver = std::function<void(SyncKind kind, const QString &path)>;
    static void setSyncObserver(SyncObserver observer);

    // Writes in progress in this process: files opened and neither committed (renamed, file
    // and folder synced) nor discarded yet. While it is above 0 the pen must not be pulled.
    static int writesInProgress();
    // Called with the new count whenever it changes, on the writing thread; may be called
    // from any thread. Lets the window say when the pen is being written and when it is safe.
    using WriteObserver = std::function<void(int writesInProgress)>;
    static void setWriteObserver(WriteObserver observer);

    static bool isPartialFileName(const QString &fileName);
    // Removes every leftover temporary file directly inside folder and returns the paths
    // removed; failures are returned in failed.
    static QStringList removeLeftovers(const QString &folder, QStringList *failed = nullptr);

private:
    // Syncs and closes the written file and drops it from the page cache, so that reading it
    // back reads the device; false (the file discarded) when the sync failed.
    bool settleForReadBack();
    // Renames the checked file over destination and syncs the folder.
    Verdict placeAt(const QString &destination);
    // The rename itself, through the guard: Committed, Withdrawn or RenameFailed.
    Verdict renameOnto(const QString &destination);
    // The write is over (durable or given up): counted out of writesInProgress once.
    void endWrite();

    QFile mFile;
    bool mOpen = false;
    bool mCounted = false;
    bool mWithdrawn = false;
    RenameGuard mGuard;
};
