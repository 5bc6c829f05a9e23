#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>

// A file being written into a folder under a temporary name, moved over its final name only
// when complete: the final file is always either the old one or the whole new one. The
// temporary name starts with PartialFilePrefix, which no book file name can match, so a file
// left behind by a killed program or a pulled pen is recognised and removed later
// (removeLeftovers). Used on the file manager's thread; owns its open file.
class TPartialFile
{
public:
    static inline const QString PartialFilePrefix = QStringLiteral(".mivo-partial-");

    TPartialFile() = default;
    ~TPartialFile(); // discards an uncommitted file
    TPartialFile(const TPartialFile &) = delete;
    TPartialFile &operator=(const TPartialFile &) = delete;

    // Creates a new, empty temporary file in folder, opened for writing (plus extraMode, such
    // as Text); false when the folder is empty (unknown) or the file cannot be created.
    bool open(const QString &folder, QIODevice::OpenMode extraMode = {});
    QFile &file() { return mFile; }
    // Flushes the data to the device and moves the file over destination, replacing any
    // file of that name in one step. On failure the temporary file is removed.
    bool commit(const QString &destination);
    enum class Verdict { Committed, SyncFailed, ReadFailed, Mismatch, Stopped, RenameFailed };
    // Like commit, but first drops the file's pages from the system's cache and reads it back
    // from the device: only when the bytes there hash to md5Hex (32 lower-case hex digits) is
    // the file moved over destination. Otherwise it is removed. A set stop flag ends the
    // read-back early (Stopped).
    // readBack, when given, receives the digest read back.
    Verdict commitVerified(const QString &destination, const QByteArray &md5Hex,
                           const std::atomic<bool> *stop = nullptr, QByteArray *readBack = nullptr);
    // Closes and removes the temporary file.
    void discard();

    static bool isPartialFileName(const QString &fileName);
    // Removes every leftover temporary file directly inside folder and returns the paths
    // removed; failures are returned in failed.
    static QStringList removeLeftovers(const QString &folder, QStringList *failed = nullptr);

private:
    QFile mFile;
    bool mOpen = false;
};
