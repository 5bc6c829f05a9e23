/*
 * Holds the program-wide state behind one TCore instance: where the pen is mounted, its book
 * folder, the settings store, cached hardware facts, the temporary folder and the translator.
 * detectPen scans the mounted volumes, creates the book folder when needed and records the pen's
 * device id. openSettings then places settings.ini in that folder, or in the working folder when
 * no pen was found. settingsWritable compares the store's folder with that device id, and
 * LockedSettings and the destructor use it to hold writes back while the pen is away until
 * flushPendingSettings runs. All members share mMutex, and several take it while already holding
 * it.
 */
#include "tcore.h"

#include "brenaini.h"
#include "tlogger.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStorageInfo>
#include <QTranslator>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace
{

// One row per TSettingKey, looked up by the key's integer value, so the rows must stay in the
// enum's order.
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

// A volume counts as the pen when its label contains PenLabel but not CdfsLabel, or when
// BookFolderName exists at its root.
const QString PenLabel = QStringLiteral("MIVO");
const QString CdfsLabel = QStringLiteral("CDFS");
const QString BookFolderName = QStringLiteral("$mivo");
#ifdef Q_OS_WIN
const QString HardwareInfoProgram = QStringLiteral("MivoHWA.exe");
#else
const QString HardwareInfoProgram = QStringLiteral("MivoHWA");
#endif

// Replaceable source of the volume list; while it is empty, mountedVolumes asks QStorageInfo
// instead.
TCore::VolumeProvider &volumeProvider()
{
    static TCore::VolumeProvider provider;
    return provider;
}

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
        // settingsWritable takes this same lock again, so mMutex must allow re-entry from one
        // thread.
        QMutexLocker lock(&mCore->mMutex);
        if (mCore->settingsWritable())
            sync();
    }

protected:
    bool event(QEvent *e) override
    {
        QMutexLocker lock(&mCore->mMutex);
        // UpdateRequest is the event QSettings posts to itself for its deferred write; consuming
        // it and setting mSettingsHeldBack keeps the change in memory and marks it for
        // flushPendingSettings.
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

// Returns a non-zero id for the volume holding path, or 0 when none is found. Example: a
// not-yet-created /media/p/$mivo/settings.ini walks up to the nearest existing parent and takes
// that entry's device.
quint64 deviceId(const QString &path)
{
    // The nearest entry that exists: a file about to be created lies on its folder's volume.
    QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        // The root itself does not exist either, so there is no device.
        if (parent == existing)
            return 0;
        existing = parent;
    }
    if (existing.isEmpty())
        return 0;
#ifdef Q_OS_WIN
    const QByteArray device = QStorageInfo(existing).device();
    // OR-ing in 1 keeps a hashed id from ever being 0, the value that means no device.
    return device.isEmpty() ? 0 : qHash(device) | 1;
#else
    struct stat st;
    if (::stat(QFile::encodeName(existing).constData(), &st) != 0)
        return 0;
    return quint64(st.st_dev) + 1; // + 1: 0 stands for "no device"
#endif
}

// Matches settings.ini.a1B2c3 and settings.ini.lock, but not settings.ini.bak, which has only
// three characters after the dot.
const QRegularExpression &settingsLeftoverPattern()
{
    // The toolkit's atomic write goes through "settings.ini.XXXXXX"; its lock is "settings.ini.lock".
    static const QRegularExpression re(QStringLiteral("^settings\\.ini\\.([A-Za-z0-9]{6}|lock)$"));
    return re;
}

} // namespace

// Receives a store that could not be written back at exit; it is never deleted, so its destructor
// never writes into a folder the pen has left.
QSettings *TCore::sHeldBackSettings = nullptr;

// Created on the first call and destroyed at program exit; that first call runs pen detection and
// opens the settings file.
TCore *TCore::instance()
{
    static std::unique_ptr<TCore> core(new TCore);
    return core.get();
}

TCore::TCore()
{
    mTempFolder = std::make_unique<QTemporaryDir>();
    // Pen detection comes first so that openSettings can place settings.ini in the book folder.
    detectPen();
    BrenaIni::format();
    openSettings();
    // Overwritten at every start, so the server hosts always come from settingDefault and never
    // from an earlier file.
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
}

// ---- settings -------------------------------------------------------------------------

QString TCore::settingName(TSettingKey key)
{
    // key must name one of SettingTable's rows.
    return QString::fromLatin1(SettingTable[static_cast<int>(key)].key);
}

