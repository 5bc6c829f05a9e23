#include "hardwareinforeader.h"

#include "tcore.h"

#include <QtConcurrent>

HardwareInfoReader::HardwareInfoReader(QObject *parent) : QObject(parent)
{
    connect(&mWatcher, &QFutureWatcherBase::finished, this, &HardwareInfoReader::finished);
}

// The pool thread may still run; the application waits for the global pool when it ends.
HardwareInfoReader::~HardwareInfoReader() = default;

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
