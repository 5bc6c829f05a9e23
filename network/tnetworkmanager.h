#pragma once

#include "app/core/tpriorityqueue.h"
#include "filesystem/tfileoperation.h"
#include "network/tnetworkrequest.h"
#include "network/tpartialstore.h"
#include "network/tserverstatus.h"
#include "network/tversioninfo.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;
class TLogger;
class TResumableDownload;
class TServerProbe;

// The download worker: a three-level queue of TNetworkRequests, downloaded one at a time from
// the book server into the per-run temporary folder, classified into the request's status and
// handed on (book requests back to the library, system files and updates to the file manager
// as file operations, version files parsed into TVersionInfo). Its server probe (TServerProbe:
// a probe every 5 s with a 2 s time-out, and the system's reachability reports) keeps the
// server status, which gates the queue.
//
// Thread: a parentless object that its owner moves to a QThread of its own. Everything
// thread-bound (the QNetworkAccessManager, the timers, the replies) is created on that thread
// by init(), which the owner connects to QThread::started; any slot called before it runs
// init() itself. When the thread finishes, the manager stops its timers and drops its network
// objects on that thread, so the owner may delete it after quit() and wait().
// Book files and updates that break off are kept (TResumableDownload, in the user's cache
// folder) and resumed with a range request, in this run or the next. A file that cannot be
// kept there (the cache volume is full, the file is larger than the kept parts may be) is
// downloaded into the temporary folder instead, as any other file.
// Code: set-up and shutdown in tnetworkmanager.cpp, the start of a download, its request,
// answer head and body in tnetworkdownload.cpp, its end and hand-on in tnetworkfinish.cpp, the
// queue and run state in tnetworkqueue.cpp.
// Owns: the network access manager, the timers, the server probe, the kept part and the
// current reply; the requests are shared records.
class TNetworkManager : public QObject
{
    Q_OBJECT
public:
    // Intervals and seams; the defaults are the program's. Tests shorten the waits and may
    // point the downloads at a folder of their own.
    struct Config {
        int probeIntervalMs = 5000;       // server probe period
        int probeTimeoutMs = 2000;        // a probe is aborted after this
        int idleLookMs = 5000;            // an idle manager looks at its queue this often
        int stallTimeoutMs = 30000;       // a download that receives nothing for this long is ended
        bool reachabilityReports = true;  // listen to the system's reachability backend
        QString tempFolderPath;           // empty: TCore::tempFolderPath()
        QString partialFolderPath;        // kept parts; empty: TPartialStore::defaultFolder()
        qint64 checkpointBytes = 4194304; // a kept part's length is recorded after this many bytes
        int checkpointMs = 500;           // and no more often than this (each record syncs the part)
        // All kept parts together, the one being written included.
        qint64 partialMaxBytes = TPartialStore::MaxBytes;
    };
    static constexpr qint64 ReadBufferSize = 1048576;
    // The most a download of this type may bring, announced or not; a bigger body is cut off
    // and the download fails, so a broken or hostile server cannot fill memory or disk.
    static qint64 sizeLimit(TRequestType type);

    TNetworkManager();
    explicit TNetworkManager(const Config &config);
    ~TNetworkManager() override;

    // Stops taking new downloads and aborts the current one; reached through a connection.
    void suspend();

