#pragma once

#include "ground/tnetworkrequest.h"
#include "network/tpartialstore.h"
#include "ground/tserverstatus.h"
#include "ground/tversioninfo.h"

#include <QList>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QObject>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QThreadPool;
class QTimer;
class TDownloadQueue;
class THardwareFacts;
class TLogger;
class TMeteredGate;
class TMeteredSource;
class TPenSettings;
class TRunFolders;
class TServerProbe;
class TTransfer;

// The download worker: a three-level queue of TNetworkRequests, downloaded a few at a time
// from the book server into the per-run temporary folder, classified into the request's status
// and handed on (book requests back to the library; a fetched system file or update as its
// path to the owner, who decides what becomes of it; version files parsed into TVersionInfo). Its server probe
// (TServerProbe: a probe every 5 s with a 2 s time-out, and the system's reachability reports)
// keeps the server status, which gates the queue.
//
// Transfer slots: up to Config::maxTransfers downloads run at once (TTransfer each), at most
// Config::maxLarge of them containers or updates; which request starts next, and how many
// slots a busy or failing server leaves, is TDownloadQueue's rule. The downloads come back one
// by one through the same signals, each as soon as it ends. Every transfer hashes its body on
// a thread pool beside its receiving, so two transfers use two cores. The downloads and the
// probe share one QNetworkAccessManager, whose connections per host are kept alive and reused;
// the slots leave one of its six free, so the probe never waits behind downloads.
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
// Code: set-up, shutdown, the server's address and the run state in tnetworkmanager.cpp; the
// requests it builds, starting downloads and handing them on in tnetworkdownloads.cpp; one
// transfer in ttransfer.cpp.
// Owns: the network access manager, the timers, the server probe, the kept parts' store, the
// hashing pool, the download queue and the transfers; the requests are shared records.
class TNetworkManager : public QObject
{
    Q_OBJECT
public:
    // Intervals and seams; the defaults are the program's. Tests shorten the waits and may
    // point the downloads at a folder of their own.
    struct Config {
        int probeIntervalMs = 5000;      // server probe period
        int probeTimeoutMs = 2000;       // a probe is aborted after this
        int idleLookMs = 5000;           // an idle manager looks at its queue this often
        int stallTimeoutMs = 30000;      // a download that receives nothing for this long is ended
        int maxTransfers = 4;            // downloads at once
        int maxLarge = 2;                // of them containers and updates
        bool reachabilityReports = true; // listen to the system's network information
        // Whether the connection is metered; null: the system's (when reachabilityReports),
        // else never metered. Not owned; made on the constructing thread.
        TMeteredSource *meteredSource = nullptr;
        // Large files a run downloads on a metered connection before it asks.
        qint64 meteredBudgetBytes = 50000000;
        QString tempFolderPath;           // empty: the run's (TRunFolders::tempFolderPath())
        QString partialFolderPath;        // kept parts; empty: TPartialStore::defaultFolder()
        qint64 checkpointBytes = 4194304; // a kept part's length is recorded after this many bytes
        int checkpointMs = 500;           // and no more often than this (each record syncs the part)
        // All kept parts together, the one being written included.
        qint64 partialMaxBytes = TPartialStore::MaxBytes;
    };
    // Qt keeps up to six connections per host; one stays free for the server probe.
    static constexpr int MaxTransfers = 5;
    // The most a download of this type may bring, announced or not; a bigger body is cut off
    // and the download fails, so a broken or hostile server cannot fill memory or disk.
    static qint64 sizeLimit(TRequestType type);

    // The server's host and scheme come from the pen's settings, the serial number the server
    // paths carry from its hardware facts.
    TNetworkManager(TPenSettings &settings, TRunFolders &folders, THardwareFacts &hardware);
    TNetworkManager(TPenSettings &settings, TRunFolders &folders, THardwareFacts &hardware, const Config &config);
    ~TNetworkManager() override;

    // Stops taking new downloads and aborts the current one; reached through a connection.
    void suspend();

    // Read on the manager's thread only (tests reach it through invokeMethod).
    TServerStatus serverStatus() const;
    int queuedCount() const;
    int transferCount() const;
    // Downloads that may run at once now (drops to one on a busy server or a failed connection).
    int transferSlots() const;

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
    // A system file arrived whole at path.
    void systemFileFetched(QString path);
    // An update download ended. A failed one names the path it would have had (or the folder
    // when its link named no file): whatever lies there fails the check of its MD5.
    void updateFetched(QString path, TVersionInfo info);
    // On a metered connection, before more than 50 MB of large files: may books more books of
    // bytes bytes in all be downloaded? Large downloads wait for answerMetered().
    void meteredQuestion(int books, qlonglong bytes);

public slots:
    // Creates the network access manager and the timers on the manager's thread and starts
    // the server probe; runs once.
    void init();
    void appendRequest(std::shared_ptr<TNetworkRequest> request);
    // The library deleted the book: its queued requests go and its downloads are cancelled
    // (their kept parts with them; nobody will ask for the rest).
    void dropBook(int id);
    void downloadSystemFile(QString fileName);
    void downloadVersionInfo();
    void downloadCDFSInfo();
    void downloadUpdate(TVersionInfo info);
    void reset();
    void restart();
    // The owner's answer to meteredQuestion: download, or hold large files until the
    // connection changes.
    void answerMetered(bool download);

private slots:
    // The server probe's, here for the reachability reports and the downloads that fail to
    // reach the server.
    void updateReachability(QNetworkInformation::Reachability reachability);
    void checkServerConnection();
    void checkQueue();
    void shutdown();

private:
    static bool isUpdate(TRequestType type);
    void startTransfer(const std::shared_ptr<TNetworkRequest> &request);
    void transferProgress(TTransfer *transfer, qlonglong bytesReceived, qlonglong bytesTotal);
    void transferEnded(TTransfer *transfer);
    // Hands on every transfer whose answer is over and whose MD5 is still being taken.
    void completeEnded();
    void discardFile(const std::shared_ptr<TNetworkRequest> &request);
    static QString newDownloadFolder(const QString &folder);
    void handOn(const std::shared_ptr<TNetworkRequest> &request);
    void emitVersionInfo(const std::shared_ptr<TNetworkRequest> &request);
    void abortAll();
    QUrl serverUrl(const QString &path);
    QString urlScheme();
    QString tempFolder() const;

    QNetworkAccessManager *mNetworkAccess = nullptr;
    TLogger *mLogger;

    TServerProbe *mProbe = nullptr; // a child; reports the server status

    bool mPaused = false;

    TPenSettings &mSettings;
    TRunFolders &mFolders;
    THardwareFacts &mHardware;
    Config mConfig;
    // The waiting requests and the transfers (which the manager owns).
    std::unique_ptr<TDownloadQueue> mDownloads;
    QTimer *mIdleTimer = nullptr;
    bool mShutDown = false;                 // the thread has finished; nothing runs any more
    std::optional<QString> mRejectedScheme; // last "urlscheme" value refused, logged once

    TMeteredGate *mGate = nullptr;                     // a child; holds large downloads on a metered line
    std::unique_ptr<TMeteredSource> mOwnMeteredSource; // the system's, when no other was given
    std::unique_ptr<TPartialStore> mParts;             // the kept parts of every transfer; made by init()
    std::unique_ptr<QThreadPool> mHashPool;
};
