/*
 * Polls the server's busy endpoint on a repeating timer and turns each answer into an online, busy
 * or offline status. start creates the interval and timeout timers on a given network manager.
 * checkServerConnection sends one probe at a time, and onProbeData collects at most AnswerLimit
 * bytes of its body. finishedConnectReply then judges the probe, emitting statusChanged on a
 * change and probeEnded once done. stop aborts a running probe and clears the manager, so later
 * ticks send nothing.
 */
#include "network/tserverprobe.h"

#include "ground/tlogger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace
{
// Joined to the server URL by mServerUrl; the answer judged is BUSY or NOTBUSY.
const QString ProbePath = QStringLiteral("/public/server-busy/");
}

TServerProbe::TServerProbe(int intervalMs, int timeoutMs, ServerUrl serverUrl, QObject *parent)
    : QObject(parent), mIntervalMs(intervalMs), mTimeoutMs(timeoutMs), mServerUrl(std::move(serverUrl)),
      mLogger(TLogger::instance())
{
}

void TServerProbe::start(QNetworkAccessManager *access)
{
    // A second start while running, or a null manager, is ignored.
    if (mAccess || !access)
        return;
    mAccess = access;
    mProbeTimeout = new QTimer(this);
    mProbeTimeout->setSingleShot(true);
    mProbeTimeout->setTimerType(Qt::PreciseTimer); // a coarse timer may end the probe up to 5% early or late
    connect(mProbeTimeout, &QTimer::timeout, this, &TServerProbe::onConnectionTimeout);

    mProbeInterval = new QTimer(this);
    connect(mProbeInterval, &QTimer::timeout, this, &TServerProbe::checkServerConnection);
    // The first probe goes out after one interval, unless updateReachability reports the network
    // online earlier.
    mProbeInterval->start(mIntervalMs);
}

void TServerProbe::stop()
{
    for (QTimer *timer : {mProbeTimeout, mProbeInterval}) {
        if (timer)
            timer->stop();
    }
    if (mProbeReply) {
        // Disconnected before abort, since abort emits finished and finishedConnectReply would
        // otherwise run for a reply about to be deleted.
        disconnect(mProbeReply, nullptr, this, nullptr);
        mProbeReply->abort();
        delete mProbeReply;
        mProbeReply = nullptr;
    }
    mAccess = nullptr;
}

void TServerProbe::checkServerConnection()
{
    // mProbeRunning, cleared only in finishedConnectReply, keeps probes from overlapping.
    if (mProbeRunning || !mAccess)
        return;
    mProbeRunning = true;
    mProbeBody.clear();
    mProbeOverlong = false;
    // Served before queued downloads should the connections to the host ever all be taken.
    QNetworkRequest probe(mServerUrl(ProbePath));
    probe.setPriority(QNetworkRequest::HighPriority);
    mProbeReply = mAccess->get(probe);
    // Keeps Qt from buffering more of the body than the judge needs.
    mProbeReply->setReadBufferSize(AnswerLimit);
    mProbeTimeout->start(mTimeoutMs);
    connect(mProbeReply, &QNetworkReply::readyRead, this, &TServerProbe::onProbeData);
    connect(mProbeReply, &QNetworkReply::finished, this, &TServerProbe::finishedConnectReply);
}

void TServerProbe::onProbeData()
{
    if (!mProbeReply || sender() != mProbeReply)
        return;
    // The answer is a word: a longer one (a portal's page) is not read on.
    mProbeBody += mProbeReply->read(AnswerLimit + 1 - mProbeBody.size());
    if (mProbeBody.size() > AnswerLimit) {
        mProbeBody.truncate(AnswerLimit);
        mProbeOverlong = true;
        // The abort finishes the reply with an error, which the judge reads as an unknown answer
        // rather than an outage.
        mProbeReply->abort();
    }
}

void TServerProbe::onConnectionTimeout()
{
    // A probe already finished is left alone.
    if (mProbeReply && mProbeReply->isRunning())
        mProbeReply->abort(); // ends it at once with OperationCanceledError
}

void TServerProbe::finishedConnectReply()
{
    QNetworkReply *reply = mProbeReply;
    // A direct call has no sender and is judged on the current probe.
    if (sender() && sender() != reply)
        return; // a reply that is no longer the running probe
    if (reply) {
        TServerStatus status;
        // Collects bytes still unread before the body is judged.
        if (!mProbeOverlong && reply->error() == QNetworkReply::NoError)
            onProbeData();
        if (reply->error() != QNetworkReply::NoError && !mProbeOverlong) {
            mLastUnknownAnswer.reset();
            if (reply->error() == QNetworkReply::OperationCanceledError)
                mLogger->network(QStringLiteral("Server request timed out."));
            else
                mLogger->network(QStringLiteral("Unknown QNetwork error: ") + reply->errorString());
            status = TServerStatus::Offline;
        } else {
            const QString body = QString::fromUtf8(mProbeBody);
            if (body == QLatin1String("NOTBUSY") && !mProbeOverlong) {
                status = TServerStatus::Online;
                mLastUnknownAnswer.reset();
            } else if (body == QLatin1String("BUSY") && !mProbeOverlong) {
                status = TServerStatus::Busy;
                mLastUnknownAnswer.reset();
                mLogger->network(QStringLiteral("Server busy ") + reply->url().toString());
            } else {
                // Any other answer still counts as reachable.
                status = TServerStatus::Online;
                // Told once, not every few seconds for as long as it lasts.
                if (mLastUnknownAnswer != mProbeBody) {
                    mLastUnknownAnswer = mProbeBody;
                    mLogger->network(QStringLiteral("Unknown server response from ") +
                                     reply->url().toString() + QStringLiteral(":") + body.left(LogChars));
                }
            }
        }
        setStatus(status);
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
        mProbeReply = nullptr;
    }
    // Emitted also when no reply is running, then with the unchanged status.
    emit probeEnded(mStatus);
    mProbeTimeout->stop();
    mProbeRunning = false;
}

void TServerProbe::setStatus(TServerStatus status)
{
    if (status == mStatus)
        return;
    mLogger->network(QStringLiteral("New server status: ") + serverStatusName(status));
    mStatus = status;
    emit statusChanged(status);
}

void TServerProbe::updateReachability(QNetworkInformation::Reachability reachability)
{
    // Online probes at once unless one is running; otherwise Offline is set without statusChanged,
    // so setStatus later compares against it.
    if (reachability == QNetworkInformation::Reachability::Online)
        checkServerConnection();
    else
        mStatus = TServerStatus::Offline; // told to the window by the next probe
}
