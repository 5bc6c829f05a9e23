/*
 * Implements PenDiskService::remount as a chain of blocking D-Bus calls to UDisks2. ResolveDevice
 * maps the device node to an object path; Filesystem.Unmount and then Filesystem.Mount run on that
 * object with empty options. Each call to remount opens a private BusConnection, which is dropped
 * when remount returns. The helpers in the anonymous namespace turn error replies into the Result
 * cases and the error text. A missing service becomes NoService, a refused authorisation stops the
 * mount retries, and a failure after the unmount yields LeftUnmounted with recovery advice.
 */
#include "pendiskservice.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <atomic>

namespace
{

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
const QString kManagerPath = QStringLiteral("/org/freedesktop/UDisks2/Manager");
const QString kManagerInterface = QStringLiteral("org.freedesktop.UDisks2.Manager");
const QString kFilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Unmounting flushes what the volume still holds in memory; mounting reads it anew.
constexpr int kCallTimeoutMs = 60000;

bool serviceMissing(const QDBusMessage &reply)
{
    // These three types mean the bus or the UDisks2 name could not be reached, as opposed to the
    // service answering with an error.
    const QDBusError::ErrorType type = QDBusError(reply).type();
    return type == QDBusError::ServiceUnknown || type == QDBusError::NoServer ||
           type == QDBusError::Disconnected;
}

std::string describe(const QDBusMessage &reply)
{
    // Falls back to the bare error name when the reply carries no message text.
    return (reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()).toStdString();
}

// The system's policy said no (or nobody was there to say yes): asking again cannot help.
bool notAuthorized(const QDBusMessage &reply)
{
    return reply.errorName().startsWith(QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"));
}

std::string refusal(const QDBusMessage &reply)
{
    // Empty otherwise, so it can be appended to any message unconditionally.
    return notAuthorized(reply) ? " (the system did not allow this user to)" : "";
}

// One connection per call, under a name of its own, dropped when the call is done.
class BusConnection
{
public:
    // The counter is incremented first, so the first connection is named mivo-pen-disk-service-1.
    // connectToBus hands back an existing connection when a name is reused, and distinct names
    // keep two calls from sharing or closing each other's connection.
    explicit BusConnection(const std::string &address)
        : mName(QStringLiteral("mivo-pen-disk-service-%1").arg(++sSerial)),
          mConnection(address.empty() ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, mName)
                                      : QDBusConnection::connectToBus(QString::fromStdString(address), mName))
    {
    }
    // Runs on every return path of remount, since the connection lives on its stack.
    ~BusConnection() { QDBusConnection::disconnectFromBus(mName); }

    QDBusConnection &operator*() { return mConnection; }
    QDBusConnection *operator->() { return &mConnection; }

private:
    // Atomic, so constructions on different threads still draw distinct numbers.
    static inline std::atomic<int> sSerial = 0;
    QString mName;
    QDBusConnection mConnection;
};

} // namespace

PenDiskService::PenDiskService(std::string busAddress, std::function<void(unsigned)> pause)
    : mBusAddress(std::move(busAddress)), mPause(std::move(pause))
{
}

PenDiskService::Result PenDiskService::remount(const std::string &blockNode, std::string &error)
{
    BusConnection bus(mBusAddress);
    if (!bus->isConnected()) {
        error = "no D-Bus system bus (" + bus->lastError().message().toStdString() + ")";
        return Result::NoService;
    }
    const QString node = QString::fromStdString(blockNode);

    QDBusMessage resolve = QDBusMessage::createMethodCall(kService, kManagerPath, kManagerInterface,
                                                          QStringLiteral("ResolveDevice"));
    // ResolveDevice takes a device specification and options, both a{sv}; the specification names
    // the node by its path.
    resolve << QVariantMap{{QStringLiteral("path"), node}} << QVariantMap();
    const QDBusMessage found = bus->call(resolve, QDBus::Block, kCallTimeoutMs);
    if (found.type() == QDBusMessage::ErrorMessage) {
        error = "UDisks2 cannot look up " + blockNode + ": " + describe(found);
        return serviceMissing(found) ? Result::NoService : Result::Failed;
    }
    // An empty reply gives an empty list, and qdbus_cast unpacks the array of object paths from
    // its QDBusArgument.
    const QList<QDBusObjectPath> objects =
        found.arguments().isEmpty() ? QList<QDBusObjectPath>()
                                    : qdbus_cast<QList<QDBusObjectPath>>(found.arguments().constFirst());
    if (objects.isEmpty()) {
        error = "UDisks2 does not know " + blockNode;
        return Result::Failed;
    }
    // Only the first resolved object is used.
    const QString object = objects.constFirst().path();

    const auto filesystemCall = [&](const QString &member) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, object, kFilesystemInterface, member);
        call << QVariantMap(); // options: a{sv}
        return bus->call(call, QDBus::Block, kCallTimeoutMs);
    };
    const QDBusMessage unmounted = filesystemCall(QStringLiteral("Unmount"));
    // The unmount did not happen, so the volume is still mounted and Failed is the right case.
    if (unmounted.type() == QDBusMessage::ErrorMessage) {
        error = "UDisks2 cannot unmount " + blockNode + ": " + describe(unmounted) + refusal(unmounted);
        return Result::Failed;
    }
    QDBusMessage mounted;
    // Attempts 1 to 3 pause before the second and third, 2 seconds of pausing at most; without
    // mPause the retries follow at once.
    for (int attempt = 1; attempt <= MountAttempts; ++attempt) {
        if (attempt > 1 && mPause)
            mPause(MountPauseMs);
        mounted = filesystemCall(QStringLiteral("Mount"));
        if (mounted.type() != QDBusMessage::ErrorMessage)
            return Result::Remounted;
        if (notAuthorized(mounted))
            break;
    }
    // The pen is there but none of its files can be reached: the owner has to know, and how to
    // get it back, in words a file manager's user knows.
    error = "the pen is now unmounted: its volume " + blockNode +
            " was unmounted to be read afresh and could not be mounted again (UDisks2: " + describe(mounted) +
            refusal(mounted) +
            "). To get it back, unplug the pen and plug it in again, or mount it in the file manager or "
            "with \"udisksctl mount -b " +
            blockNode + "\".";
    // mounted still holds the last error reply, which is why its text appears in error.
    return Result::LeftUnmounted;
}
