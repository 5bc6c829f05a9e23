#include "app/core/tcore.h"
#include "app/core/tcore_p.h"

#include "app/core/brenaini.h"
#include "app/core/tlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace TCorePrivate;

namespace
{

struct SettingEntry {
    const char *key;
    const char *defaultValue; // null: the built-in server host
};

constexpr SettingEntry SettingTable[] = {
    {"area", "en"},
    {"server", nullptr},
    {"alternative_server", nullptr},
    {"book", "null"},
    {"version", "1.0.0"},
    {"cdfsversion", "1.0.0"},
    {"fw", "1.0.0"},
    {"serial", "00:00:00:00:00:00"},
    {"locale", "en_US"},
    {"language", "en"},
    {"urlscheme", "http"},
    {"active_cdfs", "0"},
};

} // namespace

// QSettings syncs itself from the event loop of the thread it lives on; taking the core's
// lock there keeps that sync from racing the worker threads' reads and writes. While the pen
// is away a sync would re-create the book folder in the pen's abandoned mount folder, so it
// is held back (the values stay in memory) until flushPendingSettings runs.
class LockedSettings : public QSettings
{
public:
    LockedSettings(const QString &file, Format format, TCore *core) : QSettings(file, format), mCore(core) {}
    ~LockedSettings() override
    {
        QMutexLocker lock(&mCore->mMutex);
        if (mCore->settingsWritable())
            sync();
    }

protected:
    bool event(QEvent *e) override
    {
        QMutexLocker lock(&mCore->mMutex);
        if (e->type() == QEvent::UpdateRequest && !mCore->settingsWritable()) {
            mCore->mSettingsHeldBack = true;
            return true;
        }
        return QSettings::event(e);
    }

private:
    TCore *mCore;
};

namespace
{

const QRegularExpression &settingsLeftoverPattern()
{
    // The toolkit's atomic write goes through "settings.ini.XXXXXX"; its lock is "settings.ini.lock".
    static const QRegularExpression re(QStringLiteral("^settings\\.ini\\.([A-Za-z0-9]{6}|lock)$"));
    return re;
}

} // namespace

QSettings *TCore::sHeldBackSettings = nullptr;

TCore *TCore::instance()
{
    static std::unique_ptr<TCore> core(new TCore);
    return core.get();
}

TCore::TCore()
{
    mTempFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mivo-XXXXXX"));
    if (mTempFolder->isValid()) {
        mRunLock = std::make_unique<QLockFile>(mTempFolder->filePath(QLatin1String(RunLockName)));
        mRunLock->setStaleLockTime(0);
        mRunLock->tryLock(0);
    }
    removeAbandonedTempFolders();
    detectPen();
    BrenaIni::format();
    openSettings();
    setSetting(TSettingKey::Server, settingDefault(TSettingKey::Server));
    setSetting(TSettingKey::AlternativeServer, settingDefault(TSettingKey::AlternativeServer));
}

TCore::~TCore()
{
    // The settings object takes the core's lock while it writes its file back, so it goes
    // before the lock does. With the pen away its destructor would still write the held-back
    // values into the abandoned mount folder; it is left alive (reachable) instead.
    {
        QMutexLocker lock(&mMutex);
        if (mSettings && !settingsWritable())
            sHeldBackSettings = mSettings.release();
    }
    mSettings.reset();
    mTranslator.reset();
    mRunLock.reset();
    mTempFolder.reset();
}

// ---- settings -------------------------------------------------------------------------

QString TCore::settingName(TSettingKey key)
{
    return QString::fromLatin1(SettingTable[static_cast<int>(key)].key);
}

QString TCore::settingDefault(TSettingKey key)
{
    const char *value = SettingTable[static_cast<int>(key)].defaultValue;
    if (value)
        return QString::fromLatin1(value);
    const QByteArray fromEnv = qgetenv("MIVO_SERVER");
    return fromEnv.isEmpty() ? QStringLiteral(MIVO_DEFAULT_SERVER) : QString::fromUtf8(fromEnv);
}

void TCore::openSettings(const QString &filePath)
{
    QMutexLocker lock(&mMutex);
    // The old store writes itself back (or not, see LockedSettings) judged by its own file.
    mSettings.reset();
    if (!filePath.isEmpty())
        mSettingsPath = filePath;
    else if (mBookFolder)
        mSettingsPath = mBookFolder->filePath(QStringLiteral("settings.ini"));
    else
        mSettingsPath = QDir::current().filePath(QStringLiteral("settings.ini"));
    mSettingsOnPen =
        mBookFolder.has_value() && QFileInfo(mSettingsPath).absolutePath() == mBookFolder->absolutePath();
    mSettingsHeldBack = false;
    mSettings.reset();
    mSettings = std::make_unique<LockedSettings>(mSettingsPath, BrenaIni::format(), this);
}

