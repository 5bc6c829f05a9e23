#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookeffects.h"
#include "ground/tnetworkrequest.h"

#include <QByteArray>
#include <QString>
#include <functional>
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
    struct Environment {
        // The pen's book folder.
        QString bookFolderPath;
        // Asked for only when a value is needed: reading them may log (a temporary folder
        // that is gone) or ask the pen (its serial number, for the server paths).
        std::function<QString()> tempFolderPath;
        std::function<qint64()> serialNumber;
        // Download requests per file after which a failure or a wrong MD5 is final.
        int maxRequests = 3;
    };

    // generation: shared by every book and never reset, so that an answer to a request made
    // before a reset or a deletion cannot pass for a later request's.
    TBookStateMachine(const Environment &environment, quint64 &generation, int id, const QString &areaCode,
                      TBook &book);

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
    // A file in the book folder rather than a download.
    bool isOnPen(const TBookFile &file) const;
    // A script on the pen that the book's description, read in full, does not name.
    bool isOrphanScript(const TBookFile &script) const;
    void sendFileRemoval(TBookFileType type);
    bool isComplete();
    void completeBook();
    // The cache write sent, or null when the pen's cache file already holds these values and
    // nothing is written.
    std::shared_ptr<TFileOperation> sendCacheWrite();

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

    // A new edition: its files replace the pen's only once all of them are verified.
    void startEdition(const TBook &edition, const QString &downloaded);
    void advanceEdition();
    // The held files go onto the pen, now that the cache file no longer vouches for the files
    // they replace.
    void replaceHeldFiles();
    void abandonEdition(const QString &reason);
    // Files whose answer belonged to the abandoned edition start over: a file on the pen is
    // checked again, anything else fetched again.
    void restartWaitingFiles();
    void finishEdition();

    // Requests and operations.
    void sendBookRequest(TBookFileType type, TRequestType requestType, int priority);
    void sendFileRequest(TBookFileType type);
    void sendMD5Request(const QString &path, TBookFileType type, int priority, quint64 generation);
    void sendCopyRequest(TBookFileType type, int priority = 0);
    void log(const QString &line) { mEffects.log(line); }
    void finishBookProgress() { mEffects.setProgress(100); }
    void bookUpdated();
    QString bookFolderFile(TBookFileType type) const;
    TBookEffects take();

    Environment mEnvironment;
    quint64 &mGeneration;
    int mId;
    QString mArea;
    TBook &mBook;
    TBookEffects mEffects;
    // Set when a verdict put back the kept edition: its files are checked once more.
    bool mRecheck = false;
};
