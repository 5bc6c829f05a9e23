#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

namespace TestSupport
{

// Takes every Qt warning and critical message, from any thread, while it lives: the test
// compares them (none, or the one it provoked) once the work is done. Debug and info messages
// go on to the test log. One at a time.
class WarningCatcher
{
public:
    WarningCatcher();
    ~WarningCatcher();
    WarningCatcher(const WarningCatcher &) = delete;
    WarningCatcher &operator=(const WarningCatcher &) = delete;

    QStringList messages() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler mPrevious = nullptr;
    mutable QMutex mMutex;
    QStringList mMessages;
};

} // namespace TestSupport
