// The server status: its names, and the probe and reachability side of TNetworkManager.
#include "tserverstatus.h"

#include "tlogger.h"
#include "tnetworkmanager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace
{
// Probes the book server over HTTP and turns its answer into a status. checkServerConnection sends
// one GET and arms the time-out timer; when the timer fires, the reply is aborted, and its
// finished signal reaches finishedConnectReply like any other end. That slot maps the result to a
// status, passes it through setStatus, reports the current status and frees the probe for the next
// call. mProbeRunning, mProbeReply and mProbeTimeout carry the probe between these steps, so only
// one probe is in flight at a time.
const QString ProbePath = QStringLiteral("/public/server-busy/");
}

const QHash<TServerStatus, QString> &serverStatusNames()
{
    // Built on the first call only; a status missing from this table gets an empty name.
    static const QHash<TServerStatus, QString> names = {
        {TServerStatus::Offline, QStringLiteral("Offline")},
        {TServerStatus::Online, QStringLiteral("Online")},
        {TServerStatus::Busy, QStringLiteral("Busy")},
    };
    return names;
}

QString serverStatusName(TServerStatus status)
{
    return serverStatusNames().value(status);
}

void TNetworkManager::checkServerConnection()
{
    if (mProbeRunning || mShutDown || !mNetworkAccess)
        return;
    mProbeRunning = true;
    mProbeReply = mNetworkAccess->get(QNetworkRequest(serverUrl(ProbePath)));
    mProbeTimeout->start(mConfig.probeTimeoutMs);
    connect(mProbeReply, &QNetworkReply::finished, this, &TNetworkManager::finishedConnectReply);
}

void TNetworkManager::onConnectionTimeout()
{
    if (mProbeReply && mProbeReply->isRunning())
        mProbeReply->abort(); // ends it at once with OperationCanceledError
}

void TNetworkManager::finishedConnectReply()
{
    QNetworkReply *reply = mProbeReply;
    // A direct call has no sender; it still emits the status and resets the probe state.
    if (sender() && sender() != reply)
        return; // a reply that is no longer the running probe
    if (reply) {
        TServerStatus status;
        if (reply->error() != QNetworkReply::NoError) {
            // An abort by onConnectionTimeout arrives here as OperationCanceledError, so it is
            // logged as a time-out.
            if (reply->error() == QNetworkReply::OperationCanceledError)
                mLogger->network(QStringLiteral("Server request timed out."));
            else
                mLogger->network(QStringLiteral("Unknown QNetwork error: ") + reply->errorString());
            status = TServerStatus::Offline;
        } else {
            const QString body = QString::fromUtf8(reply->readAll());
            if (body == QLatin1String("NOTBUSY")) {
                status = TServerStatus::Online;
            } else if (body == QLatin1String("BUSY")) {
                status = TServerStatus::Busy;
                mLogger->network(QStringLiteral("Server busy ") + reply->url().toString());
            } else {
                status = TServerStatus::Online;
                mLogger->network(QStringLiteral("Unknown server response from ") + reply->url().toString() +
                                 QStringLiteral(":") + body);
            }
        }
        setStatus(status);
        disconnect(reply, nullptr, this, nullptr);
        reply->deleteLater();
        mProbeReply = nullptr;
    }
    // Emitted after every probe, whether or not setStatus changed anything.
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
    // Offline is set without setStatus, so nothing is logged and wake() is not emitted.
    if (reachability == QNetworkInformation::Reachability::Online)
        checkServerConnection();
    else
        mStatus = TServerStatus::Offline; // told to the window by the next probe
}
