#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QtDBus/QDBusVirtualObject>

namespace TestSupport
{

// A D-Bus daemon of the test's own, which anyone in this process may use and own names on,
// and a thread where fake services answer (the code under test may block on its calls).
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    // Starts dbus-daemon listening on socketPath (empty: one in a folder of its own); false
    // (with why) when it cannot. A fixed path lets a test name the bus in the environment
    // (DBUS_SYSTEM_BUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS) before Qt first reads it.
    bool start(QString *why, const QString &socketPath = QString());
    QString address() const { return mAddress; }

    // Serves object (and everything below path) under the well-known name service, on a
    // connection of its own made on the service thread. The object must live on that thread:
    // moveToServiceThread() first.
    bool serve(const QString &service, const QString &path, QDBusVirtualObject *object);
    void stopServing(const QString &service, const QString &path);
    void moveToServiceThread(QObject *object) { object->moveToThread(&mThread); }
    // Deletes an object of the service thread there, once it serves no more.
    void deleteOnServiceThread(QObject *object);

private:
    QTemporaryDir mDir;
    QProcess mDaemon;
    QString mAddress;
    QThread mThread;
    QObject mAnchor; // on the service thread
};

} // namespace TestSupport
