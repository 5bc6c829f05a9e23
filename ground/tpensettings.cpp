#include "ground/tpensettings.h"

#include "ground/tground_p.h"
#include "ground/tlogger.h"
#include "ground/tpenlocation.h"
#include "ground/tsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>

using namespace TGroundPrivate;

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

const QRegularExpression &leftoverPattern()
{
    // What an interrupted write of the toolkit's settings class leaves: "settings.ini.lock" and
    // "settings.ini.XXXXXX", six random letters of both cases. A name of one case only, such as
    // an owner's "settings.ini.backup", is never taken for one (a rare real leftover of that
    // shape stays, harmless).
    static const QRegularExpression re(
        QStringLiteral("^settings\\.ini\\.(lock|(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6})$"));
    return re;
}

void log(const QString &line)
{
    TLogger::instance()->core(line);
}

} // namespace

TPenSettings::TPenSettings(TPenLocation &pen)
    : mPen(pen)
    , mSaveContext(std::make_unique<QObject>())
{
}

TPenSettings::~TPenSettings()
{
    // What is still unwritten goes where it belongs, and nowhere else: with the pen away (or
    // another pen in its place) it is dropped.
    saveNow();
    QMutexLocker lock(&mMutex);
    mStore.reset();
}

QString TPenSettings::keyName(TSettingKey key)
{
    return QString::fromLatin1(SettingTable[static_cast<int>(key)].key);
}

QString TPenSettings::defaultValue(TSettingKey key)
{
    const char *value = SettingTable[static_cast<int>(key)].defaultValue;
    if (value)
        return QString::fromLatin1(value);
    const QByteArray fromEnv = qgetenv("MIVO_SERVER");
    return fromEnv.isEmpty() ? QStringLiteral(MIVO_DEFAULT_SERVER) : QString::fromUtf8(fromEnv);
}

bool TPenSettings::writable(quint64 storeDevice, bool onPen, const QString &path) const
{
    if (!onPen)
        return true;
    // Only onto the volume the store was opened on: a pen swapped in at the same mount folder
    // is another device until it has been adopted.
    return storeDevice != 0 && storeDevice == mPen.penDevice() && mPen.isOnPen(QFileInfo(path).absolutePath());
}

bool TPenSettings::saveNow(bool *attempted)
{
    if (attempted)
        *attempted = false;
    std::unique_ptr<TSettingsStore> copy;
    TSettingsStore *store = nullptr;
    quint64 device;
    bool onPen;
    QString path;
    {
        QMutexLocker lock(&mMutex);
        if (!mStore)
            return false;
        if (!mStore->hasChanges())
            return true;
        copy = std::make_unique<TSettingsStore>(*mStore);
        store = mStore.get();
        device = mStoreDevice;
        onPen = mOnPen;
        path = mPath;
    }
    if (!writable(device, onPen, path))
        return false;
    if (attempted)
        *attempted = true;
    const QHash<QString, QString> written = copy->changedValues();
    if (!copy->save())
        return false;
    QMutexLocker lock(&mMutex);
    // The store may have been replaced meanwhile (only by this thread, so not in practice);
    // values set since the copy stay changed.
    if (mStore.get() != store)
        return false;
    mStore->markWritten(written);
    return !mStore->hasChanges();
}

void TPenSettings::scheduleSave()
{
    // As the toolkit's settings class does: a change is written once control returns to the
    // event loop of the thread that made the store, so that several changes make one write.
    // Called with the lock held.
    if (mSaveScheduled || !mSaveContext)
        return;
    mSaveScheduled = true;
    QMetaObject::invokeMethod(
        mSaveContext.get(),
        [this] {
            {
                QMutexLocker lock(&mMutex);
                mSaveScheduled = false;
            }
            bool attempted = false;
            // The pen is away: the values wait in memory until it is back.
            if (!saveNow(&attempted) && attempted)
                log(QStringLiteral("Could not write settings: ") + filePath());
        },
        Qt::QueuedConnection);
}

void TPenSettings::open(const QString &filePath)
{
    // What the old store changed goes to its own file first, if that file may be written.
    saveNow();
    const QString bookFolder = mPen.bookFolderPath();
    QString path;
    if (!filePath.isEmpty())
        path = filePath;
    else if (!bookFolder.isEmpty())
        path = QDir(bookFolder).filePath(SettingsFileName);
    else
        path = QDir::current().filePath(SettingsFileName);
    const bool onPen = !bookFolder.isEmpty() && QFileInfo(path).absolutePath() == QDir(bookFolder).absolutePath();
    const quint64 device = onPen ? mPen.penDevice() : 0;
    const QString identity = onPen ? penIdentity(mPen.penRootPath()) : QString();
    // Read outside the lock: a slow pen holds up no one who only reads a value.
    auto store = std::make_unique<TSettingsStore>(path);
    QMutexLocker lock(&mMutex);
    mPath = path;
    mOnPen = onPen;
    mStoreDevice = device;
    mStorePen = identity;
    mStore = std::move(store);
    // The hardware facts came from the old file (or its pen): they are read again.
    ++mGeneration;
}

bool TPenSettings::save()
{
    return saveNow();
}

void TPenSettings::close()
{
    const bool hadChanges = hasUnsavedChanges();
    const bool saved = saveNow();
    const QString path = filePath();
    {
        QMutexLocker lock(&mMutex);
        mStore.reset();
    }
    if (hadChanges && !saved)
        log(QStringLiteral("Could not write settings: ") + path);
}

