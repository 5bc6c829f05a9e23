#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookscanner.h"
#include "library/tbookstatemachine.h"
#include "ground/tnetworkrequest.h"

#include <QHash>
#include <QObject>
#include <memory>

class QStandardItem;
class TBookModel;
class TBookModelPublisher;
class TGround;
class TLogger;

// The book library as a service: rebuilds the books from the pen, drives every file of every
// book to verified on the pen through each book's TBookStateMachine, and carries out what the
// machine asks for: requests to the network manager, operations to the file manager, model
// changes, log lines, retries after the retry interval and the wanted list.
//
// The owner of the books: a user's deletion comes here only. The library forgets the book,
// tells the network manager to drop its downloads (dropBookRequests), sends the file manager
// the one DeleteBook operation, and tells its owner how the deletion went (bookDeleted) when
// that operation's result comes back.
//
// Lives on its own thread (a parentless QObject moved there by the main manager). It owns the
// working book model through its publisher, a child that moves along with it; the GUI thread
// sees the books only through a TBookModelMirror attached to publisher().
class TLibrary : public QObject
{
    Q_OBJECT
public:
    // The ground gives the pen's book folder, its settings (the last book), its serial number
    // (the server paths), the run's temporary folder and the language of books added by id.
    explicit TLibrary(TGround &ground);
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
    // The book was deleted: its queued requests go and its downloads are cancelled.
    void dropBookRequests(int id);
    // A deletion's result: successful when files of the book were removed from the pen, not
    // when one could not be (both may come for one deletion); nothing when the pen held none.
    void bookDeleted(int id, bool successful);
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
    TGround &mGround;
    // The book's state machine for one event, with what it needs from outside.
    TBookStateMachine machineFor(QStandardItem *item, TBook &book);
    TBookStateMachine::Environment environment();
    // Carries out what the machine returned for the book, in order. item is null for a book
    // the model does not hold (a deletion of an unknown id).
    void carryOut(int id, QStandardItem *item, const TBookEffects &effects);

    void checkBook(QStandardItem *item);
    void retryNetworkRequest(const std::shared_ptr<TNetworkRequest> &old);
    void retryFailedCopies();
    // The result of the book's DeleteBook operation: the owner is told, and copies that found
    // no room are tried again once files were removed.
    void deletionDone(const TFileOperation &operation);
    // Removes a download of ours from the temporary folder once nothing needs it any more.
    void discardDownload(const QString &path);
    // Raised by the book's deletion, carried by every other operation for the book.
    void markOperation(TFileOperation &operation);

    TBookModelPublisher *mBooks;
    TLogger *mLogger;
    TBookScanner mScanner;
    bool mSuspended = false;
    int mRetryIntervalMs = 10000;
    // Never reset, so a result from before a reset cannot pass for a later request's.
    quint64 mNextGeneration = 0;
    // Per book id, the mark the file manager reads while it works for the book; shared with
    // every operation sent for the book and raised here when the book is deleted, so that a
    // copy already running sees the delete before its file appears on the pen.
    QHash<int, std::shared_ptr<TBookDeleteMark>> mDeleteMarks;
};
