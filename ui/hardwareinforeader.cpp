#include "ui/hardwareinforeader.h"

#include "app/core/tcore.h"

#include <QThread>
#include <QtConcurrent>

HardwareInfoReader::HardwareInfoReader(QObject *parent) : QObject(parent)
{
    connect(&mWatcher, &QFutureWatcherBase::finished, this, &HardwareInfoReader::finished);
}

// Closing the window must not wait for the outside program (up to half a minute): it is ended,
// and the pool thread returns at once.
HardwareInfoReader::~HardwareInfoReader()
{
    mCancelled->store(true);
    // Repeated: the abort may come between the two values, just before the second read starts.
    while (mWatcher.isRunning()) {
        TCore::instance()->abortHardwareInfo();
        QThread::msleep(10);
    }
}

void HardwareInfoReader::read()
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

void HardwareInfoReader::finished()
{
    const QPair<QString, QString> values = mWatcher.result();
    emit hardwareInfoRead(values.first, values.second);
    if (mReadAgain) {
        mReadAgain = false;
        read();
    }
}