QString TPenSettings::penIdentity(const QString &rootPath)
{
    if (rootPath.isEmpty())
        return QString();
    // The serial number the pen's own settings hold, when it holds a real one.
    const QString file = QDir(rootPath).filePath(BookFolderName + QLatin1Char('/') + SettingsFileName);
    const QString serial = TSettingsStore::readFile(file).value(keyName(TSettingKey::Serial)).toString();
    if (!serial.isEmpty() && serial != defaultValue(TSettingKey::Serial))
        return QStringLiteral("serial:") + serial;
    const QString volume = TPenLocation::volumeIdentity(rootPath);
    return volume.isEmpty() ? QString() : QStringLiteral("volume:") + volume;
}

QString TPenSettings::peekLocale(const QString &rootPath)
{
    const QString fallback = defaultValue(TSettingKey::Locale);
    if (rootPath.isEmpty())
        return fallback;
    const QString file = QDir(rootPath).filePath(BookFolderName + QLatin1Char('/') + SettingsFileName);
    if (!QFileInfo(file).isFile())
        return fallback;
    // Only read: nothing is created or written.
    const QString locale = TSettingsStore::readFile(file).value(keyName(TSettingKey::Locale)).toString();
    return locale.isEmpty() ? fallback : locale;
}

bool TPenSettings::adoptPen()
{
    const QString root = mPen.penRootPath();
    const QString folder = mPen.bookFolderPath();
    if (folder.isEmpty())
        return false;
    const QString onPen = QDir(folder).filePath(SettingsFileName);
    const QString identity = penIdentity(root);
    bool samePen;
    bool oldOnPen;
    QHash<QString, QString> unwritten;
    QString oldPath;
    {
        QMutexLocker lock(&mMutex);
        samePen = mStore && mOnPen && !identity.isEmpty() && identity == mStorePen;
        oldOnPen = mOnPen;
        oldPath = mPath;
        if (mStore)
            unwritten = mStore->changedValues();
    }
    if (samePen) {
        // The same pen, back or at another mount folder: its file is read again (it may
        // have been changed while it was away) and what this run changed and could not
        // write yet goes onto it. The folder it left is never written to.
        if (oldPath != onPen)
            log(QStringLiteral("Settings store moved with the pen: ") + onPen);
        auto store = std::make_unique<TSettingsStore>(onPen);
        {
            QMutexLocker lock(&mMutex);
            // Changes made while the file was read count too.
            if (mStore)
                unwritten = mStore->changedValues();
            for (auto it = unwritten.cbegin(); it != unwritten.cend(); ++it)
                store->setValue(it.key(), it.value());
            mPath = onPen;
            mStoreDevice = mPen.penDevice();
            mStore = std::move(store);
        }
        if (!saveNow())
            log(QStringLiteral("Could not write settings: ") + onPen);
        return false;
    }
    if (oldOnPen && !unwritten.isEmpty()) {
        // Values of a pen that is gone: they must not reach this one.
        QStringList keys = unwritten.keys();
        keys.sort();
        {
            QMutexLocker lock(&mMutex);
            mStore.reset();
        }
        log(QStringLiteral("Settings of the pen that left were not written: ") + keys.join(QStringLiteral(", ")));
    }
    // open() first writes the computer's own file, as before the pen came, and then makes the
    // pen a store of its own: the facts read so far were the computer's defaults or another
    // pen's.
    open(onPen);
    {
        QMutexLocker lock(&mMutex);
        mStorePen = identity;
    }
    // As at every start: the host comes from the program, never from the file.
    setValue(TSettingKey::Server, defaultValue(TSettingKey::Server));
    setValue(TSettingKey::AlternativeServer, defaultValue(TSettingKey::AlternativeServer));
    log(QStringLiteral("Settings store opened on the pen: ") + onPen);
    return true;
}

QStringList TPenSettings::removeLeftovers()
{
    QStringList removed;
    const QString bookFolder = mPen.bookFolderPath();
    if (bookFolder.isEmpty() || !mPen.isOnPen(bookFolder))
        return removed;
    const QDir folder(bookFolder);
    const QStringList names = folder.entryList({SettingsFileName + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (leftoverPattern().match(name).hasMatch() && QFile::remove(folder.filePath(name)))
            removed.append(folder.filePath(name));
    }
    return removed;
}

QString TPenSettings::filePath() const
{
    QMutexLocker lock(&mMutex);
    return mPath;
}

bool TPenSettings::isOpen() const
{
    QMutexLocker lock(&mMutex);
    return mStore != nullptr;
}

bool TPenSettings::hasUnsavedChanges() const
{
    QMutexLocker lock(&mMutex);
    return mStore && mStore->hasChanges();
}

QString TPenSettings::value(TSettingKey key)
{
    const QString def = defaultValue(key);
    QMutexLocker lock(&mMutex);
    if (!mStore)
        return def;
    const QString result = mStore->value(keyName(key));
    if (result.isEmpty() && !def.isEmpty() && mStore->setValue(keyName(key), def))
        scheduleSave();
    return result;
}

void TPenSettings::setValue(TSettingKey key, const QString &value)
{
    QMutexLocker lock(&mMutex);
    // Only a change is written: an idle start leaves the pen's file (and its flash) alone.
    if (mStore && mStore->setValue(keyName(key), value))
        scheduleSave();
}

int TPenSettings::lastBookId()
{
    bool ok = false;
    const int id = value(TSettingKey::Book).toInt(&ok, 10);
    if (ok && id > 0)
        return id;
    setValue(TSettingKey::Book, defaultValue(TSettingKey::Book));
    return -1;
}
