#pragma once

#include <QObject>
#include <QString>

// Shows a message through the desktop's notification service (org.freedesktop.Notifications
// on the session bus), without waiting for it: a desktop without one simply shows nothing.
// GUI thread.
class TDesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit TDesktopNotifier(QObject *parent = nullptr);

    void notify(const QString &summary, const QString &body);

signals:
    // The service's answer: the notification's id, or 0 and the error's text (tests, log).
    void answered(uint id, QString error);
};
