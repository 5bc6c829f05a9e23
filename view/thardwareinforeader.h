#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPair>
#include <QString>
#include <atomic>
#include <memory>

// Reads the pen's firmware version and serial number off the GUI thread: finding them may start
// the outside hardware-info program, which can take up to 33 s. Lives on the GUI thread and
// reports there; a read asked for while one runs is done once that one ends. Destroying it
// (closing the window) ends a running program rather than waiting for it.
class THardwareFacts;

class THardwareInfoReader : public QObject
{
    Q_OBJECT
public:
    explicit THardwareInfoReader(THardwareFacts &hardware, QObject *parent = nullptr);
    ~THardwareInfoReader() override;

    void read();
    bool isReading() const { return mWatcher.isRunning(); }

signals:
    void hardwareInfoRead(QString firmwareVersion, QString serialNumber);

private:
    THardwareFacts &mHardware;
    void finished();

    QFutureWatcher<QPair<QString, QString>> mWatcher;
    bool mReadAgain = false;
    // Set when the reader goes: a read under way starts no further program.
    std::shared_ptr<std::atomic<bool>> mCancelled = std::make_shared<std::atomic<bool>>(false);
};
