// The probe and reachability side of TNetworkManager.
#include "network/tnetworkmanager.h"

#include "app/core/tlogger.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace
{
const QString ProbePath = QStringLiteral("/public/server-busy/");
}

// Starts at most one server probe at a time. A call while a probe runs, after shutdown or without
// an access manager does nothing. The probe's data goes to onProbeData, its end goes to
// finishedConnectReply, and the timeout ends it if no answer arrives in time.
void TNetworkManager::checkServerConnection()
{
    if (mProbeRunning || mShutDown || !mNetworkAccess)
        return;
    mProbeRunning = true;
    mProbeBody.clear();
    mProbeOverlong = false;
    mProbeReply = mNetworkAccess->get(QNetworkRequest(serverUrl(ProbePath)));
    // Keeps Qt from buffering more than the answer limit, so a long page is not pulled in while
    // only its first bytes matter.
    mProbeReply->setReadBufferSize(ProbeAnswerLimit);
    mProbeTimeout->start(mConfig.probeTimeoutMs);
    connect(mProbeReply, &QNetworkReply::readyRead, this, &TNetworkManager::onProbeData);
    connect(mProbeReply, &QNetworkReply::finished, this, &TNetworkManager::finishedConnectReply);
}

void TNetworkManager::onProbeData()
{
    // Data from a reply that is no longer the running probe is ignored.
    if (!mProbeReply || sender() != mProbeReply)
        return;
    // The answer is a word: a longer one (a portal's page) is not read on.
    mProbeBody += mProbeReply->read(ProbeAnswerLimit + 1 - mProbeBody.size());
    // Asking for one byte past the limit is what reveals an overlong answer: with a limit of 16, a
    // 17th byte makes the body 17 long, so it is cut back to 16, flagged and aborted.
    if (mProbeBody.size() > ProbeAnswerLimit) {
        mProbeBody.truncate(ProbeAnswerLimit);
        mProbeOverlong = true;
        mProbeReply->abort();
    }
}

void TNetworkManager::onConnectionTimeout()
{
    if (mProbeReply && mProbeReply->isRunning())
        mProbeReply->abort(); // ends it at once with OperationCanceledError
}

void TNetworkManager::finishedConnectReply()
{
    QNetworkReply *reply = mProbeReply;
    // When called directly, sender() is null, so the current probe is still finished.
    if (sender() && sender() != reply)
        return; // a reply that is no longer the running probe
    if (reply) {
        TServerStatus status;
        // Picks up any bytes still buffered when the reply ended normally.
        if (!mProbeOverlong && reply->error() == QNetworkReply::NoError)
            onProbeData();
        // The abort of an overlong answer is not an outage; only other errors mark the server
        // Offline, and a timeout shows as a cancelled request.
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
                // Any other answer, an overlong one included, still counts as Online.
                status = TServerStatus::Online;
                // Told once, not every few seconds for as long as it lasts.
                if (mLastUnknownAnswer != mProbeBody) {
                    mLastUnknownAnswer = mProbeBody;
                    mLogger->network(QStringLiteral("Unknown server response from ") +
                                     reply->url().toString() + QStringLiteral(":") +
                                     body.left(ProbeLogChars));
                }
            }
        }
        setStatus(status);
        // Disconnecting first keeps this reply's later signals from reaching the probe slots.
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
        mProbeReply = nullptr;
    }
    // Sent after every probe, even when unchanged, so an Offline set by updateReachability reaches
    // the window.
    emit serverStatusSignal(mStatus);
    mProbeTimeout->stop();
    mProbeRunning = false;
}

void TNetworkManager::setStatus(TServerStatus status)
{
    if (status == mStatus)
        return;
    mLogger->network(QStringLiteral("New server status: ") + serverStatusName(status));
    mStatus = status;
    // Requests that waited for the server start now rather than at the next idle look.
    if (status == TServerStatus::Online)
        emit wake();
}

void TNetworkManager::updateReachability(QNetworkInformation::Reachability reachability)
{
    if (mShutDown)
        return;
    init();
    // Any other reachability sets Offline directly, without setStatus, so nothing is logged and no
    // wake is emitted.
    if (reachability == QNetworkInformation::Reachability::Online)
        checkServerConnection();
    else
        mStatus = TServerStatus::Offline; // told to the window by the next probe
}