QString TCore::settingDefault(TSettingKey key)
{
    // Only server and alternative_server have null defaults; both take MIVO_SERVER when it is set
    // and non-empty, else the built-in MIVO_DEFAULT_SERVER.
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
    // An explicit filePath wins; otherwise the book folder is used, else the working folder.
    // Example: book folder /media/p/$mivo gives /media/p/$mivo/settings.ini.
    if (!filePath.isEmpty())
        mSettingsPath = filePath;
    else if (mBookFolder)
        mSettingsPath = mBookFolder->filePath(QStringLiteral("settings.ini"));
    else
        mSettingsPath = QDir::current().filePath(QStringLiteral("settings.ini"));
    // Compared by folder, so a filePath that points into the book folder also counts as on the
    // pen.
    mSettingsOnPen =
        mBookFolder.has_value() && QFileInfo(mSettingsPath).absolutePath() == mBookFolder->absolutePath();
    mSettingsHeldBack = false;
    mSettings.reset();
    mSettings = std::make_unique<LockedSettings>(mSettingsPath, BrenaIni::format(), this);
}

// A store off the pen is always writable; a store on the pen is writable only while its folder
// lies on the device that detectPen last recorded. Example: once the pen is pulled and detectPen
// runs, mPenDevice is 0, isOnPen fails and writes are held back.
bool TCore::settingsWritable() const
{
    QMutexLocker lock(&mMutex);
    return !mSettingsOnPen || isOnPen(QFileInfo(mSettingsPath).absolutePath());
}

void TCore::flushPendingSettings()
{
    QMutexLocker lock(&mMutex);
    // Returns quietly when nothing is pending or the pen is still away, so callers may call it at
    // any time.
    if (!mSettings || !mSettingsHeldBack || !settingsWritable())
        return;
    mSettings->sync();
    mSettingsHeldBack = false;
}

// Deletes the temporary and lock files that an interrupted settings write left in the book folder,
// only while that folder is on the pen, and returns the full paths it removed.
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

// Without a store the default is returned. With one, the stored text comes back as it is; when
// that text is empty and the key has a default, the default is written so later reads see it,
// while this call still returns the empty text.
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

// Returns the stored id when it parses as a positive decimal number; otherwise it resets the entry
// and returns -1. Example: "42" gives 42, while the default "null", "0" or "-3" give -1.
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

// ---- pen detection ----------------------------------------------------------------------

void TCore::setVolumeProvider(VolumeProvider provider)
{
    // Affects every later mountedVolumes call; an empty provider brings back the system query.
    volumeProvider() = std::move(provider);
}

QList<TVolume> TCore::mountedVolumes()
{
    if (volumeProvider())
        return volumeProvider()();
    QList<TVolume> volumes;
    const QList<QStorageInfo> infos = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : infos)
        volumes.append({info.rootPath(), info.name(), info.isValid()});
    return volumes;
}

// Picks the first matching valid volume in list order, and stores an empty path when none matches.
// The scan runs without the lock; only the result is stored under it.
void TCore::findPenRoot()
{
    const QList<TVolume> volumes = mountedVolumes();
    QString found;
    for (const TVolume &volume : volumes) {
        if (!volume.valid)
            continue;
        const bool byLabel = volume.label.contains(PenLabel) && !volume.label.contains(CdfsLabel);
        if (byLabel || QFileInfo::exists(QDir(volume.rootPath).filePath(BookFolderName))) {
            found = volume.rootPath;
            break;
        }
    }
    QMutexLocker lock(&mMutex);
    mPenRootPath = found;
}

// Returns true only when a pen was found and its book folder exists as a folder or could be
// created. The application folder is refreshed first, unless setAppDirPath fixed it.
bool TCore::detectPen()
{
    {
        QMutexLocker lock(&mMutex);
        if (!mAppDirOverridden)
            mAppDirPath = QCoreApplication::applicationDirPath();
    }
    findPenRoot();
    const QString root = penRootPath();
    if (root.isEmpty()) {
        QMutexLocker lock(&mMutex);
        // Device id 0 makes isOnPen false for every path, which holds back writes to a store on
        // the pen.
        mPenDevice = 0;
        return false;
    }
    QDir rootDir(root);
    const QFileInfo folderInfo(rootDir.filePath(BookFolderName));
    // A file of that name is no book folder, and nothing may replace it: the pen is unusable.
    const bool usable = folderInfo.exists() ? folderInfo.isDir() : rootDir.mkdir(BookFolderName);
    QMutexLocker lock(&mMutex);
    mPenDevice = usable ? deviceId(root) : 0;
    if (!usable)
        return false;
    QString path = root;
    // A root like E:/ already ends in a slash and /media/p does not; either way the result is the
    // root followed by BookFolderName.
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    mBookFolder = QDir(path + BookFolderName);
    return true;
}

