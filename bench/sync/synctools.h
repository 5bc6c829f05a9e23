#pragma once

// bench_sync's pieces that do not involve the program: the pen's tmpfs, the standard tools'
// side, process CPU figures and checks of the bytes on the pen.
#include "cataloguegenerator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace SyncBench
{

// One catalogue book: its digests, the files the pen gets and the URLs they come from.
struct Book {
    SampleBook sample;
    SampleBookDigests digests;
    QStringList fileNames; // description, thumbnail, container[, script]
    QStringList urls;      // in the same order
};

// "1048576", "64K", "8M", "1G"; -1 when malformed.
qint64 parseSize(QString text);

// A private mount namespace, so the pen's tmpfs stays invisible to the host and goes with us.
// Needs root, and must run before the process has a second thread.
bool enterMountNamespace();

// A tmpfs mounted for the benchmark's lifetime; unmounted before the work folder is removed.
class Tmpfs
{
public:
    Tmpfs() = default;
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;
    ~Tmpfs();
    bool mount(const QString &path, qint64 size);

private:
    QByteArray mPath;
    bool mMounted = false;
};

// Removes every file and folder in the folder but the kept file names.
void emptyFolder(const QString &path, const QStringList &keep = {});
QString md5Of(const QString &path);

// CPU seconds of one thread of this process, or (who: RUSAGE_SELF, RUSAGE_CHILDREN) of the
// process or its finished children.
// The CPU time of the calling thread, to the nanosecond (the figures of /proc count in ticks).
double currentThreadCpuSeconds();
double threadCpuSeconds(pid_t tid);
double cpuSeconds(int who);

// The standard tools, one after the other: one curl fetching every file of every book over one
// connection, one md5sum over all of them, one cp onto the pen. A failed step stays at -1.
struct ToolTimes {
    double curl = -1, md5sum = -1, cp = -1;
    double cpu = 0; // of the three processes
    double total() const { return curl + md5sum + cp; }
};
ToolTimes runTools(const QList<Book> &books, const QString &downloads, const QString &penFolder,
                   QByteArray *md5sumOutput);

// curl alone fetching every file of every book, up to six transfers at once over connections
// it reuses (--parallel --parallel-max 6), as the best download tools do; -1 on failure.
double runCurlParallel(const QList<Book> &books, const QString &downloads);

// The copies in the folder carry the catalogue's bytes (and a description exists).
bool penMatches(const QList<Book> &books, const QString &folder);

} // namespace SyncBench
