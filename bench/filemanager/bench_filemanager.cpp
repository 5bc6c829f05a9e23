// Times TFileManager's MD5 and copy of one large file against md5sum and cp on the same file
// and volume, and reports the peak memory the file manager needed on top of the resting
// process. Each tool runs once untimed to warm the page cache, then --runs timed rounds in
// alternating order; the best round of each counts.
#include "../common/benchsupport.h"
#include "../common/benchground.h"
#include "filesystem/tfilemanager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>


namespace
{

using BenchSupport::statusKiB;

// The fixed seed gives the same bytes for a given size on every run, and each 1 MiB block carries
// its own round number in its first 8 bytes.
bool writeSource(const QString &path, qint64 size)
{
    return BenchSupport::writeRandomFile(path, size, 42);
}

// Hands one operation to the manager on its thread and waits for its result.
double timeOperation(TFileManager *manager, const std::shared_ptr<TFileOperation> &operation)
{
    // The wait runs in a local loop on the main thread while the manager works on its own thread.
    // The lambda compares shared_ptr identity, so only the operation passed in ends the wait.
    QEventLoop loop;
    QObject::connect(manager, &TFileManager::fileOperationReady, &loop,
                     [&loop, operation](const std::shared_ptr<TFileOperation> &done) {
                         if (done == operation)
                             loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    // The connection is made before the hand-off, so a result that comes back quickly cannot be
    // missed. With manager as context, appendOperation runs on the manager's thread.
    QMetaObject::invokeMethod(manager, [manager, operation] { manager->appendOperation(operation); });
    loop.exec();
    // The measured time covers the queued hand-off, the work and the delivery of the signal back.
    // An operation that did not succeed gives -1.
    return operation->success ? timer.nsecsElapsed() / 1e9 : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("TFileManager MD5 and copy against md5sum and cp");
    parser.addHelpOption();
    parser.addOption({"size", "Size of the test file in bytes (default 1 GiB).", "bytes", "1073741824"});
    parser.addOption(
        {"folder", "Folder on the volume to test; it plays the pen's root.", "dir", QDir::tempPath()});
    parser.addOption({"runs", "Timed rounds per tool (default 3).", "n", "3"});
    parser.process(app);
    const qint64 size = parser.value("size").toLongLong();
    // A missing or non-numeric value reads as 0 and is raised to one round.
    const int runs = qMax(1, parser.value("runs").toInt());

    QTemporaryDir work(QDir(parser.value("folder")).filePath("bench-filemanager-XXXXXX"));
    QTemporaryDir logs;
    // A size of zero or less is reported through the same folder message.
    if (!work.isValid() || !logs.isValid() || size <= 0) {
        std::fprintf(stderr, "cannot use folder %s\n", qPrintable(parser.value("folder")));
        return 1;
    }
    // Keep the benchmark's log out of the user's log.
    qputenv("XDG_DATA_HOME", QFile::encodeName(logs.path()));
    // The work folder plays the pen: its "$mivo" folder is the book folder.
    const QString root = work.path();
    // This first call creates the ground with a provider that offers only the work folder as a
    // volume. Detection must then pick exactly that folder as the pen root, or the book folder
    // paths below would point elsewhere.
    TGround &ground = BenchSupport::ground([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    if (!ground.pen().detectPen() || ground.pen().penRootPath() != root) {
        std::fprintf(stderr, "could not set up the pen folder\n");
        return 1;
    }

    // The source sits at the pen root, outside the book folder. The manager's copy lands in the
    // book folder under the same name, and cp's copy sits beside it.
    const QString source = QDir(root).filePath("00001_en.ouf");
    const QString managerCopy = QDir(ground.pen().bookFolderPath()).filePath("00001_en.ouf");
    const QString cpCopy = QDir(ground.pen().bookFolderPath()).filePath("cp-copy.ouf");
    std::printf("volume %s (%s), file %lld bytes, %d timed rounds\n", qPrintable(root),
                QStorageInfo(root).fileSystemType().constData(), size, runs);
    // The volume must hold the source and both copies plus a 64 MiB margin. For the 1 GiB default
    // that is 3 GiB + 64 MiB.
    if (QStorageInfo(root).bytesAvailable() < 3 * size + (64 << 20)) {
        std::fprintf(stderr, "not enough space for the file and two copies\n");
        return 1;
    }
    if (!writeSource(source, size)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(source));
        return 1;
    }

    // The manager is built on the main thread and then moved. From here on it is reached only
    // through queued calls.
    TFileManager *manager = new TFileManager(BenchSupport::ground().pen(), BenchSupport::ground().settings());
    QThread thread;
    manager->moveToThread(&thread);
    thread.start();
    QThread::msleep(100);
    // This is the resting RSS, sampled after the manager and its thread exist but before any file
    // work.
    const qint64 restKiB = statusKiB("VmRSS:");

    const auto md5Op = [&] {
        return std::make_shared<TFileOperation>(source, TFileOperationType::BookFileMD5, 1);
    };
    const auto copyOp = [&] {
        // Removing the previous copy first makes each copy write a new file instead of meeting an
        // existing target.
        QFile::remove(managerCopy);
        auto op = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        op->parameters.bookId = 1;
        return op;
    };
    // With sync, the time of syncing the copy is added, so it can be set against the manager copy,
    // which includes its fsync. Either step failing gives -1.
    const auto cp = [&](bool sync) {
        QFile::remove(cpCopy);
        double seconds = BenchSupport::timeProcess("cp", {source, cpCopy});
        if (sync && seconds >= 0) {
            const double syncSeconds = BenchSupport::timeProcess("sync", {cpCopy});
            seconds = syncSeconds < 0 ? -1 : seconds + syncSeconds;
        }
        return seconds;
    };

    // Warm-up, untimed; also checks that both sides agree on the digest.
    QByteArray md5sumOutput;
    BenchSupport::timeProcess("md5sum", {source}, &md5sumOutput);
    auto check = md5Op();
    timeOperation(manager, check);
    const QString digest = check->parameters.md5.value_or(QString());
    // md5sum's output begins with the hex digest. An empty digest would prefix-match any output,
    // so it is rejected as well.
    if (!md5sumOutput.startsWith(digest.toLatin1()) || digest.isEmpty()) {
        std::fprintf(stderr, "digests differ: %s / %s\n", md5sumOutput.constData(), qPrintable(digest));
        return 1;
    }
    // These untimed runs warm the page cache and create the book-folder files before timing
    // starts.
    cp(false);
    timeOperation(manager, copyOp());

    // Each slot starts at 1e9 s, so the first real time always replaces it.
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9}; // md5sum, manager md5, cp, manager copy, cp + sync
    // Any failed timed run ends the program with exit code 1 rather than counting as a time.
    const auto keep = [](double &slot, double seconds) {
        if (seconds < 0) {
            std::fprintf(stderr, "a timed run failed\n");
            std::exit(1);
        }
        slot = qMin(slot, seconds);
    };
    for (int round = 0; round < runs; ++round) {
        // On odd rounds the manager goes first and on even rounds the other tool does, starting
        // with md5sum and cp in round 0.
        const bool ourFirst = round % 2;
        if (ourFirst)
            keep(best[1], timeOperation(manager, md5Op()));
        keep(best[0], BenchSupport::timeProcess("md5sum", {source}));
        if (!ourFirst)
            keep(best[1], timeOperation(manager, md5Op()));
        if (ourFirst)
            keep(best[3], timeOperation(manager, copyOp()));
        keep(best[2], cp(false));
        if (!ourFirst)
            keep(best[3], timeOperation(manager, copyOp()));
        keep(best[4], cp(true));
    }
    // VmHWM is the peak RSS over the whole process life, warm-up rounds included.
    const qint64 peakKiB = statusKiB("VmHWM:");

    // The thread is stopped and joined before the delete, so the manager is never freed while its
    // thread still runs.
    thread.quit();
    thread.wait();
    delete manager;

    const double mib = size / 1048576.0;
    std::printf("md5sum         %7.3f s  %8.1f MiB/s\n", best[0], mib / best[0]);
    std::printf("manager md5    %7.3f s  %8.1f MiB/s\n", best[1], mib / best[1]);
    std::printf("cp             %7.3f s  %8.1f MiB/s\n", best[2], mib / best[2]);
    std::printf("cp + sync      %7.3f s  %8.1f MiB/s\n", best[4], mib / best[4]);
    std::printf("manager copy   %7.3f s  %8.1f MiB/s  (includes fsync before the rename)\n", best[3],
                mib / best[3]);
    // A ratio of times is the inverse ratio of throughputs. For example, md5sum 2.0 s against
    // manager 2.1 s gives 0.952, so the goal is met.
    const double md5Ratio = best[0] / best[1];
    const double copyRatio = best[2] / best[3];
    // For example, a peak of 90000 KiB over a rest of 40000 KiB gives +48.8 MiB, so the goal is
    // met.
    const double peakMiB = (peakKiB - restKiB) / 1024.0;
    std::printf("MD5 ratio  (manager / md5sum throughput): %.3f  goal >= 0.95  %s\n", md5Ratio,
                md5Ratio >= 0.95 ? "met" : "MISSED");
    std::printf("copy ratio (manager / cp throughput):     %.3f  goal >= 0.80  %s\n", copyRatio,
                copyRatio >= 0.8 ? "met" : "MISSED");
    // This ratio is only reported; no goal is checked against it.
    std::printf("copy ratio (manager / cp + sync):         %.3f\n", best[4] / best[3]);
    std::printf("memory: at rest %.1f MiB RSS, peak %.1f MiB (VmHWM), +%.1f MiB  goal < 64  %s\n",
                restKiB / 1024.0, peakKiB / 1024.0, peakMiB, peakMiB < 64 ? "met" : "MISSED");
    return 0;
}
