#pragma once

#include "filesystem/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookscanner.h"
#include "network/tnetworkrequest.h"

#include <QObject>
#include <memory>

class QStandardItem;
class TBookModel;
class TBookModelPublisher;
class TLogger;

// The book library as a service: rebuilds the books from the pen, drives every file of every
// book to verified on the pen (book check, MD5 verdicts, downloads, copies, retries), and
// hands the network and file managers their requests and operations.
//
// Lives on its own thread (a parentless QObject moved there by the main manager). It owns the
// working book model through its publisher, a child that moves along with it; the GUI thread
// sees the books only through a TBookModelMirror attached to publisher().
class TLibrary : public QObject
{
    Q_OBJECT
public:
    TLibrary();
    ~TLibrary() override;

    TBookModelPublisher *publisher() const { return mBooks; }
    TBookModel &bookModel() const;

    // Written directly by the owner before the library's thread starts; afterwards only
    // through setDriveConnected.
    bool driveConnected = true;

    // Delay before a failed download is tried again (10 s; tests shorten it).
    void setRetryInterval(int ms) { mRetryIntervalMs = ms; }
    bool isSuspended() const { return mSuspended; }

signals:
    void resumed();
    void stopped();
    void sendNetworkRequest(std::shared_ptr<TNetworkRequest> request);
    void sendFileOperation(std::shared_ptr<TFileOperation> operation);
    void resetComplete();

public slots:
    void suspend();
    void resume();
    void startup();
    void reset();
    void restart();
    void parseNetworkResponse(std::shared_ptr<TNetworkRequest> request);
    void parseFileOperationResult(std::shared_ptr<TFileOperation> operation);
    void updateBookProgressBar(int id, qlonglong bytesRead, qlonglong bytesTotal);
    void deleteBook(int id);
    void setDriveConnected(bool val);

private:
    // Book state machine.
    void checkBook(QStandardItem *item);
    void checkFile(QStandardItem *item, TBook &book, TBookFileType type);
    void verifyMD5(int id, TBookFileType type, const QString &md5);
    // The version answer: the downloaded description at the given path.
    void checkVersion(QStandardItem *item, const QString &downloaded);
    void retryNetworkRequest(const std::shared_ptr<TNetworkRequest> &old);
    void retryFailedCopies();
    bool isComplete(TBook &book) const;
    void completeBook(QStandardItem *item, TBook &book);
    // A failed download: retried later, or given up on after MaxRequests.
    void downloadFailed(QStandardItem *item, TBook &book, const std::shared_ptr<TNetworkRequest> &request,
                        TRequestStatus status);
    // A new edition: its files replace the pen's only once all of them are verified.
    void startEdition(QStandardItem *item, TBook &book, const TBook &edition, const QString &downloaded);
    void advanceEdition(QStandardItem *item, TBook &book);
    void abandonEdition(QStandardItem *item, TBook &book, const QString &reason);
    void finishEdition(QStandardItem *item, TBook &book);

    // Requests and operations.
    void sendBookRequest(QStandardItem *item, TBookFileType type, TRequestType requestType, int priority);
    void sendFileRequest(QStandardItem *item, TBookFileType type);
    void sendMD5Request(const QString &path, int id, TBookFileType type, int priority, quint64 generation);
    void sendCopyRequest(int id, const QString &areaCode, TBookFileType type, int priority = 0);
    // Tells the file manager that a book is gone: whatever the library sent for it before is
    // stale, and its files are removed.
    void sendDeleteRequest(int id);
    // False when the pen's cache file already holds these values: nothing is written.
    bool sendCacheWrite(QStandardItem *item, const TBook &book);
    void finishBookProgress(QStandardItem *item);
    // Removes a download of ours from the temporary folder once nothing needs it any more.
    void discardDownload(const QString &path);
    bool isStale(int id, TBookFileType type, std::optional<quint64> generation, const QString &what,
                 const QString &path);
    void bookUpdated(QStandardItem *item);

    static QString bookFolderFile(int id, const QString &areaCode, TBookFileType type);

    TBookModelPublisher *mBooks;
    TLogger *mLogger;
    TBookScanner mScanner;
    bool mSuspended = false;
    int mRetryIntervalMs = 10000;
    // Never reset, so a result from before a reset cannot pass for a later request's.
    quint64 mNextGeneration = 0;
};
