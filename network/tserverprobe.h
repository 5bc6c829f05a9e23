#pragma once

#include "ground/tserverstatus.h"

#include <QByteArray>
#include <QNetworkInformation>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class TLogger;

// The book server's status as the network manager sees it: a probe of "/public/server-busy/"
// at a fixed interval, each aborted after a time-out, and the system's reachability reports.
// The server answers "NOTBUSY" or "BUSY"; a failed or timed-out probe means Offline, anything
// else Online (the unrecognised answer logged once until it changes).
//
// Thread: a child of the network manager, living on its thread. start() creates the timers
// there, on the manager's network access manager, which the probe shares with the downloads;
// stop() ends everything before that goes. At most one probe runs at a time.
class TServerProbe : public QObject
{
    Q_OBJECT
public:
    // The most of a probe's answer that is read; a longer answer is cut off.
    static constexpr qint64 AnswerLimit = 4096;
    // The most of an unrecognised answer that goes into the log.
    static constexpr int LogChars = 200;

    // The address of a path on the book server. The owner's, so that the server settings are
    // read, and a refused scheme reported, in one place for the probe and the downloads.
    using ServerUrl = std::function<QUrl(const QString &path)>;

    TServerProbe(int intervalMs, int timeoutMs, ServerUrl serverUrl, QObject *parent);

    // Starts probing every interval on the given network access; runs once.
    void start(QNetworkAccessManager *access);
    // Stops the timers and drops a running probe; nothing runs any more.
    void stop();

    TServerStatus status() const { return mStatus; }

signals:
    // At the end of every probe, the status changed or not.
    void probeEnded(TServerStatus status);
    // Whenever the status changes, before the probe that changed it has ended.
    void statusChanged(TServerStatus status);

public slots:
    void checkServerConnection();
    void updateReachability(QNetworkInformation::Reachability reachability);

private slots:
    void finishedConnectReply();
    void onConnectionTimeout();
    void onProbeData();

private:
    void setStatus(TServerStatus status);

    int mIntervalMs;
    int mTimeoutMs;
    ServerUrl mServerUrl;
    TLogger *mLogger;
    QNetworkAccessManager *mAccess = nullptr;

    QTimer *mProbeInterval = nullptr;
    QNetworkReply *mProbeReply = nullptr;
    QTimer *mProbeTimeout = nullptr;
    bool mProbeRunning = false;
    TServerStatus mStatus = TServerStatus::Online;

    // The answer of the running probe.
    QByteArray mProbeBody;
    bool mProbeOverlong = false;
    std::optional<QByteArray> mLastUnknownAnswer; // logged already; not again until it changes
};
