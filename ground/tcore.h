#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QLockFile;
class QObject;
class TSettingsStore;
class QTranslator;
class TLiveTranslator;

enum class TSettingKey : int {
    Area = 0,
    Server = 1,
    AlternativeServer = 2,
    Book = 3,
    Version = 4,
    CDFSVersion = 5,
    FW = 6,
    Serial = 7,
    Locale = 8,
    Language = 9,
    URLScheme = 10,
    ActiveCDFS = 11,
};

// One selectable interface language; an entry of three empty texts means "no match".
struct TLanguage {
    QString name;     // display name, in the language itself; stored under "language"
    QString language; // two-letter code
    QString locale;   // catalogue and value stored under "locale"
    bool isEmpty() const { return name.isEmpty() && language.isEmpty() && locale.isEmpty(); }
    bool operator==(const TLanguage &) const = default;
};

// A mounted volume as pen detection sees it.
struct TVolume {
    QString rootPath;
    QString label;
    bool valid = true;
};

// Process-wide application context: pen location, settings store on the pen, hardware
// facts, languages and the per-run temporary folder. Reached from the GUI, library and
// network threads; every access to the settings object and the two caches is serialised.
class TCore
{
public:
    static TCore *instance();
    ~TCore();

    // Settings store.
    QString getSetting(TSettingKey key);
    void setSetting(TSettingKey key, const QString &value);
    static QString settingDefault(TSettingKey key);
    static QString settingName(TSettingKey key);
    int lastBookId();
    // (Re)creates the settings object on the settings file for this run; a path overrides
    // the usual location (tests).
    void openSettings(const QString &filePath = QString());
    QString settingsFilePath() const;
    bool hasSettings() const;
    // Values changed and not written yet (the pen may not be pulled before they are).
    bool hasUnsavedSettings() const;
    // Writes what changed now and makes it durable (file and folder synced); true when the
    // file holds every value. False when it could not be written (the pen is away, another
    // pen is in its place, or the volume refuses the write).
    bool saveSettings();
    // At exit: the store's last write, then the store is closed; nothing is written after it.
    void closeSettings();
    // Called when a pen (with its book folder) has been found. A pen is known by what it is
    // (penIdentity), not by where it is mounted. Another pen than the store's (or the first
    // one) gets a store of its own on its book folder, fresh hardware caches and its own
    // values (serial number, language, ...); true then. The same pen, back or at another
    // mount folder, keeps its store: its file is read again and what this run changed and
    // could not write yet is written there; false then.
    bool adoptPenSettings();
    // What identifies a pen: the serial number its settings hold (when it is not the default),
    // else its volume's identity (file system UUID, else device number); empty when unknown.
    static QString penIdentity(const QString &rootPath);
    // Removes what an interrupted settings write leaves in the book folder (the toolkit's
    // "settings.ini.XXXXXX" and "settings.ini.lock"); returns the paths removed.
    QStringList removeSettingsLeftovers();

    // Pen detection and capacity.
    void findPenRoot();
    bool detectPen();
    QString penRootPath() const;
    QString bookFolderPath() const;
    // Device id of the pen's volume at the last detection; 0 while no pen. Another value
    // while a pen stays present means the pen was swapped between two detections.
    quint64 penDevice() const;
    QString appDirPath() const;
    // True while path (or the nearest folder above it that exists) lies on the volume the pen
    // was detected on. A pulled pen often leaves its mount folder behind on the computer's
    // disk; nothing may be written there, so every write to the pen asks this first.
    bool isOnPen(const QString &path) const;
    static qint64 totalBytes(const QString &path);
    static qint64 availableBytes(const QString &path);
    static qint64 usedBytes(const QString &path);
    // The bytes free for the user on the volume that holds path, without the reserve; -1 when
    // unknown. One system call, cheap enough before every copy.
    static qint64 freeBytes(const QString &path);
    static constexpr qint64 PenReserveBytes = 200000000;

    // Hardware facts.
    std::optional<QHash<QString, QString>> readHardwareInfo();
    // Ends a hardware-info program that is running now (at exit): its read gives up at once
    // and caches nothing. Reads started later run as usual. Any thread.
    void abortHardwareInfo();
    // MivoHWA's standard output as key/value pairs: per line the first word directly followed
    // by a colon, and the rest after blanks; lines without one are skipped, a later key wins.
    static QHash<QString, QString> parseHardwareInfo(const QByteArray &output);
    QString firmwareVersion();
    QString serialNumber();
    qint64 serialNumberValue();
    QString cdfsVersion();
    static QString appVersion();
    QString tempFolderPath();
    // Removes the temporary folders ("mivo-XXXXXX") that earlier runs left in the system's
    // temporary folder when they were killed or crashed: those whose run lock no live process
    // holds. Returns the folders removed.
    QStringList removeAbandonedTempFolders();
    static constexpr const char *RunLockName = "run.lock";

    // Languages.
    // The locale stored on the pen, read without creating or writing anything (for the
    // message of a second start, which must leave the pen alone); "en_US" without one.
    static QString peekPenLocale();
    void buildLanguageList();
    QList<TLanguage> languages() const;
    TLanguage languageByLocale(const QString &locale) const;
    TLanguage languageByName(const QString &name) const;
    TLanguage currentLanguage();
    void setLanguage(const TLanguage &entry);
    void loadTranslation(const TLanguage &entry);
    QTranslator *translator();

    // Test seams: the volume list that pen detection walks, and the program folder where
    // MivoHWA and the catalogues are looked for.
    using VolumeProvider = std::function<QList<TVolume>()>;
    static void setVolumeProvider(VolumeProvider provider);
    void setAppDirPath(const QString &path);

private:
    TCore();
    QString cachedHardwareValue(QString &cache, TSettingKey key, const QString &hwKey);
    static QList<TVolume> mountedVolumes();

    bool settingsWritable() const;
    void scheduleSave();
    void saveFromEventLoop();
    static QString volumeIdentity(const QString &rootPath);

    QString mPenRootPath;
    // Device id of the pen's volume at the last successful detection; 0 while no pen.
    quint64 mPenDevice = 0;
    bool mSettingsOnPen = false;
    bool mSaveScheduled = false;
    // The volume the store was opened on, and the identity of the pen it belongs to.
    quint64 mStoreDevice = 0;
    QString mStorePen;
    std::optional<QDir> mBookFolder;
    QString mAppDirPath;
    // Raised by abortHardwareInfo; a read started under an older value is abandoned.
    std::atomic<int> mHardwareGeneration{0};
    QString mFirmwareVersion;
    QString mSerialNumber;
    QList<TLanguage> mLanguages;
    std::unique_ptr<TSettingsStore> mSettings;
    // Lives on the thread that made the core; saves run from its event loop.
    std::unique_ptr<QObject> mSaveContext;
    std::unique_ptr<TLiveTranslator> mTranslator;
    std::unique_ptr<QTemporaryDir> mTempFolder;
    // Held for the whole run inside the temporary folder: its owner's pid tells later runs
    // whether the folder is still in use.
    std::unique_ptr<QLockFile> mRunLock;
    QString mSettingsPath;
    bool mAppDirOverridden = false;
    mutable QRecursiveMutex mMutex;
};
