#include "hardwareinforeader.h"

#include "tcore.h"

#include <QtConcurrent>

HardwareInfoReader::HardwareInfoReader(QObject *parent) : QObject(parent)
{
    connect(&mWatcher, &QFutureWatcherBase::finished, this, &HardwareInfoReader::finished);
}

// Closing the window must not wait for the outside program (up to half a minute): it is ended,
// and the pool thread returns at once.
HardwareInfoReader::~HardwareInfoReader()
{
    if (!mWatcher.isRunning())
        return;
    TCore::instance()->abortHardwareInfo();
    mWatcher.waitForFinished();
}

void HardwareInfoReader::read()
{
    if (mWatcher.isRunning()) {
        mReadAgain = true;
        return;
    }
    mWatcher.setFuture(QtConcurrent::run([] {
        TCore *core = TCore::instance();
        const QString firmware = core->firmwareVersion();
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
