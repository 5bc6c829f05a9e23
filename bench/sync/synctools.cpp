/*
 * Helpers for the sync benchmark. They parse sizes, enter a private mount namespace and mount a
 * tmpfs pen, empty folders, and read CPU time per thread, for the process or for its children.
 * They also run curl, md5sum and cp one after the other, or curl alone in parallel, and check a
 * folder's files against the digests each Book carries. runTools and runCurlParallel empty their
 * output folders first, so every round starts from nothing.
 */
#include "synctools.h"

#include "../common/benchsupport.h"

#include "library/tbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <ctime>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace SyncBench
{

// A trailing K, M or G, in either case, multiplies by 1024, 1024² or 1024³, so "8M" gives 8388608
// and "12" gives 12. Text that still does not parse, such as "8MB" or an empty string, gives -1.
qint64 parseSize(QString text)
{
    qint64 factor = 1;
    const QChar unit = text.isEmpty() ? QChar() : text.back().toUpper();
    if (unit == 'K' || unit == 'M' || unit == 'G') {
        factor = unit == 'K' ? 1024 : unit == 'M' ? 1024 * 1024 : 1024 * 1024 * 1024;
        text.chop(1);
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value * factor : -1;
}

bool enterMountNamespace()
{
    // Making / recursively private after unshare keeps the tmpfs mounted later from propagating
    // outside this namespace; a non-root effective user gets false without trying either step.
    return geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

Tmpfs::~Tmpfs()
{
    // MNT_DETACH unmounts lazily, so files still open on the pen do not make the unmount fail.
    if (mMounted)
        ::umount2(mPath.constData(), MNT_DETACH);
}

bool Tmpfs::mount(const QString &path, qint64 size)
{
    const QByteArray options = "size=" + QByteArray::number(size);
    mPath = QFile::encodeName(path);
    // The mount point is created first, and mMounted records success so the destructor unmounts
    // only what this call mounted.
    mMounted =
        QDir().mkpath(path) && ::mount("tmpfs", mPath.constData(), "tmpfs", 0, options.constData()) == 0;
    return mMounted;
}

void emptyFolder(const QString &path, const QStringList &keep)
{
    QDir dir(path);
    // Only top-level files can be spared by keep; every subfolder is removed whole, even one whose
    // name is in keep.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!keep.contains(name))
            dir.remove(name);
    }
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir(dir.filePath(name)).removeRecursively();
}

QString md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A missing or unreadable file gives an empty string rather than a digest.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

double threadCpuSeconds(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which may hold spaces: state is field 3, utime 14, stime 15.
    const QByteArray line = stat.readAll();
    // Cutting after ") " makes index 0 the state, so utime and stime land at indexes 11 and 12;
    // their tick counts become seconds through the clock-tick rate.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12
               ? (fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK))
               : -1;
}

double currentThreadCpuSeconds()
{
    timespec now{};
    // This counts the calling thread alone, so the GUI thread's figure leaves out the workers.
    return clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) == 0 ? now.tv_sec + now.tv_nsec / 1e9 : -1;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // With RUSAGE_CHILDREN only children that have ended and been waited for are counted.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

ToolTimes runTools(const QList<Book> &books, const QString &downloads, const QString &penFolder,
                   QByteArray *md5sumOutput)
{
    emptyFolder(downloads);
    emptyFolder(penFolder);
    QStringList curlArguments{QStringLiteral("-sS"), QStringLiteral("--fail")};
    QStringList files;
    for (const Book &book : books) {
        // urls and fileNames pair by index, so one curl call writes each URL to its own named
        // file.
        for (qsizetype i = 0; i < book.urls.size(); ++i) {
            files << QDir(downloads).filePath(book.fileNames.at(i));
            curlArguments << QStringLiteral("-o") << files.last() << book.urls.at(i);
        }
    }
    ToolTimes times;
    // Each stage stops the run at the first negative time, leaving later fields as ToolTimes
    // initialises them.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    times.curl = BenchSupport::timeProcess(QStringLiteral("curl"), curlArguments);
    if (times.curl < 0)
        return times;
    times.md5sum = BenchSupport::timeProcess(QStringLiteral("md5sum"), files, md5sumOutput);
    if (times.md5sum < 0)
        return times;
    // The pen folder comes last, so cp takes it as the target directory.
    times.cp = BenchSupport::timeProcess(QStringLiteral("cp"), files + QStringList{penFolder});
    times.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    return times;
}

double runCurlParallel(const QList<Book> &books, const QString &downloads)
{
    emptyFolder(downloads);
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("--parallel"),
                          QStringLiteral("--parallel-max"), QStringLiteral("6")};
    for (const Book &book : books) {
        for (qsizetype i = 0; i < book.urls.size(); ++i)
            arguments << QStringLiteral("-o") << QDir(downloads).filePath(book.fileNames.at(i))
                      << book.urls.at(i);
    }
    return BenchSupport::timeProcess(QStringLiteral("curl"), arguments);
}

bool penMatches(const QList<Book> &books, const QString &folder)
{
    for (const Book &book : books) {
        const QDir dir(folder);
        const int id = book.sample.id;
        const QString area = book.sample.area;
        // The description is only checked to exist; the container, the thumbnail and any script
        // must match their digests.
        if (md5Of(dir.filePath(bookFileName(id, area, TBookFileType::Container))) != book.digests.fileMD5 ||
            md5Of(dir.filePath(bookFileName(id, area, TBookFileType::Thumbnail))) != book.digests.thumbMD5 ||
            (book.sample.withScript &&
             md5Of(dir.filePath(bookFileName(id, area, TBookFileType::Script))) != book.digests.scriptMD5) ||
            !QFile::exists(dir.filePath(bookFileName(id, area, TBookFileType::Description)))) {
            std::fprintf(stderr, "book %d differs from the catalogue in %s\n", id, qPrintable(folder));
            return false;
        }
    }
    return true;
}

} // namespace SyncBench