// Copies the device id under the lock, then runs deviceId, which touches the file system, without
// holding it.
bool TCore::isOnPen(const QString &path) const
{
    if (path.isEmpty())
        return false;
    quint64 pen;
    {
        QMutexLocker lock(&mMutex);
        pen = mPenDevice;
    }
    return pen != 0 && deviceId(path) == pen;
}

QString TCore::penRootPath() const
{
    QMutexLocker lock(&mMutex);
    return mPenRootPath;
}

QString TCore::bookFolderPath() const
{
    QMutexLocker lock(&mMutex);
    return mBookFolder ? mBookFolder->absolutePath() : QString();
}

QString TCore::appDirPath() const
{
    QMutexLocker lock(&mMutex);
    return mAppDirPath;
}

// Later detectPen calls keep this path instead of the application's own folder.
void TCore::setAppDirPath(const QString &path)
{
    QMutexLocker lock(&mMutex);
    mAppDirPath = path;
    mAppDirOverridden = true;
}

qint64 TCore::totalBytes(const QString &path)
{
    return QStorageInfo(path).bytesTotal();
}

qint64 TCore::availableBytes(const QString &path)
{
    const qint64 available = QStorageInfo(path).bytesAvailable();
    // Keeps PenReserveBytes back, and a volume with less than that free reports 0. Example: a
    // reserve of 100 and 300 bytes free give 200.
    return available < PenReserveBytes ? 0 : available - PenReserveBytes;
}

qint64 TCore::usedBytes(const QString &path)
{
    // The reserve counts as used: used and available bytes add up to the total size.
    const QStorageInfo volume(path);
    // Example: total 1000, available 300 and reserve 100 give 800 used and 200 available, which
    // add up to 1000.
    return volume.bytesTotal() - volume.bytesAvailable() + PenReserveBytes;
}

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
    // Allows up to 30 seconds to start and 3 to finish; any failure returns nullopt instead of
    // partial output.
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
    // At most 65536 bytes of standard output are read; anything beyond that is not parsed.
    const QHash<QString, QString> result = parseHardwareInfo(process.read(65536));
    log->core(QStringLiteral("MivoHWA returned hw info"));
    return result;
}

QHash<QString, QString> TCore::parseHardwareInfo(const QByteArray &output)
{
    // Lines are trimmed, which also drops a CR. The match is not anchored, so "x y: z" yields key
    // y. A key that appears twice keeps its last value.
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

// Returns the cache when it is filled, or when no store is open. Otherwise a stored value other
// than the default is used; an empty or default one makes it run MivoHWA and fall back to the
// default. If two threads both run it, the first one to fill the cache wins.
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
    // Colons are dropped and the rest is read as hexadecimal: "01:23:45:67:89:AB" gives
    // 0x0123456789AB. Text that does not parse gives 0.
    const qint64 value = serialNumber().remove(QLatin1Char(':')).toLongLong(&ok, 16);
    return ok ? value : 0;
}

