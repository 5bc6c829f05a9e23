#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class QFile;

// Downloads that broke off, kept in the user's cache folder so that a retry, or the next run,
// asks the server only for the rest. One part per request path (without the pen's serial
// number): "<name>.part" holds the bytes, "<name>.meta" what they belong to (the path, the
// expected MD5 and size, the server's total length) and how many of them are known to be on
// disk. The length is written only after the bytes before it were synced, so a run killed
// mid-write leaves at worst a longer data file, whose tail is cut back when the part is opened.
// The folder is its owner's alone (mode 0700); all parts together, the ones being written
// included, stay within maxBytes.
//
// Thread: used by the network manager on its thread only. Owns nothing but its files.
class TPartialStore
{
public:
    // What a part is for. size is what a version file announced (-1 when nothing was).
    struct Key {
        QString path;
        QString md5;
        qint64 size = -1;
    };
    // One part as it was found or is being written.
    struct Part {
        QString dataPath;
        QString metaPath;
        Key key;
        qint64 held = 0;   // bytes to resume from (0: start at the beginning)
        qint64 total = -1; // the server's length of the whole file; -1 while unknown
    };

    static constexpr qint64 MaxBytes = qint64(4) * 1024 * 1024 * 1024;
    static constexpr int MaxAgeDays = 14;

    explicit TPartialStore(const QString &folder, qint64 maxBytes = MaxBytes);

    // "$XDG_CACHE_HOME/mivo/partial" (or the platform's cache folder).
    static QString defaultFolder();
    // The request path a part is kept under: the server path without its "/sn/<n>" segment,
    // so a part survives another pen; an absolute link as it is.
    static QString keyPath(const QString &requestUrl);

    QString folder() const { return mFolder; }
    qint64 maxBytes() const { return mMaxBytes; }
    // The folder exists or could be made, and no one but its owner may enter it (one made
    // with other rights, by an earlier version, is narrowed to its owner).
    bool isUsable();

    // The part for key, checked against what is on disk. A part for another MD5 or size, one
    // without its length, or a length the data does not reach is dropped; a data file longer
    // than its recorded length is cut back. *notes receives a line for each thing done.
    Part open(const Key &key, QStringList *notes);
    // Records that length bytes of data are the part's, after syncing them to disk.
    bool checkpoint(Part &part, QFile &data, qint64 length);
    // Removes the part's files.
    void drop(const Part &part);
    // Removes parts unused for MaxAgeDays, data without a record, records without data, and
    // the oldest parts while all of them together exceed maxBytes, counting the part at
    // keepDataPath (being written) as keepBytes and every other part being written as what it
    // last asked for. No part being written is removed here: false when the parts being
    // written cannot fit together, and the others are then left as they are. *notes receives a
    // line for each part removed.
    bool prune(const QString &keepDataPath, qint64 keepBytes, QStringList *notes);
    // The data file a part of keyPath is kept in.
    QString dataPath(const QString &keyPath) const;
    // Marks the part at dataPath as being written by a transfer (or no longer).
    void setWriting(const QString &dataPath, bool writing);
    bool isWriting(const QString &dataPath) const;

private:
    static QString baseName(const QString &keyPath);
    bool writeMeta(const Part &part, qint64 length);

    QString mFolder;
    qint64 mMaxBytes;
    QHash<QString, qint64> mWriting; // file names of the parts being written, and the bytes they asked for
};
