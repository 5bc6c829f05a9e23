/*
 * Ejects a device as a chain of asynchronous UDisks2 calls on the system bus. ResolveDevice maps
 * the device node to a block object, a Properties.Get reads that block's Drive, Filesystem.Unmount
 * releases the volume and Drive.PowerOff stops the drive. Each step hands its successor to call(),
 * which routes an error reply to fail() and any other reply to that successor, while mStage names
 * the step under way. Every accepted eject ends in done(), which clears mBusy and emits finished()
 * once.
 */
#include "ui/tpenejector.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace
{

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString ManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString ManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Unmounting writes back what the volume still holds in memory; the policy may ask the user.
constexpr int CallTimeoutMs = 120000;

} // namespace

TPenEjector::TPenEjector(QObject *parent) : QObject(parent) {}

void TPenEjector::eject(const QString &deviceNode)
{
    // A second eject while one runs is dropped without any finished signal of its own; the first
    // one's answer still comes.
    if (mBusy)
        return;
    mBusy = true;
    mDevice = deviceNode;
    // Leftovers of an earlier eject are cleared, so a drive path from that eject is never powered
    // off by this one.
    mBlock.clear();
    mDrive.clear();
    mStage = QStringLiteral("ResolveDevice");
    // Without a system bus the answer comes at once, emitted synchronously from inside eject().
    if (!QDBusConnection::systemBus().isConnected()) {
        done(false, tr("&The system's disk service is not available."),
             QStringLiteral("no system bus: ") + QDBusConnection::systemBus().lastError().message());
        return;
    }
    QDBusMessage resolve = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                          QStringLiteral("ResolveDevice"));
    // ResolveDevice takes a device spec (here only its path) and an options map, both a{sv}.
    resolve << QVariantMap{{QStringLiteral("path"), deviceNode}} << QVariantMap();
    call(resolve, &TPenEjector::resolved);
}

void TPenEjector::call(const QDBusMessage &message, void (TPenEjector::*next)(const QDBusMessage &))
{
    // The watcher is a child of the ejector and deletes itself after its reply arrives.
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(message, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, next](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // Timeouts and service errors both arrive as error replies, so each call ends in either
        // fail() or the next step.
        if (reply.type() == QDBusMessage::ErrorMessage)
            fail(reply);
        else
            (this->*next)(reply);
    });
}

void TPenEjector::resolved(const QDBusMessage &reply)
{
    const QList<QDBusObjectPath> objects =
        reply.arguments().isEmpty() ? QList<QDBusObjectPath>()
                                    : qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().constFirst());
    // An empty or missing object list means UDisks2 has no block for this node, and nothing has
    // been unmounted yet.
    if (objects.isEmpty()) {
        done(false, tr("&The system's disk service does not know the pen's drive."),
             QStringLiteral("UDisks2 does not know ") + mDevice);
        return;
    }
    // Only the first matching block is used.
    mBlock = objects.constFirst().path();
    QDBusMessage get = QDBusMessage::createMethodCall(
        Service, mBlock, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get(interface, name) answers with a variant that holds the Drive object path.
    get << BlockInterface << QStringLiteral("Drive");
    mStage = QStringLiteral("Get Drive");
    call(get, &TPenEjector::driveRead);
}

void TPenEjector::driveRead(const QDBusMessage &reply)
{
    // The drive behind the volume: powered off once the volume is unmounted. "/" when none.
    if (!reply.arguments().isEmpty()) {
        // Without a usable reply mDrive stays empty, and unmounted() then finishes right after the
        // unmount.
        const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
        mDrive = value.value<QDBusObjectPath>().path();
    }
    QDBusMessage unmount =
        QDBusMessage::createMethodCall(Service, mBlock, FilesystemInterface, QStringLiteral("Unmount"));
    unmount << QVariantMap(); // options: a{sv}
    mStage = QStringLiteral("Unmount");
    call(unmount, &TPenEjector::unmounted);
}

void TPenEjector::unmounted(const QDBusMessage &)
{
    // An empty path or "/" means there is no drive object, so the eject counts as done once the
    // volume is unmounted.
    if (mDrive.isEmpty() || mDrive == QLatin1String("/")) {
        done(true, QString(), QStringLiteral("unmounted; no drive to power off"));
        return;
    }
    QDBusMessage powerOff =
        QDBusMessage::createMethodCall(Service, mDrive, DriveInterface, QStringLiteral("PowerOff"));
    powerOff << QVariantMap();
    mStage = QStringLiteral("PowerOff");
    call(powerOff, &TPenEjector::poweredOff);
}

void TPenEjector::poweredOff(const QDBusMessage &)
{
    done(true, QString(), QStringLiteral("unmounted and powered off"));
}

void TPenEjector::fail(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    const QString detail =
        mStage + QStringLiteral(": ") + (reply.errorMessage().isEmpty() ? name : reply.errorMessage());
    // Unmounted already: nothing is written any more and the pen may be pulled, even if the
    // drive stays powered.
    if (mStage == QLatin1String("PowerOff")) {
        done(true, QString(), QStringLiteral("unmounted; ") + detail);
        return;
    }
    // Failures before PowerOff land here and report not ejected; the reason is matched first on
    // the error type, then on UDisks2's error name.
    const QDBusError::ErrorType type = QDBusError(reply).type();
    QString reason;
    if (type == QDBusError::ServiceUnknown || type == QDBusError::NoServer ||
        type == QDBusError::Disconnected)
        reason = tr("&The system's disk service is not available.");
    else if (name.startsWith(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized")))
        reason = tr("&The system did not allow this user to eject the pen.");
    else if (name == QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"))
        reason = tr("&Another program is still using the pen.");
    else
        reason = tr("&The system's disk service answered: %1")
                     .arg(reply.errorMessage().isEmpty() ? name : reply.errorMessage());
    done(false, reason, detail);
}

void TPenEjector::done(bool ejected, const QString &reason, const QString &detail)
{
    // mBusy is cleared before the signal, so a slot may start a new eject at once.
    mBusy = false;
    emit finished(ejected, reason, detail);
}
