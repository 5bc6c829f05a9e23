#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace FuzzSupport
{
namespace
{
std::unique_ptr<QTemporaryDir> scratch;
} // namespace

void fail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "FUZZ_CHECK failed: %s at %s:%d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

void initialise()
{
    if (scratch)
        return;
    static int argc = 1;
    static char name[] = "mivo_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    scratch = std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        fail("scratch folder", __FILE__, __LINE__);
    // The parsers log; millions of runs must not fill the disk with the same lines.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch->filePath(QStringLiteral("data"))));
    const QString logFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(logFolder);
    QFile::link(QStringLiteral("/dev/null"), QDir(logFolder).filePath(QStringLiteral("log.txt")));
}

QString scratchPath(const QString &name)
{
    return scratch->filePath(name);
}

QString writeScratch(const QString &name, const QByteArray &data)
{
    const QString path = scratchPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        fail("scratch file written", __FILE__, __LINE__);
    return path;
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace FuzzSupport