bool TCore::settingsWritable() const
{
    QMutexLocker lock(&mMutex);
    return !mSettingsOnPen || isOnPen(QFileInfo(mSettingsPath).absolutePath());
}

void TCore::flushPendingSettings()
{
    QMutexLocker lock(&mMutex);
    if (!mSettings || !mSettingsHeldBack || !settingsWritable())
        return;
    mSettings->sync();
    mSettingsHeldBack = false;
}

bool TCore::adoptPenSettings()
{
    const QString folder = bookFolderPath();
    if (folder.isEmpty())
        return false;
    const QString onPen = QDir(folder).filePath(QStringLiteral("settings.ini"));
    {
        QMutexLocker lock(&mMutex);
        if (mSettings && mSettingsOnPen && mSettingsPath == onPen) {
            lock.unlock();
            flushPendingSettings();
            return false;
        }
        openSettings(onPen);
        // As at every start: the host comes from the program, never from the file.
        setSetting(TSettingKey::Server, settingDefault(TSettingKey::Server));
        setSetting(TSettingKey::AlternativeServer, settingDefault(TSettingKey::AlternativeServer));
        // The facts read so far were the computer's defaults (or another pen's).
        mFirmwareVersion.clear();
        mSerialNumber.clear();
    }
    TLogger::instance()->core(QStringLiteral("Settings store opened on the pen: ") + onPen);
    return true;
}

QStringList TCore::removeSettingsLeftovers()
{
    // Under the lock: a sync of the settings object, which writes these names, runs under it too.
    QMutexLocker lock(&mMutex);
    QStringList removed;
    if (!mBookFolder || !isOnPen(mBookFolder->absolutePath()))
        return removed;
    const QDir folder(mBookFolder->absolutePath());
    const QStringList names =
        folder.entryList({QStringLiteral("settings.ini.*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (settingsLeftoverPattern().match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            removed.append(folder.filePath(name));
    }
    return removed;
}

QString TCore::settingsFilePath() const
{
    QMutexLocker lock(&mMutex);
    return mSettingsPath;
}

bool TCore::hasSettings() const
{
    QMutexLocker lock(&mMutex);
    return mSettings != nullptr;
}

QString TCore::getSetting(TSettingKey key)
{
    QMutexLocker lock(&mMutex);
    const QString def = settingDefault(key);
    QString result = def;
    if (mSettings) {
        result = mSettings->value(settingName(key)).toString();
        if (result.isEmpty() && !def.isEmpty())
            mSettings->setValue(settingName(key), def);
    }
    return result;
}

void TCore::setSetting(TSettingKey key, const QString &value)
{
    QMutexLocker lock(&mMutex);
    if (mSettings)
        mSettings->setValue(settingName(key), value);
}

int TCore::lastBookId()
{
    QMutexLocker lock(&mMutex);
    bool ok = false;
    const int id = getSetting(TSettingKey::Book).toInt(&ok, 10);
    if (ok && id > 0)
        return id;
    setSetting(TSettingKey::Book, settingDefault(TSettingKey::Book));
    return -1;
}

// ---- temporary folder -----------------------------------------------------------------

QStringList TCore::removeAbandonedTempFolders()
{
    QStringList removed;
    const QDir temp(QDir::tempPath());
    const QString own = mTempFolder ? QFileInfo(mTempFolder->path()).absoluteFilePath() : QString();
    static const QRegularExpression name(QStringLiteral("^mivo-[A-Za-z0-9]{6}$"));
    const QFileInfoList entries =
        temp.entryInfoList({QStringLiteral("mivo-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!name.match(entry.fileName()).hasMatch() || entry.absoluteFilePath() == own)
            continue;
#ifndef Q_OS_WIN
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        const QString lockPath = QDir(entry.absoluteFilePath()).filePath(QLatin1String(RunLockName));
        if (QFileInfo::exists(lockPath)) {
            // Taken only when the owner is gone: a live run keeps its lock.
            QLockFile lock(lockPath);
            lock.setStaleLockTime(0);
            if (!lock.tryLock(0))
                continue;
            lock.unlock();
        } else if (entry.lastModified().secsTo(QDateTime::currentDateTime()) < 600) {
            // No lock (yet): a run that is just starting, or one from long ago.
            continue;
        }
        if (QDir(entry.absoluteFilePath()).removeRecursively()) {
            removed.append(entry.absoluteFilePath());
            TLogger::instance()->core(QStringLiteral("Removed temporary folder of an earlier run: ") +
                                      entry.absoluteFilePath());
        }
    }
    return removed;
}

QString TCore::tempFolderPath()
{
    if (!mTempFolder || !mTempFolder->isValid()) {
        TLogger::instance()->core(QStringLiteral("Could not access temp folder!"));
        return QString();
    }
    return mTempFolder->path();
}
