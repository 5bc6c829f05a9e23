#pragma once

#include "ground/tnetworkrequest.h"
#include "network/tpartialstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <memory>

class QNetworkReply;
class THashPipe;
class TLogger;

// The kept part of the current download. A book file or an update that breaks off is kept in
// the user's cache folder (TPartialStore) and asked for again from where it stopped
// ("Range: bytes=N-"), in this run or the next. Only a 206 answer that starts at N and names
// the same total length is appended; a 200 starts over from the first byte, anything else
// drops the part. The MD5 always covers the whole file: the held bytes are hashed again before
// the rest is appended.
//
// Thread: owned by one transfer (TTransfer) and used on the network manager's thread only. The
// transfer keeps the reply, the byte counts and the digest; this keeps the part's file and
// record and decides what an answer means for them. Owns the part's open file; the store is
// the manager's, shared by all transfers.
class TResumableDownload
{
public:
    // What the head of an answer means for the part.
    enum class Head {
        Append,    // the rest of the held bytes: the body is appended
        Whole,     // the whole file instead of the rest: the part was emptied, the body fills it
        StartOver, // not the rest asked for: the part was emptied, the file is to be asked again
        Rejected,  // a first answer that is not the whole file: its body is not the part's
        Dropped,   // an answer to the range that is not understood: the part goes at the end
    };
    // What the current answer brought, as its end sees it.
    struct Answer {
        qint64 written = 0;     // bytes of the file in the part, held ones included
        bool accepted = false;  // the answer's head was accepted
        bool refused = false;   // the answer was refused (an HTML page for a file)
        bool overLimit = false; // the body grew past its limit
    };

    // Parts are kept in parts; a part's length is recorded after checkpointBytes more bytes and
    // no more often than every checkpointMs.
    TResumableDownload(TPartialStore *parts, qint64 checkpointBytes, int checkpointMs);
    ~TResumableDownload();

    static bool isResumable(TRequestType type);
    static TPartialStore::Key partKey(const TNetworkRequest &request);

    // Opens the part of a resumable request and hashes the bytes it holds into digest (read
    // through buffer). False when the request is not resumable, no part can be kept or another
    // transfer writes the same part: the download then goes to the request's own file from the
    // first byte.
    bool open(const TNetworkRequest &request, THashPipe &digest, QByteArray &buffer);

    bool isActive() const { return mActive; }
    QFile *file() { return &mFile; }
    qint64 held() const { return mPart.held; }
    qint64 total() const { return mPart.total; }
    // The part is of no further use (book deleted); it goes when the download ends.
    void drop() { mDrop = true; }

    // Judges the head of an answer (code: its HTTP status) to a request that asked for the
    // bytes from resumeFrom on, or for the whole file when rangeAsked is false.
    Head judgeHead(const QNetworkReply &reply, int code, bool rangeAsked, qint64 resumeFrom);
    // Makes room among the kept parts for the whole file the accepted answer announced; false
    // when it could never be kept: the part is then of no use and is to be left.
    bool makeRoom();
    // Leaves the part: its first length bytes go to target (open, at its start), then the part
    // goes. False when they could not be copied: the part is kept on as it is.
    bool handOver(QFile &target, qint64 length, QByteArray &buffer);
    // Records the part's length once enough bytes and time have passed since the last record.
    void checkpointIfDue(qint64 written, bool accepted);
    // Ends the part with the download: a whole file is moved to the request's file (status
    // becomes DeviceError when it cannot be), a broken one is kept to be resumed when it can
    // be, anything else is dropped.
    void finish(TRequestStatus &status, const std::shared_ptr<TNetworkRequest> &request,
                const Answer &answer);

private:
    void checkpoint(qint64 written, bool accepted);
    void empty(bool forget);
    void logNotes(const QStringList &notes);

    TLogger *mLogger;
    void release();

    TPartialStore *mParts;
    qint64 mCheckpointBytes;
    int mCheckpointMs;

    TPartialStore::Part mPart;
    QFile mFile;
    TRequestType mType = TRequestType::BookContainer;
    bool mActive = false;     // the current download is written to the part
    bool mDrop = false;       // the part is of no further use (book deleted, answer not trusted)
    qint64 mCheckpointed = 0; // length last recorded
    QElapsedTimer mCheckpointClock;
};
