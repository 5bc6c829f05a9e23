#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

// Reads a file that was just written back from its device, to judge whether the device holds
// what was written: hashed (for the caller to compare with the MD5 it expects), or compared
// byte for byte with the file it was copied from. The file's pages must have been dropped from
// the system's cache first (TPartialFile does so), or the cache is read instead of the device.
// Stateless; used on the writing thread. A test may filter what is read (setFilter) to play a
// device that returns other bytes than were written.
class TReadBack
{
public:
    enum class Outcome { Read, ReadFailed, Mismatch, Stopped };

    // The MD5 of path's bytes in md5Hex (32 lower-case hex digits) when Read.
    static Outcome hash(const QString &path, const std::atomic<bool> *stop, QByteArray *md5Hex);
    // Read when path holds the same bytes as source, length included.
    static Outcome compare(const QString &path, const QString &source, const std::atomic<bool> *stop);

    // Called with every chunk read back, before it is judged; may be set from any thread.
    using Filter = std::function<void(char *data, qint64 size)>;
    static void setFilter(Filter filter);

private:
    static void filter(char *data, qint64 size);
};
