#pragma once

#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <functional>

namespace TestSupport
{

// UDisks2 as far as the program and the pen libraries use it: the manager's
// ResolveDevice(a{sv} devspec, a{sv} options), a block device's Filesystem Unmount(a{sv}) and
// Mount(a{sv}), its Block "Drive" property (org.freedesktop.DBus.Properties.Get(ss)), and a
// drive's PowerOff(a{sv}). A call of another signature is refused as the real service refuses
// it. Every call is recorded twice: briefly ("Member path-or-device option-count") and in full
// ("interface.Member path signature"). Serve it with PrivateBus, which also keeps it on a
// thread of its own (the pen libraries' calls block).
class FakeUDisks2 : public QDBusVirtualObject
{
public:
    static inline const QString BlockDevices = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
    static inline const QString Drives = QStringLiteral("/org/freedesktop/UDisks2/drives/");
    static inline const QString NotAuthorized =
        QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain");

    // Set before serving.
    QString unmountError;    // the error name Unmount answers with; empty: it unmounts
    QStringList mountErrors; // the error names the Mounts answer with in turn; then they mount
    QString powerOffError;   // the error name PowerOff answers with; empty: it powers off
    bool knowsDevices = true;
    QString driveName = QStringLiteral("Mivo_Pen_0A1B2C"); // the Drive property's last part
    std::function<void()> onUnmount; // what a successful Unmount does (on the service thread)

    QStringList calls() const;
    QStringList fullCalls() const;

    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString takeMountError();
    void record(const QString &call, const QDBusMessage &message);

    mutable QMutex mMutex;
    QStringList mCalls;
    QStringList mFullCalls;
};

} // namespace TestSupport
