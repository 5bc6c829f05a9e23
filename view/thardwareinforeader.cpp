#include "view/thardwareinforeader.h"

#include "ground/thardwarefacts.h"

#include <QThread>
#include <QtConcurrent>

THardwareInfoReader::THardwareInfoReader(THardwareFacts &hardware, QObject *parent)
    : QObject(parent), mHardware(hardware)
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
        mHardware.abortHardwareInfo();
        QThread::msleep(10);
    }
}

void THardwareInfoReader::read()
{
    if (mWatcher.isRunning()) {
        mReadAgain = true;
        return;
    }
    // The ground outlives the reader, which waits for this read to end when destroyed.
    mWatcher.setFuture(QtConcurrent::run([cancelled = mCancelled, hardware = &mHardware] {
        const QString firmware = hardware->firmwareVersion();
        if (cancelled->load())
            return qMakePair(firmware, QString());
        return qMakePair(firmware, hardware->serialNumber());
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
