/*
 * Runs a dbus-daemon of the test's own and a thread where fake services are registered and answer.
 * start() writes a bus configuration, launches the daemon and reads its address. serve(),
 * stopServing() and deleteOnServiceThread() run their work on that thread through mAnchor and wait
 * until it is done.
 */
#include "privatebus.h"

#include <QDBusConnection>
#include <QFile>
#include <QStandardPaths>

namespace TestSupport
{

PrivateBus::PrivateBus()
{
    mAnchor.moveToThread(&mThread);
    mThread.start();
}

PrivateBus::~PrivateBus()
{
    mThread.quit();
    mThread.wait();
    if (mDaemon.state() != QProcess::NotRunning) {
        mDaemon.kill();
        mDaemon.waitForFinished(5000);
    }
}

bool PrivateBus::start(QString *why, const QString &socketPath)
{
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) {
        *why = "no dbus-daemon (scripts/setup.sh installs it)";
        return false;
    }
    QFile config(mDir.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        *why = config.errorString();
        return false;
    }
    // The policy lets any connection send to any name, own any name and eavesdrop. The socket is
    // socketPath, or "bus" in the temporary folder.
    config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:path=" +
                 QFile::encodeName(socketPath.isEmpty() ? mDir.filePath("bus") : socketPath) +
                 "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                 "<allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    mDaemon.setStandardErrorFile(QProcess::nullDevice());
    // --print-address=1 makes the daemon write its address to stdout, and --nofork keeps it as
    // this QProcess's child.
    mDaemon.start(daemon, {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    if (!mDaemon.waitForStarted(5000)) {
        *why = "dbus-daemon did not start";
        return false;
    }
    // Waits up to 50 times 100 ms, 5 seconds in all, for the first full line.
    for (int i = 0; i < 50 && !mDaemon.canReadLine(); ++i)
        mDaemon.waitForReadyRead(100);
    mAddress = QString::fromUtf8(mDaemon.readLine()).trimmed();
    if (!mAddress.startsWith("unix:")) {
        *why = "dbus-daemon gave no address";
        return false;
    }
    return true;
}

bool PrivateBus::serve(const QString &service, const QString &path, QDBusVirtualObject *object)
{
    // registered is written on the service thread. The blocking call returns only after the lambda
    // has run, so reading it afterwards sees the result.
    bool registered = false;
    // Registered from the service thread, where D-Bus gives the object its helpers.
    QMetaObject::invokeMethod(
        &mAnchor,
        [&] {
            // The connection is named after the service, so stopServing finds it again by that
            // name.
            QDBusConnection bus = QDBusConnection::connectToBus(mAddress, service);
            registered = bus.registerVirtualObject(path, object, QDBusConnection::SubPath) &&
                         bus.registerService(service);
        },
        Qt::BlockingQueuedConnection);
    return registered;
}

void PrivateBus::stopServing(const QString &service, const QString &path)
{
    QMetaObject::invokeMethod(
        &mAnchor,
        [&] {
            QDBusConnection bus(service);
            bus.unregisterService(service);
            bus.unregisterObject(path, QDBusConnection::UnregisterTree);
            QDBusConnection::disconnectFromBus(service);
        },
        Qt::BlockingQueuedConnection);
}

void PrivateBus::deleteOnServiceThread(QObject *object)
{
    QMetaObject::invokeMethod(
        &mAnchor, [object] { delete object; }, Qt::BlockingQueuedConnection);
}

} // namespace TestSupport
