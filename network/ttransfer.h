#pragma once

#include "network/thashpipe.h"
#include "ground/tnetworkrequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QThreadPool;
class QTimer;
class TLogger;
class TPartialStore;
class TResumableDownload;

// What every transfer of one network manager shares.
struct TTransferContext {
    QNetworkAccessManager *access = nullptr;
    TPartialStore *parts = nullptr; // the kept parts, bounded together
    QThreadPool *hashPool = nullptr;
    int stallTimeoutMs = 30000;
    qint64 checkpointBytes = 4194304;
    int checkpointMs = 500;
};

// One download of the network manager, from its GET to its status: the local file (or the
// kept part it resumes), the answer's head (a web page is refused for every file), the body
// as it arrives with its MD5 hashed beside it (THashPipe), the stall time-out and the
// classification of the end into the request's status. ended() comes once, after the status,
// the file and (for a success) the MD5 are in the request.
//
// Thread: a child of the network manager, on its thread. Owns its reply, its kept part and
// its stall timer; the request is a shared record.
class TTransfer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 ReadBufferSize = 1048576;

    TTransfer(std::shared_ptr<TNetworkRequest> request, const TTransferContext &context, QObject *parent);
    ~TTransfer() override;

    // Containers and updates: at most two such run at once, so small files never wait behind them.
    static bool isLarge(TRequestType type);
    // The most a download of this type may bring, announced or not.
    static qint64 sizeLimit(TRequestType type);

    const std::shared_ptr<TNetworkRequest> &request() const { return mRequest; }
    bool isLarge() const { return isLarge(mRequest->type); }
    // The answer is over; the MD5 may still be on its way.
    bool hasEnded() const { return mEnded; }

    // Opens the local file in folder (empty: why in openError) and sends the GET to url. When
    // nothing can be stored, the transfer ends as a device error once control returns.
    void start(const QUrl &url, const QString &folder, const QString &openError);
    // Aborts the answer; it ends as Cancelled.
    void cancel();
    // The kept part is of no further use (the book was deleted); it goes when the answer ends.
    void dropPart();
    // The program ends: what arrived is kept for the next run; nothing is emitted.
    void shutdown();
    // An answer that ended whole while its MD5 is still being taken is handed on now.
    void completeNow();

signals:
    void started();
    void progress(qlonglong bytesReceived, qlonglong bytesTotal);
    void ended();
    // The server could not be reached (host not found, time-out): worth a probe.
    void serverInDoubt();

private:
    void sendGet();
    void onHead();
    void onData();
    void onProgress(qlonglong bytesReceived, qlonglong bytesTotal);
    void onFinished();
    void onStalled();
    void finishUnstarted();
    bool openPart();
    void startOver();
    bool leavePart(const QString &why);
    bool writeAvailable();
    bool bodyComplete() const;
    bool hasStatusLine() const;
    bool answerComplete() const;
    qint64 bodyLimit() const;
    TRequestStatus classify(QFile *file);
    void finishPart(TRequestStatus &status);
    void conclude(TRequestStatus status);
    void deliver(const QByteArray &digest);
    QString typeName() const;

    std::shared_ptr<TNetworkRequest> mRequest;
    TTransferContext mContext;
    TLogger *mLogger;
    QNetworkReply *mReply = nullptr;
    QTimer *mStallTimer;
    THashPipe mDigest;
    std::unique_ptr<TResumableDownload> mResume;
    QByteArray mReadBuffer; // for the kept part's held bytes

    QUrl mUrl;
    QFile *mSink = nullptr;       // where the body goes: the request's file or the kept part
    QString mOpenError;           // why the local file could not be opened
    bool mWriteFailed = false;    // writing the body failed
    bool mStalled = false;        // ended for receiving nothing
    bool mOverLimit = false;      // the body grew past its limit
    bool mRefused = false;        // an HTML page, a status that brings no file
    bool mBodyAccepted = false;   // the head was accepted: the body belongs to the file
    bool mWaitingForHash = false; // reading paused until the hashing catches up
    bool mEnded = false;
    bool mCancelled = false;
    bool mDelivered = false;
    bool mRangeAsked = false; // asked for the rest of a kept part
    qint64 mResumeFrom = 0;   // bytes held before this answer's body
    qint64 mBytesWritten = 0; // body bytes stored so far, held ones included
};
