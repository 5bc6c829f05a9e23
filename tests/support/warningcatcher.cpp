/*
 * Installs a process-wide Qt message handler that stores the text of each non-debug, non-info
 * message in the live catcher under a mutex. Debug and info messages go on to the handler that was
 * installed before.
 */
#include "warningcatcher.h"

#include <atomic>

namespace TestSupport
{

namespace
{

std::atomic<WarningCatcher *> current{nullptr};

} // namespace

WarningCatcher::WarningCatcher()
{
    // Set before the handler is installed, so the first message routed to handle already finds
    // this catcher.
    current = this;
    mPrevious = qInstallMessageHandler(&WarningCatcher::handle);
}

WarningCatcher::~WarningCatcher()
{
    qInstallMessageHandler(mPrevious);
    current = nullptr;
}

QStringList WarningCatcher::messages() const
{
    QMutexLocker lock(&mMutex);
    return mMessages;
}

void WarningCatcher::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    WarningCatcher *self = current;
    // With no catcher alive, the message is dropped.
    if (!self)
        return;
    if (type == QtDebugMsg || type == QtInfoMsg) {
        if (self->mPrevious)
            self->mPrevious(type, context, message);
        return;
    }
    QMutexLocker lock(&self->mMutex);
    self->mMessages << message;
}

} // namespace TestSupport
