#pragma once

#include "ground/tpriorityqueue.h"
#include "ground/tfileoperation.h"
#include "ground/tpartialfile.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <memory>

class TLogger;
class TPenLocation;
class TPenSettings;

// The worker that touches files on the pen and in the temporary folder: copies with a
// free-space check, MD5s, book deletion, cache files, the system-file check and the CDFS image
// copy. Keeps a three-level priority queue of TFileOperation (level 2 first, first come first
// served within a level) and carries out one operation at a time, in chunks, reporting each
// through fileOperationReady. The verified copy onto the pen is TPenCopy's work and the MD5
// TFileMD5's; the work in the book folder lives in tfilemanagerpenfolder.cpp.
//
// A parentless QObject that its owner moves to a QThread of its own; other threads reach it
// only through queued signals, except the stop flag, which the GUI thread sets directly and
// which long loops read between chunks. Owns its queue and the operation in progress.
class TFileManager : public QObject
{
    Q_OBJECT

public:
    // Copies move big chunks (far fewer system calls, close to cp's throughput); MD5 reads
    // half a megabyte at a time. Both keep memory flat whatever the file size.
    static constexpr qint64 CopyChunkSize = 1048576;
    static constexpr qint64 MD5ChunkSize = 524288;

    // pen: where every write must land; settings: whose interrupted writes are cleaned up.
    TFileManager(TPenLocation &pen, TPenSettings &settings, QObject *parent = nullptr);
    ~TFileManager() override;

    // Reached through connections from the library (book work, deletions included) and the
    // main manager (system files, updates).
    void appendOperation(std::shared_ptr<TFileOperation> operation);
    // Keeps the queue and starts nothing new until restart().
    void suspend();

    // Written from any thread (the main manager sets it before suspending or resetting and
    // clears it when the reset cycle completes); a running copy, MD5, deletion or check
    // stops after its current chunk or entry, and reports success false.
    void setStopFlag(bool stop) { mStopFlag.store(stop); }
    bool stopFlag() const { return mStopFlag.load(); }

    // The 40 system files checked in the book folder, in checking order.
    static const QStringList &systemFileNames();

public slots:
    void checkSystemFiles();
    void reset();
    void restart();
    void copyCDFSUpdate(QString path, QString md5 = QString());

signals:
    void resumed();
    void stopped();
    void finished();
    void resetComplete();
    void wake();
    void systemFileCopyProgress(qlonglong copied, qlonglong total);
    void updateCopyProgress(qlonglong copied, qlonglong total);
    void bookFileCopyProgress(int id, qlonglong copied, qlonglong total);
    void fileOperationReady(std::shared_ptr<TFileOperation> operation);
    void updateMD5Ready(std::shared_ptr<TFileOperation> operation);
    void systemFileMissing(QString filePath);
    void isBusy(bool isBusy);
    void outOfSpace(int id = -1);
    // Whether work that writes to the pen (a copy, a cache file, a deletion) is queued or under
    // way; sent when that changes. Hashing and checking do not count.
    void penWorkPending(bool pending);

private slots:
    void checkQueue();

private:
    TPenLocation &mPen;
    TPenSettings &mSettings;
    void execute(TFileOperation &operation);
    // The verified copy itself is TPenCopy's; here the operation's result and its signals.
    void copyFile(TFileOperation &operation);
    void reportCopyProgress(const TFileOperation &operation, qint64 copied, qint64 total);
    void calculateMD5(TFileOperation &operation);
    void deleteBookFiles(TFileOperation &operation);
    void deleteFile(TFileOperation &operation);
    // True (and logged) when the book of the operation was deleted after the operation was
    // made: its work must not put anything back on the pen. The operation's delete mark, which
    // the library raises the moment the user deletes the book, is the one guard: it is seen
    // before the operation starts and while it runs.
    bool supersededByDelete(const TFileOperation &operation);
    // Lets the rename of the operation's file onto the pen run only while its book's delete
    // mark allows it; none for work that is no book's.
    static TPartialFile::RenameGuard deleteGuard(const TFileOperation &operation);
    void writeCache(TFileOperation &operation);
    void checkSystemFileList(TFileOperation &operation);
    void removeLeftovers();
    void queue(std::shared_ptr<TFileOperation> operation);
    static bool writesToPen(const TFileOperation &operation);
    void reportPenWork();

    TPriorityQueue<std::shared_ptr<TFileOperation>> mQueue;
    bool mPaused = false;
    std::shared_ptr<TFileOperation> mCurrent;
    TLogger *mLogger = nullptr;
    std::atomic<bool> mStopFlag{false};
    // Temporary files of interrupted copies are removed at thread start and after a reset,
    // before new work is taken.
    bool mLeftoversPending = true;
    bool mPenWorkPending = false; // as last reported
};
