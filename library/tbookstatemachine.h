#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookedition.h"
#include "library/tbookeffects.h"
#include "library/tbookorders.h"
#include "ground/tnetworkrequest.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

// The state machine of one book's files: takes the book's record and one event (the book
// check, a download's answer, an MD5, copy or cache-write result, freed space, a retry that
// is due, the book's deletion), moves the record's file states in place and returns what has
// to be sent and done, in order.
//
// Knows nothing of threads, items, timers or the server, and reads no file: TLibrary finds the
// book, hands it over with what the machine needs from outside (the Environment, the
// generation counter, the bytes of a downloaded description), and carries out the returned
// effects. A machine is made for one event and thrown away.
//
//     TBookStateMachine machine(environment, generation, id, areaCode, *record);
//     const TBookEffects effects = machine.checkBook();
class TBookStateMachine
{
public:
    using Environment = TBookMachineEnvironment;

    // generation: shared by every book and never reset, so that an answer to a request made
    // before a reset or a deletion cannot pass for a later request's.
    TBookStateMachine(const Environment &environment, quint64 &generation, int id, const QString &areaCode,
                      TBook &book);
    // Its parts refer to one another: a machine stays where it was made.
    TBookStateMachine(const TBookStateMachine &) = delete;
    TBookStateMachine &operator=(const TBookStateMachine &) = delete;

    // The book check: after the folder scan or a book's creation, and after most results.
    TBookEffects checkBook();
    // A finished download (any book request), successful or not. For a description or version
    // answer that arrived, description holds the downloaded file's bytes, which the driver read
    // (none when it could not be read).
    TBookEffects networkResponse(const std::shared_ptr<TNetworkRequest> &request,
                                 const std::optional<QByteArray> &description);
    // A finished MD5 calculation of one of the book's files.
    TBookEffects md5Result(const TFileOperation &operation);
    // A finished copy of one of the book's files onto the pen.
    TBookEffects copyResult(const TFileOperation &operation);
    // A finished write of the book's cache file.
    TBookEffects cacheWritten(const TFileOperation &operation);
    // Some deletion of book files succeeded: every failed copy of the book is tried again.
    TBookEffects spaceFreed();
    // The retry interval after a failed download has passed.
    TBookEffects retryDue(const std::shared_ptr<TNetworkRequest> &old);
    // The user deleted the book; book is null when the library has no such book.
    static TBookEffects deleteBook(const Environment &environment, quint64 &generation, int id,
                                   const TBook *book);

private:
    // Book check and verdicts.
    void check();
    void checkDescription();
    void checkFile(TBookFileType type);
    void verifyMD5(TBookFileType type, const QString &md5);
    // A file that failed its check (a wrong MD5, or a file that cannot be read): downloaded
    // again, or given up on once it was requested maxRequests times.
    void fetchAgain(TBookFileType type, const QString &retrying, const QString &givingUp,
                    const QString &reason);
    // A script on the pen that the book's description, read in full, does not name.
    bool isOrphanScript(const TBookFile &script) const;
    bool isComplete();
    void completeBook();

    // Answers.
    // A failed download: retried later, or given up on after maxRequests.
    void downloadFailed(const std::shared_ptr<TNetworkRequest> &request, TRequestStatus status);
    // After a failed answer: the views are told, and an abandoned edition's files checked.
    void afterFailure()
    {
        if (mRecheck)
            check();
        else
            bookUpdated();
    }
    // The version answer: the downloaded description at the given path, and its bytes.
    void checkVersion(const QString &downloaded, const QByteArray &description);
    bool isStale(TBookFileType type, std::optional<quint64> generation, const QString &what,
                 const QString &path);

    // The new edition cannot be had: the pen's edition comes back, and its waiting files are
    // checked once more.
    void abandonEdition(const QString &reason);

    void log(const QString &line) { mEffects.log(line); }
    void finishBookProgress() { mEffects.setProgress(100); }
    void bookUpdated();
    TBookEffects take();

    Environment mEnvironment;
    quint64 &mGeneration;
    TBook &mBook;
    TBookEffects mEffects;
    // What the machine sends and where the book's files lie; the new edition's steps.
    TBookOrders mOrders;
    TBookEdition mEdition;
    // Set when a verdict put back the kept edition: its files are checked once more.
    bool mRecheck = false;
};
