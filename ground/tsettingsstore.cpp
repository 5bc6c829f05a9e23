/*
 * Keeps one settings file's values in a map read at construction and tracks which keys changed, so
 * that save writes the whole map only when something changed. A caller can take changedValues from
 * a copy, save that copy, and report back with markWritten.
 */
#include "ground/tsettingsstore.h"

#include "ground/brenaini.h"
#include "ground/tpartialfile.h"

#include <QFile>
#include <QFileInfo>

TSettingsStore::TSettingsStore(const QString &filePath) : mPath(filePath), mValues(readFile(filePath)) {}

QSettings::SettingsMap TSettingsStore::readFile(const QString &filePath)
{
    QSettings::SettingsMap map;
    QFile file(filePath);
    // A missing or unreadable file reads as empty.
    if (file.open(QIODevice::ReadOnly))
        BrenaIni::read(file, map);
    return map;
}

QString TSettingsStore::value(const QString &key) const
{
    return mValues.value(key).toString();
}

bool TSettingsStore::setValue(const QString &key, const QString &value)
{
    // An empty value is not written, so it equals an absent key.
    if (this->value(key) == value)
        return false;
    mValues.insert(key, value);
    mChanged.insert(key);
    return true;
}

QHash<QString, QString> TSettingsStore::changedValues() const
{
    QHash<QString, QString> changed;
    for (const QString &key : mChanged)
        changed.insert(key, value(key));
    return changed;
}

void TSettingsStore::markWritten(const QHash<QString, QString> &written)
{
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // A key changed again after the copy was taken still differs from what was written, so it
        // stays changed: if the copy wrote "de" and the key now holds "fr", it remains in
        // mChanged.
        if (value(it.key()) == it.value())
            mChanged.remove(it.key());
    }
}

bool TSettingsStore::save()
{
    if (mChanged.isEmpty())
        return true;
    TPartialFile partial;
    if (!partial.open(QFileInfo(mPath).absolutePath()))
        return false;
    if (!BrenaIni::write(partial.file(), mValues) || !partial.commit(mPath))
        return false;
    // Changes are forgotten only after the commit succeeded; on failure they stay for the next
    // save.
    mChanged.clear();
    return true;
}
