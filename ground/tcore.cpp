#include "ground/tcore.h"
#include "ground/tcore_p.h"

#include "ground/brenaini.h"
#include "ground/tlivetranslator.h"
#include "ground/tlogger.h"
#include "ground/tsettingsstore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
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

namespace
{

const QRegularExpression &settingsLeftoverPattern()
{
    // What an interrupted write of the toolkit's settings class leaves: "settings.ini.lock" and
    // "settings.ini.XXXXXX", six random letters of both cases. A name of one case only, such as
    // an owner's "settings.ini.backup", is never taken for one (a rare real leftover of that
    // shape stays, harmless).
    static const QRegularExpression re(
        QStringLiteral("^settings\\.ini\\.(lock|(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6})$"));
    return re;
}

} // namespace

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
    mSaveContext = std::make_unique<QObject>();
    removeAbandonedTempFolders();
    detectPen();
    BrenaIni::format();
    openSettings();
    setSetting(TSettingKey::Server, settingDefault(TSettingKey::Server));
    setSetting(TSettingKey::AlternativeServer, settingDefault(TSettingKey::AlternativeServer));
}

TCore::~TCore()
{
    // What is still unwritten goes where it belongs, and nowhere else: with the pen away (or
    // another pen in its place) it is dropped.
    {
        QMutexLocker lock(&mMutex);
        if (mSettings && mSettings->hasChanges() && settingsWritable())
            mSettings->save();
        mSettings.reset();
    }
    mTranslator.reset();
    mRunLock.reset();
    mTempFolder.reset();
    mSaveContext.reset();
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
    // What the old store changed goes to its own file first, if that file may be written.
    if (mSettings && mSettings->hasChanges() && settingsWritable())
        mSettings->save();
    if (!filePath.isEmpty())
        mSettingsPath = filePath;
    else if (mBookFolder)
        mSettingsPath = mBookFolder->filePath(QStringLiteral("settings.ini"));
    else
        mSettingsPath = QDir::current().filePath(QStringLiteral("settings.ini"));
    mSettingsOnPen =
        mBookFolder.has_value() && QFileInfo(mSettingsPath).absolutePath() == mBookFolder->absolutePath();
    mStoreDevice = mSettingsOnPen ? mPenDevice : 0;
    mStorePen = mSettingsOnPen ? penIdentity(penRootPath()) : QString();
    mSettings = std::make_unique<TSettingsStore>(mSettingsPath);
    // The hardware facts came from the old file (or its pen); a read still running for them
    // must not fill the caches afterwards.
    mFirmwareVersion.clear();
    mSerialNumber.clear();
    ++mHardwareGeneration;
}

bool TCore::settingsWritable() const
{
    QMutexLocker lock(&mMutex);
    if (!mSettingsOnPen)
        return true;
    // Only onto the volume the store was opened on: a pen swapped in at the same mount folder
    // is another device until it has been adopted.
    return mStoreDevice != 0 && mStoreDevice == mPenDevice &&
           isOnPen(QFileInfo(mSettingsPath).absolutePath());
}

void TCore::scheduleSave()
{
    // As the toolkit's settings class does: a change is written once control returns to the
    // event loop of the thread that made the core, so that several changes make one write.
    if (mSaveScheduled || !mSaveContext)
        return;
    mSaveScheduled = true;
    QMetaObject::invokeMethod(
        mSaveContext.get(), [this] { saveFromEventLoop(); }, Qt::QueuedConnection);
}

void TCore::saveFromEventLoop()
{
    QString failed;
    {
        QMutexLocker lock(&mMutex);
        mSaveScheduled = false;
        if (!mSettings || !mSettings->hasChanges())
            return;
        // The pen is away: the values wait in memory until it is back.
        if (!settingsWritable())
            return;
        if (!mSettings->save())
            failed = mSettingsPath;
    }
    if (!failed.isEmpty())
        TLogger::instance()->core(QStringLiteral("Could not write settings: ") + failed);
}

bool TCore::saveSettings()
{
    QMutexLocker lock(&mMutex);
    if (!mSettings)
        return false;
    if (!mSettings->hasChanges())
        return true;
    return settingsWritable() && mSettings->save();
}

void TCore::closeSettings()
{
    const bool hadChanges = [this] {
        QMutexLocker lock(&mMutex);
        return mSettings && mSettings->hasChanges();
    }();
    const bool saved = saveSettings();
    QString path;
    {
        QMutexLocker lock(&mMutex);
        path = mSettingsPath;
        mSettings.reset();
    }
    if (hadChanges && !saved)
        TLogger::instance()->core(QStringLiteral("Could not write settings: ") + path);
}

