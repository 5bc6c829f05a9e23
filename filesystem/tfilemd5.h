#pragma once

#include <QString>
#include <atomic>
#include <optional>

class TLogger;

// The MD5 of a file, read in fixed-size chunks so that a file of any size keeps memory flat.
// Used on the file manager's thread; reads the stop flag it is given, which another thread may
// set, before every chunk. Logs through the file-system category.
class TFileMD5
{
public:
    // The digest as 32 lower-case hex digits; nothing when the file cannot be opened or read,
    // or when stopped: a digest of part of a file (or of none) would pass for the file's own.
    static std::optional<QString> calculate(const QString &path, qint64 chunkSize,
                                            const std::atomic<bool> &stop, TLogger *logger);
};
