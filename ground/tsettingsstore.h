#pragma once

#include <QSet>
#include <QSettings>
#include <QString>

// The values of one "settings.ini" in memory, read once when the store is made and written
// back whole (a partial file, synced, then moved over the old one, then the folder synced)
// only when a value changed. Holds no lock: TPenSettings serialises every access, and writes a
// copy outside its lock. Unlike a QSettings object it never writes by itself (not when destroyed, not into a
// file another store has open), so a pen that left never receives a write meant for another.
class TSettingsStore
{
public:
    explicit TSettingsStore(const QString &filePath);

    QString filePath() const { return mPath; }
    QString value(const QString &key) const;
    // Stores value under key; false (and nothing to write) when it already held that value.
    bool setValue(const QString &key, const QString &value);
    // The keys changed since the file was last written, with their values.
    QHash<QString, QString> changedValues() const;
    bool hasChanges() const { return !mChanged.isEmpty(); }
    // Writes the whole file if a value changed; true when the file on the device holds every
    // value (also when nothing had changed). On failure the old file stays as it was.
    bool save();
    // After a copy of this store was saved: the keys that still hold what the copy wrote are
    // no longer changed.
    void markWritten(const QHash<QString, QString> &written);

    // The values of a settings file, read without creating or changing anything.
    static QSettings::SettingsMap readFile(const QString &filePath);

private:
    QString mPath;
    QSettings::SettingsMap mValues;
    QSet<QString> mChanged;
};
