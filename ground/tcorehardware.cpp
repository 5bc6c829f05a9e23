#include "ground/tcore.h"
#include "ground/tcore_p.h"

#include "ground/tlogger.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace TCorePrivate;

namespace
{

enum class WaitResult { Done, Failed, Aborted };

// Waits for the program to start (or to finish) in short steps, so that an abort is seen
// within a step rather than after the whole time-out.
WaitResult waitInSteps(QProcess &process, bool forStart, int timeoutMs, const std::atomic<int> &generation,
                       int startGeneration)
{
    constexpr int StepMs = 50;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A worker thread asked to end (the program closing) waits no longer either.
        if (generation.load() != startGeneration || QThread::currentThread()->isInterruptionRequested())
            return WaitResult::Aborted;
        if (forStart ? process.waitForStarted(StepMs) : process.waitForFinished(StepMs))
            return WaitResult::Done;
        if ((forStart && process.state() == QProcess::NotRunning) || clock.elapsed() >= timeoutMs)
            return WaitResult::Failed;
        if (!forStart && process.state() == QProcess::NotRunning)
            return WaitResult::Done;
    }
}

} // namespace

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
    const int generation = mHardwareGeneration.load();
    QProcess process;
    process.setProgram(program);
    process.start(QIODevice::ReadWrite);
    WaitResult waited = waitInSteps(process, true, 30000, mHardwareGeneration, generation);
    if (waited == WaitResult::Failed) {
        log->core(QStringLiteral("Failed to start MivoHWA: ") + process.errorString());
        return std::nullopt;
    }
    if (waited == WaitResult::Done)
        waited = waitInSteps(process, false, 3000, mHardwareGeneration, generation);
    if (waited != WaitResult::Done) {
        log->core(waited == WaitResult::Aborted ? QStringLiteral("MivoHWA stopped: the program is closing")
                                                : QStringLiteral("MivoHWA failed to finish in time"));
        // Stop it here rather than leave it to the destructor, which warns about it.
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    const QHash<QString, QString> result = parseHardwareInfo(process.read(65536));
    log->core(QStringLiteral("MivoHWA returned hw info"));
    return result;
}

void TCore::abortHardwareInfo()
{
    ++mHardwareGeneration;
}

QHash<QString, QString> TCore::parseHardwareInfo(const QByteArray &output)
{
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
    int generation;
    {
        QMutexLocker lock(&mMutex);
        if (!cache.isEmpty() || !mSettings)
            return cache;
        // Taken with the setting: a pen adopted from here on raises it, and what this read
        // finds (the old pen's value or a default) is then not cached.
        generation = mHardwareGeneration.load();
        value = getSetting(key);
    }
    const QString def = settingDefault(key);
    if (value.isEmpty() || value == def) {
        // MivoHWA may take seconds: run it without holding the lock.
        const auto hw = readHardwareInfo();
        value = (hw && !hw->value(hwKey).isEmpty()) ? hw->value(hwKey) : def;
    }
    QMutexLocker lock(&mMutex);
    if (mHardwareGeneration.load() != generation || QThread::currentThread()->isInterruptionRequested())
        return def; // abandoned (exit, or another pen): a later read asks again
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
    return QStringLiteral("%1.%2").arg(n / 100).arg(n % 100);
}

QString TCore::appVersion()
{
    return QStringLiteral("3.0.0");
}
