#include "fuzzsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
QString logPath;
quint64 runs = 0;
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
    // In memory where possible: a file written per run must not cost a disk write, nor a
    // sync when QSettings saves.
    const QString shm = QStringLiteral("/dev/shm");
    scratch = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable()
                  ? std::make_unique<QTemporaryDir>(shm + QStringLiteral("/mivo-fuzz-XXXXXX"))
                  : std::make_unique<QTemporaryDir>();
    if (!scratch->isValid())
        fail("scratch folder", __FILE__, __LINE__);
    // The parsers log into the scratch folder; trimLog keeps that file small.
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch->filePath(QStringLiteral("data"))));
    logPath = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                  .filePath(QStringLiteral("log.txt"));
}

void trimLog()
{
    // The logger appends, so emptying the file under it is safe.
    if (++runs % 1000 == 0 && QFileInfo(logPath).size() > 1024 * 1024)
        QFile::resize(logPath, 0);
}

QString scratchPath(const QString &name)
{
    return scratch->filePath(name);
}

QString writeScratch(const QString &name, const QByteArray &data)
{
    trimLog();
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
