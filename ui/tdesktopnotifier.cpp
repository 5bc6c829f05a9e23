/*
 * Sends each message as one asynchronous Notify call on the session bus and reports the service's
 * answer, or the failure, through answered.
 */
#include "ui/tdesktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

TDesktopNotifier::TDesktopNotifier(QObject *parent) : QObject(parent) {}

void TDesktopNotifier::notify(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nothing to ask: the failure is reported at once, as id 0 with
    // the bus's last error, before notify returns.
    if (!bus.isConnected()) {
        emit answered(0, bus.lastError().message());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default).
    call << QStringLiteral("Mivo") << uint(0) << QStringLiteral("mivo") << summary << body << QStringList()
         << QVariantMap() << int(-1);
    // asyncCall returns at once; the watcher, parented to the notifier, holds the pending reply
    // until the service answers.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // deleteLater rather than delete, because the watcher is still emitting finished while
        // this lambda runs.
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        // An error reply is reported the same way as a missing bus: id 0 and the error's text.
        if (reply.isError())
            emit answered(0, reply.error().message());
        else
            emit answered(reply.value(), QString());
    });
}