    // Read on the manager's thread only (tests reach it through invokeMethod).
    TServerStatus serverStatus() const;
    int queuedCount() const;

signals:
    void finished();
    void wake();
    void resumed();
    void stopped();
    void resetComplete();
    void isBusy(bool isBusy);
    void versionInfo(TVersionInfo info);
    void cdfsInfo(TVersionInfo info);
    void startedDownload(std::shared_ptr<TNetworkRequest> request);
    void bookResponseReady(std::shared_ptr<TNetworkRequest> request);
    void serverStatusSignal(TServerStatus status);
    void bookDataReceived(int id, qlonglong bytesReceived, qlonglong bytesTotal);
    void updateDataReceived(qlonglong bytesReceived, qlonglong bytesTotal);
    void systemFileDataReceived(qlonglong bytesReceived, qlonglong bytesTotal);
    void sendFileOperation(std::shared_ptr<TFileOperation> operation);

public slots:
    // Creates the network access manager and the timers on the manager's thread and starts
    // the server probe; runs once.
    void init();
    void appendRequest(std::shared_ptr<TNetworkRequest> request);
    void deleteBook(int id);
    void downloadSystemFile(QString fileName);
    void downloadVersionInfo();
    void downloadCDFSInfo();
    void downloadUpdate(TVersionInfo info);
    void reset();
    void restart();

private slots:
    void dataArrive();
    void finishedFileDownload();
    // The server probe's, here for the reachability reports and the downloads that fail to
    // reach the server.
    void updateReachability(QNetworkInformation::Reachability reachability);
    void checkServerConnection();
    void checkQueue();
    void dataReceived(qlonglong bytesReceived, qlonglong bytesTotal);
    void onErrorOccurred(QNetworkReply::NetworkError error);
    void onSslErrors(QList<QSslError> errors);
    void onStalled();
    void onReplyHead();
    void finishUnstarted();
    void shutdown();

private:
    static bool isUpdate(TRequestType type);
    void startDownload(const std::shared_ptr<TNetworkRequest> &request);
    void sendGet();
    // The kept part's side of a download.
    bool openPart(const std::shared_ptr<TNetworkRequest> &request);
    void startOver();
    // Moves the current download from its kept part to the request's own file; false when
    // that cannot be done either.
    bool leavePart(const QString &why);
    void finishPart(TRequestStatus &status, const std::shared_ptr<TNetworkRequest> &request);
    bool writeAvailable();
    bool bodyComplete() const;
    bool hasStatusLine() const;
    bool answerComplete() const;
    qint64 bodyLimit() const;
    void discardFile(const std::shared_ptr<TNetworkRequest> &request);
    static QString newDownloadFolder(const QString &folder);
    void handOn(const std::shared_ptr<TNetworkRequest> &request);
    void emitVersionInfo(const std::shared_ptr<TNetworkRequest> &request);
    void abortCurrent();
    QUrl serverUrl(const QString &path);
    QString urlScheme();
    QString tempFolder() const;
    QString currentTypeName() const;

    TPriorityQueue<std::shared_ptr<TNetworkRequest>> mQueue;
    QNetworkAccessManager *mNetworkAccess = nullptr;
    TLogger *mLogger;
    std::shared_ptr<TNetworkRequest> mCurrent;
    QNetworkReply *mReply = nullptr;

    TServerProbe *mProbe = nullptr; // a child; reports the server status

    bool mWriteFailed = false;
    bool mPaused = false;

    Config mConfig;
    QTimer *mIdleTimer = nullptr;
    QTimer *mStallTimer = nullptr;
    bool mStalled = false;                  // the current reply was ended for receiving nothing
    bool mShutDown = false;                 // the thread has finished; nothing runs any more
    qint64 mBytesWritten = 0;               // body bytes of the current download stored so far
    bool mOverLimit = false;                // the current body grew past its limit
    QString mOpenError;                     // why the current request's local file could not be opened
    std::optional<QString> mRejectedScheme; // last "urlscheme" value refused, logged once
    QByteArray mReadBuffer;
    // The body's MD5, taken as it is stored: the file need not be read again to be verified.
    QCryptographicHash mDigest{QCryptographicHash::Md5};
    QUrl mUrl;                  // of the current download
    QFile *mSink = nullptr;     // where the current body goes: the request's file or the kept part
    bool mRefused = false;      // the answer was refused (an HTML page, a status that brings no file)
    bool mBodyAccepted = false; // the answer's head was accepted: its body belongs to the file

    // The kept part of the current download; made by init().
    std::unique_ptr<TResumableDownload> mResume;
    bool mRangeAsked = false; // the current request asked for the rest of a kept part
    qint64 mResumeFrom = 0;   // bytes held before this answer's body
};