QString TCore::cdfsVersion()
{
    const QString text = getSetting(TSettingKey::CDFSVersion);
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    // Text made only of digits is read as major times 100 plus minor: "305" gives "3.5" and "1210"
    // gives "12.10". Anything else, such as the default 1.0.0, comes back unchanged.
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

QString TCore::tempFolderPath()
{
    // The failure is logged on every call, and callers get an empty path.
    if (!mTempFolder || !mTempFolder->isValid()) {
        TLogger::instance()->core(QStringLiteral("Could not access temp folder!"));
        return QString();
    }
    return mTempFolder->path();
}

// ---- languages --------------------------------------------------------------------------

void TCore::buildLanguageList()
{
    QMutexLocker lock(&mMutex);
    // Replaced on each call. Every row holds the display name that the Language setting stores, a
    // two-letter code, and the locale used in catalogue file names.
    mLanguages = {
        {QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("en_US")},
        {QStringLiteral("العربية"), QStringLiteral("ar"), QStringLiteral("ar_EG")},
        {QStringLiteral("Български"), QStringLiteral("bg"), QStringLiteral("bg_BG")},
        {QStringLiteral("Català"), QStringLiteral("ca"), QStringLiteral("ca_ES")},
        {QStringLiteral("中文"), QStringLiteral("zh"), QStringLiteral("zh_CN")},
        {QStringLiteral("Deutsch"), QStringLiteral("de"), QStringLiteral("de_DE")},
        {QStringLiteral("Française"), QStringLiteral("fr"), QStringLiteral("fr_FR")},
        {QStringLiteral("Italiano"), QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("Polski"), QStringLiteral("pl"), QStringLiteral("pl_PL")},
        {QStringLiteral("Português"), QStringLiteral("pt"), QStringLiteral("pt_BR")},
        {QStringLiteral("Русский"), QStringLiteral("ru"), QStringLiteral("ru_RU")},
        {QStringLiteral("Español"), QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("Türkçe"), QStringLiteral("tr"), QStringLiteral("tr_TR")},
        {QStringLiteral("Украєнська"), QStringLiteral("uk"), QStringLiteral("uk_UA")},
    };
}

QList<TLanguage> TCore::languages() const
{
    QMutexLocker lock(&mMutex);
    return mLanguages;
}

TLanguage TCore::languageByLocale(const QString &locale) const
{
    QMutexLocker lock(&mMutex);
    // Exact, case-sensitive match; a default-constructed TLanguage comes back when no row matches.
    for (const TLanguage &l : mLanguages)
        if (l.locale == locale)
            return l;
    return {};
}

TLanguage TCore::languageByName(const QString &name) const
{
    QMutexLocker lock(&mMutex);
    for (const TLanguage &l : mLanguages)
        if (l.name == name)
            return l;
    return {};
}

TLanguage TCore::currentLanguage()
{
    QMutexLocker lock(&mMutex);
    if (!mSettings)
        return {};
    const QString loc = getSetting(TSettingKey::Locale);
    const QString lang = getSetting(TSettingKey::Language);
    // When the stored name and the stored locale point to different rows, the name wins and the
    // locale is rewritten. Example: locale en_US with language Deutsch returns the Deutsch row and
    // stores de_DE.
    const TLanguage byLocale = languageByLocale(loc);
    const TLanguage byName = languageByName(lang);
    TLanguage result = byLocale;
    if (byName.name != byLocale.name) {
        setSetting(TSettingKey::Locale, byName.locale);
        result = byName;
    }
    setSetting(TSettingKey::Language, lang);
    return result;
}

void TCore::setLanguage(const TLanguage &entry)
{
    setSetting(TSettingKey::Locale, entry.locale);
    setSetting(TSettingKey::Language, entry.name);
    // The catalogue is loaded before LanguageChange is sent, so receivers retranslate with the new
    // texts; sendEvent delivers it at once, on the calling thread.
    loadTranslation(entry);
    if (QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
}

void TCore::loadTranslation(const TLanguage &entry)
{
    if (!mTranslator)
        mTranslator = std::make_unique<QTranslator>();
    // Example: locale de_DE tries <appDir>/translations/mivo_de_DE.qm first, then the default
    // locale's file.
    const QString pattern = appDirPath() + QStringLiteral("/translations/mivo_%1.qm");
    // QTranslator::load() would also try shorter names (mivo_de.qm, mivo.qm); only the
    // exact catalogue counts, so a missing file is a failure without a search.
    auto loadExact = [this](const QString &path) {
        return QFileInfo(path).isFile() && mTranslator->load(path);
    };
    if (loadExact(pattern.arg(entry.locale)))
        return;
    if (loadExact(pattern.arg(settingDefault(TSettingKey::Locale))))
        return;
    // Drop whatever an earlier language left: the source texts show from now on.
    (void)mTranslator->load(reinterpret_cast<const uchar *>(""), 0);
    TLogger::instance()->core(QStringLiteral("Translator loading failed"));
}

// On first use this builds the language list and loads the stored language's catalogue; later
// calls return the same translator.
QTranslator *TCore::translator()
{
    if (!mTranslator) {
        mTranslator = std::make_unique<QTranslator>();
        buildLanguageList();
        loadTranslation(currentLanguage());
    }
    return mTranslator.get();
}
