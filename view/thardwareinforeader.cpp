#include "view/thardwareinforeader.h"

#include "ground/tcore.h"

#include <QThread>
#include <QtConcurrent>

THardwareInfoReader::THardwareInfoReader(QObject *parent) : QObject(parent)
{
    connect(&mWatcher, &QFutureWatcherBase::finished, this, &THardwareInfoReader::finished);
}

// Closing the window must not wait for the outside program (up to half a minute): it is ended,
// and the pool thread returns at once.
THardwareInfoReader::~THardwareInfoReader()
{
    mCancelled->store(true);
    // Repeated: the abort may come between the two values, just before the second read starts.
    while (mWatcher.isRunning()) {
        TCore::instance()->abortHardwareInfo();
        QThread::msleep(10);
    }
}

void THardwareInfoReader::read()
{
    if (mWatcher.isRunning()) {
        mReadAgain = true;
        return;
    }
    mWatcher.setFuture(QtConcurrent::run([cancelled = mCancelled] {
        TCore *core = TCore::instance();
        const QString firmware = core->firmwareVersion();
        if (cancelled->load())
            return qMakePair(firmware, QString());
        return qMakePair(firmware, core->serialNumber());
    }));
}

void THardwareInfoReader::finished()
{
    const QPair<QString, QString> values = mWatcher.result();
    emit hardwareInfoRead(values.first, values.second);
    if (mReadAgain) {
        mReadAgain = false;
        read();
    }
}
