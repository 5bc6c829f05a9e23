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
    // The digest as 32 lower-case hex digits; the empty text when the file cannot be opened
    // (a result all the same: it tells the receiver); nothing when stopped or a read failed,
    // since a digest of part of a file would pass for the file's own.
    static std::optional<QString> calculate(const QString &path, qint64 chunkSize,
                                            const std::atomic<bool> &stop, TLogger *logger);
};
