/*
 * Gets hardware facts by running the MivoHWA helper from the application folder and parsing its
 * "Key: value" lines. The firmware version and serial number are then cached in TCore for the rest
 * of the run. cachedHardwareValue prefers a non-default value from settings and runs the helper
 * only otherwise, outside mMutex. serialNumberValue and cdfsVersion turn stored text into a number
 * or a dotted version.
 */
#include "tcore.h"
#include "tcore_p.h"

#include "tlogger.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

using namespace TCorePrivate;

// ---- hardware facts ---------------------------------------------------------------------

std::optional<QHash<QString, QString>> TCore::readHardwareInfo()
{
    TLogger *log = TLogger::instance();
    const QString program = QDir(appDirPath()).filePath(HardwareInfoProgram);
    const QFileInfo info(program);
    if (!info.exists() || !info.isFile()) {
        log->core(QStringLiteral("MivoHWA not found: ") + program);
        return std::nullopt;
    }
    log->core(QStringLiteral("Starting MivoHWA to get hw info"));
    QProcess process;
    process.setProgram(program);
    process.start(QIODevice::ReadWrite);
    // Allows up to 30 seconds to start and 3 seconds to finish; a helper that hangs is killed.
    if (!process.waitForStarted(30000)) {
        log->core(QStringLiteral("Failed to start MivoHWA: ") + process.errorString());
        return std::nullopt;
    }
    if (!process.waitForFinished(3000)) {
        log->core(QStringLiteral("MivoHWA failed to finish in time"));
        // Stop it here rather than leave it to the destructor, which warns about it.
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // At most 65536 bytes of output are parsed.
    const QHash<QString, QString> result = parseHardwareInfo(process.read(65536));
    log->core(QStringLiteral("MivoHWA returned hw info"));
    return result;
}

QHash<QString, QString> TCore::parseHardwareInfo(const QByteArray &output)
{
    // The match is not anchored: "x y: z" yields key y. Later duplicates replace earlier ones.
    static const QRegularExpression lineRe(QStringLiteral("(\\w+):\\s*(.+)"));
    QHash<QString, QString> result;
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = lineRe.match(line.trimmed());
        if (m.hasMatch())
            result.insert(m.captured(1), m.captured(2));
    }
    return result;
}

QString TCore::cachedHardwareValue(QString &cache, TSettingKey key, const QString &hwKey)
{
    QString value;
    {
        QMutexLocker lock(&mMutex);
        if (!cache.isEmpty() || !mSettings)
            return cache;
        value = getSetting(key);
    }
    const QString def = settingDefault(key);
    // Only an empty or default value runs the helper. Its answer goes into the cache, not into the
    // settings.
    if (value.isEmpty() || value == def) {
        // MivoHWA may take seconds: run it without holding the lock.
        const auto hw = readHardwareInfo();
        value = (hw && !hw->value(hwKey).isEmpty()) ? hw->value(hwKey) : def;
    }
    QMutexLocker lock(&mMutex);
    if (cache.isEmpty())
        cache = value;
    return cache;
}

QString TCore::firmwareVersion()
{
    return cachedHardwareValue(mFirmwareVersion, TSettingKey::FW, QStringLiteral("FWVersion"));
}

QString TCore::serialNumber()
{
    return cachedHardwareValue(mSerialNumber, TSettingKey::Serial, QStringLiteral("SN"));
}

qint64 TCore::serialNumberValue()
{
    bool ok = false;
    // Example: "01:23:45:67:89:AB" gives 0x0123456789AB; text that does not parse gives 0.
    const qint64 value = serialNumber().remove(QLatin1Char(':')).toLongLong(&ok, 16);
    return ok ? value : 0;
}

QString TCore::cdfsVersion()
{
    const QString text = getSetting(TSettingKey::CDFSVersion);
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch())
        return text;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok)
        return text;
    // Example: "305" gives "3.5" and "1210" gives "12.10".
    return QStringLiteral("%1.%2").arg(n / 100).arg(n % 100);
}

QString TCore::appVersion()
{
    return QStringLiteral("3.0.0");
}
