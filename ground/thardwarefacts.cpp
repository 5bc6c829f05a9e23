#include "ground/thardwarefacts.h"
#include "ground/tground_p.h"

#include "ground/tlogger.h"
#include "ground/tpensettings.h"
#include "ground/trunfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

using namespace TGroundPrivate;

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

THardwareFacts::THardwareFacts(TPenSettings &settings, TRunFolders &folders)
    : mSettings(settings)
    , mFolders(folders)
{
}

std::optional<QHash<QString, QString>> THardwareFacts::readHardwareInfo()
{
    TLogger *log = TLogger::instance();
    const QString program = QDir(mFolders.appDirPath()).filePath(HardwareInfoProgram);
    const QFileInfo info(program);
    if (!info.exists() || !info.isFile()) {
        log->core(QStringLiteral("MivoHWA not found: ") + program);
        return std::nullopt;
    }
    log->core(QStringLiteral("Starting MivoHWA to get hw info"));
    const int generation = mAbortGeneration.load();
    QProcess process;
    process.setProgram(program);
    process.start(QIODevice::ReadWrite);
    WaitResult waited = waitInSteps(process, true, 30000, mAbortGeneration, generation);
    if (waited == WaitResult::Failed) {
        log->core(QStringLiteral("Failed to start MivoHWA: ") + process.errorString());
        return std::nullopt;
    }
    if (waited == WaitResult::Done)
        waited = waitInSteps(process, false, 3000, mAbortGeneration, generation);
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

void THardwareFacts::abortHardwareInfo()
{
    ++mAbortGeneration;
}

QHash<QString, QString> THardwareFacts::parseHardwareInfo(const QByteArray &output)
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

QString THardwareFacts::cachedValue(QString &cache, int &cacheGeneration, TSettingKey settingKey,
                                    const QString &hwKey)
{
    // Taken before the setting: a pen adopted from here on raises the store's generation, and
    // what this read finds (the old pen's value or a default) is then not cached.
    const int store = mSettings.generation();
    const int abort = mAbortGeneration.load();
    {
        QMutexLocker lock(&mMutex);
        if (cacheGeneration == store && !cache.isEmpty())
            return cache;
    }
    if (!mSettings.isOpen())
        return QString();
    QString value = mSettings.value(settingKey);
    const QString def = TPenSettings::defaultValue(settingKey);
    if (value.isEmpty() || value == def) {
        // MivoHWA may take seconds: run it without holding the lock.
        const auto hw = readHardwareInfo();
        value = (hw && !hw->value(hwKey).isEmpty()) ? hw->value(hwKey) : def;
    }
    if (mAbortGeneration.load() != abort || mSettings.generation() != store ||
        QThread::currentThread()->isInterruptionRequested())
        return def; // abandoned (exit, or another pen): a later read asks again
    QMutexLocker lock(&mMutex);
    if (cacheGeneration != store || cache.isEmpty()) {
        cache = value;
        cacheGeneration = store;
    }
    return cache;
}

QString THardwareFacts::firmwareVersion()
{
    return cachedValue(mFirmwareVersion, mFirmwareStore, TSettingKey::FW, QStringLiteral("FWVersion"));
}

QString THardwareFacts::serialNumber()
{
    return cachedValue(mSerialNumber, mSerialStore, TSettingKey::Serial, QStringLiteral("SN"));
}

qint64 THardwareFacts::serialNumberValue()
{
    bool ok = false;
    const qint64 value = serialNumber().remove(QLatin1Char(':')).toLongLong(&ok, 16);
    return ok ? value : 0;
}

QString THardwareFacts::cdfsVersion()
{
    const QString text = mSettings.value(TSettingKey::CDFSVersion);
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(text).hasMatch())
        return text;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok)
        return text;
    return QStringLiteral("%1.%2").arg(n / 100).arg(n % 100);
}
