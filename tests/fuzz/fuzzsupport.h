#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets: an invariant that fails aborts with a message, so libFuzzer (or
// the corpus replay) records the input as a crash; a scratch folder for parsers that read files.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzSupport::fail(#condition, __FILE__, __LINE__);                                               \
    } while (0)

namespace FuzzSupport
{
[[noreturn]] void fail(const char *condition, const char *file, int line);
// Once per process: a QCoreApplication, a scratch folder, and the program's log inside it.
void initialise();
// Empties the log now and then (writeScratch calls it), so millions of runs do not fill memory.
void trimLog();
// A path in the scratch folder.
QString scratchPath(const QString &name);
// Writes the bytes to a scratch file and returns its path.
QString writeScratch(const QString &name, const QByteArray &data);
QByteArray bytes(const uint8_t *data, size_t size);
} // namespace FuzzSupport