QString TCore::penIdentity(const QString &rootPath)
{
    if (rootPath.isEmpty())
        return QString();
    // The serial number the pen's own settings hold, when it holds a real one.
    const QString file = QDir(rootPath).filePath(BookFolderName + QStringLiteral("/settings.ini"));
    const QString serial = TSettingsStore::readFile(file).value(settingName(TSettingKey::Serial)).toString();
    if (!serial.isEmpty() && serial != settingDefault(TSettingKey::Serial))
        return QStringLiteral("serial:") + serial;
    const QString volume = volumeIdentity(rootPath);
    return volume.isEmpty() ? QString() : QStringLiteral("volume:") + volume;
}

bool TCore::adoptPenSettings()
{
    const QString root = penRootPath();
    const QString folder = bookFolderPath();
    if (folder.isEmpty())
        return false;
    const QString onPen = QDir(folder).filePath(QStringLiteral("settings.ini"));
    const QString identity = penIdentity(root);
    QStringList log;
    bool adopted = false;
    {
        QMutexLocker lock(&mMutex);
        const bool samePen = mSettings && mSettingsOnPen && !identity.isEmpty() && identity == mStorePen;
        if (samePen) {
            // The same pen, back or at another mount folder: its file is read again (it may
            // have been changed while it was away) and what this run changed and could not
            // write yet goes onto it. The folder it left is never written to.
            const QHash<QString, QString> unwritten = mSettings->changedValues();
            if (mSettingsPath != onPen)
                log << QStringLiteral("Settings store moved with the pen: ") + onPen;
            mSettingsPath = onPen;
            mStoreDevice = mPenDevice;
            mSettings = std::make_unique<TSettingsStore>(onPen);
            for (auto it = unwritten.cbegin(); it != unwritten.cend(); ++it)
                mSettings->setValue(it.key(), it.value());
            if (!mSettings->save())
                log << QStringLiteral("Could not write settings: ") + onPen;
        } else {
            if (mSettings && mSettingsOnPen && mSettings->hasChanges()) {
                // Values of a pen that is gone: they must not reach this one.
                QStringList keys = mSettings->changedValues().keys();
                keys.sort();
                log << QStringLiteral("Settings of the pen that left were not written: ") +
                           keys.join(QStringLiteral(", "));
            } else if (mSettings && !mSettingsOnPen && mSettings->hasChanges()) {
                mSettings->save(); // the computer's own file, as before the pen came
            }
            mSettings.reset();
            // A store of its own, with fresh hardware caches: the facts read so far were the
            // computer's defaults or another pen's.
            openSettings(onPen);
            mStorePen = identity;
            // As at every start: the host comes from the program, never from the file.
            setSetting(TSettingKey::Server, settingDefault(TSettingKey::Server));
            setSetting(TSettingKey::AlternativeServer, settingDefault(TSettingKey::AlternativeServer));
            log << QStringLiteral("Settings store opened on the pen: ") + onPen;
            adopted = true;
        }
    }
    for (const QString &line : std::as_const(log))
        TLogger::instance()->core(line);
    return adopted;
}

QStringList TCore::removeSettingsLeftovers()
{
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

bool TCore::hasUnsavedSettings() const
{
    QMutexLocker lock(&mMutex);
    return mSettings && mSettings->hasChanges();
}

QString TCore::getSetting(TSettingKey key)
{
    QMutexLocker lock(&mMutex);
    const QString def = settingDefault(key);
    QString result = def;
    if (mSettings) {
        result = mSettings->value(settingName(key));
        if (result.isEmpty() && !def.isEmpty() && mSettings->setValue(settingName(key), def))
            scheduleSave();
    }
    return result;
}

void TCore::setSetting(TSettingKey key, const QString &value)
{
    QMutexLocker lock(&mMutex);
    // Only a change is written: an idle start leaves the pen's file (and its flash) alone.
    if (mSettings && mSettings->setValue(settingName(key), value))
        scheduleSave();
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
    // Exactly what QTemporaryDir makes of "mivo-XXXXXX": six random letters.
    static const QRegularExpression name(QStringLiteral("^mivo-[A-Za-z]{6}$"));
    const QFileInfoList entries =
        temp.entryInfoList({QStringLiteral("mivo-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!name.match(entry.fileName()).hasMatch() || entry.absoluteFilePath() == own)
            continue;
#ifndef Q_OS_WIN
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        // Ours only when it holds our run lock, and abandoned only when no live process holds
        // that lock. A folder without it is someone else's (or a run in its first moment).
        const QString lockPath = QDir(entry.absoluteFilePath()).filePath(QLatin1String(RunLockName));
        if (!QFileInfo(lockPath).isFile())
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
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
