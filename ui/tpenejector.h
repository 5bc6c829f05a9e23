#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

// Ejects the pen through the desktop's disk service, UDisks2 on the system bus, as an ordinary
// user does in a file manager: finds the block object of the pen's volume, reads the drive it
// belongs to, unmounts the volume (Filesystem.Unmount) and powers the drive off
// (Drive.PowerOff), every call with empty options. The calls are asynchronous: the window
// keeps painting while the service asks the system's policy. The answer comes as finished():
// ejected, or the reason in words an owner understands (the volume is then left mounted).
// GUI thread.
class TPenEjector : public QObject
{
    Q_OBJECT
public:
    explicit TPenEjector(QObject *parent = nullptr);

    bool busy() const { return mBusy; }
    // deviceNode: the pen volume's device, such as /dev/sdc1.
    void eject(const QString &deviceNode);

signals:
    // reason is translated and empty when ejected; detail is the service's own text (for the log).
    void finished(bool ejected, QString reason, QString detail);

private:
    void call(const QDBusMessage &message, void (TPenEjector::*next)(const QDBusMessage &));
    void resolved(const QDBusMessage &reply);
    void driveRead(const QDBusMessage &reply);
    void unmounted(const QDBusMessage &reply);
    void poweredOff(const QDBusMessage &reply);
    void fail(const QDBusMessage &reply);
    void done(bool ejected, const QString &reason, const QString &detail);

    bool mBusy = false;
    QString mDevice;
    QString mBlock;
    QString mDrive;
    QString mStage; // the call under way, for the log
};
