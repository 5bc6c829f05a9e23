#pragma once

#include "ground/tpensettings.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <atomic>
#include <optional>

class TRunFolders;

// The pen's hardware facts: firmware version, serial number and the pen software's version.
// The settings hold them once known; else the helper program MivoHWA (beside the program) is
// asked, which may take seconds, so the GUI thread never calls the reading members. Any thread;
// the lock guards only the two cached values, never the helper's run.
class THardwareFacts
{
public:
    THardwareFacts(TPenSettings &settings, TRunFolders &folders);

    // MivoHWA's answer as key/value pairs; none when it is missing, fails or was aborted.
    std::optional<QHash<QString, QString>> readHardwareInfo();
    // Ends a hardware-info program that is running now (at exit): its read gives up at once
    // and caches nothing. Reads started later run as usual.
    void abortHardwareInfo();
    // MivoHWA's standard output as key/value pairs: per line the first word directly followed
    // by a colon, and the rest after blanks; lines without one are skipped, a later key wins.
    static QHash<QString, QString> parseHardwareInfo(const QByteArray &output);
    QString firmwareVersion();
    QString serialNumber();
    // The serial number as the number the server's paths carry; 0 when unknown.
    qint64 serialNumberValue();
    // The pen software's version as shown ("1.02" for a stored "102").
    QString cdfsVersion();

private:
    QString cachedValue(QString &cache, int &cacheGeneration, TSettingKey key, const QString &hwKey);

    TPenSettings &mSettings;
    TRunFolders &mFolders;
    // Raised by abortHardwareInfo; a read started under an older value is abandoned.
    std::atomic<int> mAbortGeneration{0};
    QMutex mMutex;
    QString mFirmwareVersion;
    QString mSerialNumber;
    // The settings store's generation the cached values belong to.
    int mFirmwareStore = -1;
    int mSerialStore = -1;
};
