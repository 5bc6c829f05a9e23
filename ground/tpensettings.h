#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class QObject;
class TPenLocation;
class TSettingsStore;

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

// The pen's "settings.ini" in its book folder: the values in memory, written back only when one
// changed and only onto the pen the store belongs to (a pen is known by what it is, not by where
// it is mounted). Reading and setting values: any thread. Opening, adopting, saving and closing,
// and the writes a change schedules: the thread that made the store (the GUI thread), so that
// one writer at a time touches the file. The lock guards the values only; the file is written
// from a copy, outside it, so a slow pen never holds up a worker that reads a value.
class TPenSettings
{
public:
    explicit TPenSettings(TPenLocation &pen);
    // The last write of what changed, where it belongs.
    ~TPenSettings();

    QString value(TSettingKey key);
    void setValue(TSettingKey key, const QString &value);
    static QString defaultValue(TSettingKey key);
    static QString keyName(TSettingKey key);
    int lastBookId();

    // (Re)creates the store on the settings file for this run: the pen's book folder when a
    // pen was found, else the working folder; a path overrides both (tests).
    void open(const QString &filePath = QString());
    QString filePath() const;
    bool isOpen() const;
    // Values changed and not written yet (the pen may not be pulled before they are).
    bool hasUnsavedChanges() const;
    // Writes what changed now and makes it durable (file and folder synced); true when the
    // file holds every value. False when it could not be written (the pen is away, another
    // pen is in its place, or the volume refuses the write).
    bool save();
    // At exit: the store's last write, then the store is closed; nothing is written after it.
    void close();
    // Called when a pen (with its book folder) has been found. Another pen than the store's
    // (or the first one) gets a store of its own on its book folder and its own values; true
    // then. The same pen, back or at another mount folder, keeps its store: its file is read
    // again and what this run changed and could not write yet is written there; false then.
    bool adoptPen();
    // Raised each time the store is opened on a file: facts cached from the old one are stale.
    int generation() const { return mGeneration.load(); }
    // Removes what an interrupted settings write leaves in the book folder (the toolkit's
    // "settings.ini.XXXXXX" and "settings.ini.lock"); returns the paths removed. Any thread.
    QStringList removeLeftovers();

    // What identifies a pen: the serial number its settings hold (when it is not the default),
    // else its volume's identity (file system UUID, else device number); empty when unknown.
    static QString penIdentity(const QString &rootPath);
    // The locale stored on the pen at rootPath, read without creating or writing anything (for
    // the message of a second start, which must leave the pen alone); "en_US" without one.
    static QString peekLocale(const QString &rootPath);

private:
    bool writable(quint64 storeDevice, bool onPen, const QString &path) const;
    // Writes the store's changes from a copy taken under the lock; true when nothing is left
    // unwritten; attempted tells whether a write was tried.
    bool saveNow(bool *attempted = nullptr);
    void scheduleSave();

    TPenLocation &mPen;
    mutable QMutex mMutex;
    std::unique_ptr<TSettingsStore> mStore;
    QString mPath;
    bool mOnPen = false;
    bool mSaveScheduled = false;
    // The volume the store was opened on, and the identity of the pen it belongs to.
    quint64 mStoreDevice = 0;
    QString mStorePen;
    std::atomic<int> mGeneration{0};
    // Lives on the thread that made the store; scheduled saves run from its event loop.
    std::unique_ptr<QObject> mSaveContext;
};
