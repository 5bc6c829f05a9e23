/*
 * Answers the UDisks2 calls that the code under test makes. handleMessage checks each message's
 * signature, sorts it by interface, member and path, records it and replies on the given
 * connection. The replies follow the public fields set before serving, and mountErrors is used up
 * one entry per Mount. Records are kept under a mutex, since handleMessage runs on the service
 * thread while the test reads them from its own.
 */
#include "fakeudisks2.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFileInfo>
#include <QVariantMap>

namespace TestSupport
{

QStringList FakeUDisks2::calls() const
{
    QMutexLocker lock(&mMutex);
    return mCalls;
}

QStringList FakeUDisks2::fullCalls() const
{
    QMutexLocker lock(&mMutex);
    return mFullCalls;
}

// Takes the next queued Mount error. An empty result means this Mount succeeds, so with two queued
// errors the first two Mounts fail and later ones mount.
QString FakeUDisks2::takeMountError()
{
    QMutexLocker lock(&mMutex);
    return mountErrors.isEmpty() ? QString() : mountErrors.takeFirst();
}

void FakeUDisks2::record(const QString &call, const QDBusMessage &message)
{
    QMutexLocker lock(&mMutex);
    mCalls << call;
    mFullCalls << message.interface() + "." + message.member() + " " + message.path() + " " +
                      message.signature();
}

bool FakeUDisks2::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString member = message.member();
    const QString interface = message.interface();
    const bool properties = interface == "org.freedesktop.DBus.Properties";
    // ResolveDevice takes two dicts and Properties.Get takes two strings. Every other member takes
    // one options dict, and that is the signature a message must have.
    const QString expected = member == "ResolveDevice" ? "a{sv}a{sv}" : properties ? "ss" : "a{sv}";
    // Options are the last argument. Properties calls have none, so their count is 0.
    const QVariantMap options = message.arguments().isEmpty() || properties
                                    ? QVariantMap()
                                    : qdbus_cast<QVariantMap>(message.arguments().constLast());
    QDBusMessage reply;
    // This check comes before any member is matched, so a wrong signature is recorded and refused
    // with InvalidArgs on any interface, even one the fake would otherwise decline.
    if (message.signature() != expected) {
        record(member + " " + message.path() + " refused: " + message.signature(), message);
        reply = message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                         "Type of message, '(" + message.signature() +
                                             ")', does not match expected type '(" + expected + ")'");
    } else if (interface == "org.freedesktop.UDisks2.Manager" && member == "ResolveDevice") {
        // The device path comes from the first dict's "path" entry, and the object found is named
        // after its file name. So "/dev/sdb1" resolves to block_devices/sdb1; with knowsDevices
        // false the list is empty.
        const QString path =
            qdbus_cast<QVariantMap>(message.arguments().constFirst()).value("path").toString();
        record(member + " " + path + " " + QString::number(options.size()), message);
        QList<QDBusObjectPath> found;
        if (knowsDevices)
            found << QDBusObjectPath(BlockDevices + QFileInfo(path).fileName());
        reply = message.createReply(QVariant::fromValue(found));
    } else if (properties && member == "Get" && message.path().startsWith(BlockDevices)) {
        const QString asked =
            message.arguments().value(0).toString() + "." + message.arguments().value(1).toString();
        record(member + " " + message.path() + " " + asked, message);
        if (asked != "org.freedesktop.UDisks2.Block.Drive")
            reply =
                message.createErrorReply("org.freedesktop.DBus.Error.UnknownProperty", "No such property");
        else
            reply = message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusObjectPath(Drives + driveName)))));
    } else if (interface == "org.freedesktop.UDisks2.Filesystem" &&
               (member == "Unmount" || member == "Mount") && message.path().startsWith(BlockDevices)) {
        record(member + " " + message.path() + " " + QString::number(options.size()), message);
        // Unmount fails every time while unmountError is set, and Mount fails once per queued
        // entry. The error text depends only on whether the error is NotAuthorized and on the
        // member.
        const QString error = member == "Unmount" ? unmountError : takeMountError();
        if (!error.isEmpty()) {
            reply =
                message.createErrorReply(error, error == NotAuthorized ? "Not authorized to perform operation"
                                                : member == "Unmount"  ? "Error unmounting: target is busy"
                                                                       : "Error mounting: device not ready");
        } else {
            // onUnmount runs on the thread calling handleMessage, before the reply is sent, so its
            // effects are in place when the caller's blocking call returns.
            if (member == "Unmount" && onUnmount)
                onUnmount();
            reply = member == "Mount" ? message.createReply(QStringLiteral("/media/user/MIVO"))
                                      : message.createReply();
        }
    } else if (interface == "org.freedesktop.UDisks2.Drive" && member == "PowerOff" &&
               message.path().startsWith(Drives)) {
        record(member + " " + message.path() + " " + QString::number(options.size()), message);
        reply = powerOffError.isEmpty() ? message.createReply()
                                        : message.createErrorReply(powerOffError, "Error powering off drive");
    } else {
        // Returning false leaves the message unhandled by this object.
        return false;
    }
    connection.send(reply);
    return true;
}

} // namespace TestSupport
