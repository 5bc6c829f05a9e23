// Times TNetworkManager downloading one large container from the local book server against
// curl fetching the same URL into the same folder, and reports the peak memory the manager
// needed on top of the resting process. The server runs as its own process so its buffers do
// not count. Each side runs once untimed (warming the page cache and checking the bytes),
// then --runs timed rounds in alternating order; the best round of each counts.
#include "../common/benchsupport.h"
#include "../common/benchground.h"
#include "network/tnetworkmanager.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>


namespace
{

// The same id names the container file in the catalogue and the book in the manager's request.
constexpr int BookId = 1;

using BenchSupport::statusKiB;

bool writeContainer(const QString &path, qint64 size)
{
    // The seed differs from the file manager benchmark's, but any fixed seed gives the same
    // container for a given size on every run.
    return BenchSupport::writeRandomFile(path, size, 7);
}

// cmp -s exits 0 only for identical files. A cmp that crashes or fails counts as a difference.
bool sameFiles(const QString &a, const QString &b)
{
    QProcess cmp;
    cmp.start(QStringLiteral("cmp"), {QStringLiteral("-s"), a, b});
    return cmp.waitForFinished(-1) && cmp.exitStatus() == QProcess::NormalExit && cmp.exitCode() == 0;
}

// The old target is removed so curl writes a fresh file. --fail turns an HTTP error status into a
// nonzero exit. The time includes starting the curl process.
double timeCurl(const QString &url, const QString &target)
{
    QFile::remove(target);
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sS"), QStringLiteral("--fail"), QStringLiteral("-o"), target, url});
    curl.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return seconds;
}

// Hands one container request to the manager on its thread and waits for it to come back.
// target names the file it stored (each download has a folder of its own); the previous
// round's file and folder are removed first.
double timeManager(TNetworkManager *manager, QString &target, qint64 size)
{
    // On the first call target is empty and nothing is removed. rmdir only succeeds on an empty
    // folder, so the file goes first.
    if (!target.isEmpty()) {
        QFile::remove(target);
        QDir().rmdir(QFileInfo(target).absolutePath());
    }
    // The request asks for book BookId in area "en", carrying the serial number the ground's
    // hardware reports.
    auto request = std::make_shared<TNetworkRequest>(
        TRequestType::BookContainer, TRequestParameters::book(BookId, QStringLiteral("en")), 1,
        BenchSupport::ground().hardware().serialNumberValue());
    QEventLoop loop;
    // The connection is made before the hand-off so a fast reply cannot be missed. Only the
    // identical request pointer ends the wait.
    QObject::connect(manager, &TNetworkManager::bookResponseReady, &loop,
                     [&loop, request](const std::shared_ptr<TNetworkRequest> &done) {
                         if (done == request)
                             loop.quit();
                     });
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(manager, [manager, request] { manager->appendRequest(request); });
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // With no stored file, target becomes empty. Its size then reads 0, which fails the size check
    // for any positive size.
    target = request->file ? request->file->fileName() : QString();
    // Both a Success status and exactly size bytes on disk are required.
    if (request->status != TRequestStatus::Success || QFileInfo(target).size() != size) {
        std::fprintf(stderr, "manager download failed: status %d, %lld bytes\n", int(request->status),
                     QFileInfo(target).size());
        return -1;
    }
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("TNetworkManager download against curl from the local book server");
    parser.addHelpOption();
    parser.addOption({"size", "Size of the container in bytes (default 1 GiB).", "bytes", "1073741824"});
    parser.addOption({"folder", "Folder for the catalogue and the downloads.", "dir", QDir::tempPath()});
    parser.addOption({"runs", "Timed rounds per side (default 3).", "n", "3"});
    parser.process(app);
    const qint64 size = parser.value("size").toLongLong();
    // A missing or non-numeric value reads as 0 and is raised to one round.
    const int runs = qMax(1, parser.value("runs").toInt());

    QTemporaryDir work(QDir(parser.value("folder")).filePath("bench-network-XXXXXX"));
    if (!work.isValid() || size <= 0) {
        std::fprintf(stderr, "cannot use folder %s\n", qPrintable(parser.value("folder")));
        return 1;
    }
    const QString catalogue = work.filePath("catalogue");
    const QString downloads = work.filePath("downloads");
    QDir().mkpath(downloads);
    // The volume must hold the catalogue's container plus the manager's and curl's downloads, with
    // a 64 MiB margin.
    if (QStorageInfo(work.path()).bytesAvailable() < 3 * size + (64 << 20)) {
        std::fprintf(stderr, "not enough space for the container and two downloads\n");
        return 1;
    }
    // Padding BookId to five digits gives books/00001_en.ouf.
    const QString source =
        QDir(catalogue).filePath(QStringLiteral("books/%1_en.ouf").arg(BookId, 5, 10, QLatin1Char('0')));
    if (!writeContainer(source, size)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(source));
        return 1;
    }

    QProcess server;
    // The tool is asked for port 0, and the authority it prints is read back. An empty result
    // means no "Serving" line came within 10 s.
    const QString authority =
        BenchSupport::startBookServer(server, QStringLiteral(MIVO_BOOKSERVER_PATH), catalogue);
    if (authority.isEmpty()) {
        std::fprintf(stderr, "the book server did not start: %s\n",
                     server.readAllStandardError().constData());
        return 1;
    }

    // The benchmark's log, settings and pen stay inside the work folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
    // The volume provider returns no volumes, so no pen is found here.
    TGround &ground = BenchSupport::ground([] { return QList<TVolume>(); });
    ground.folders().setAppDirPath(work.path());
    ground.settings().open(work.filePath("settings.ini"));
    ground.settings().setValue(TSettingKey::Serial, QStringLiteral("00:00:00:00:01:0A"));
    // The server and scheme settings point the manager at the local server over plain HTTP.
    ground.settings().setValue(TSettingKey::Server, authority);
    ground.settings().setValue(TSettingKey::URLScheme, QStringLiteral("http"));
    // The id goes in unpadded, and the serial is the one the hardware reports after the setting
    // above.
    const QString url = QStringLiteral("http://%1/book-files/get/id/%2/area/en/type/archive/sn/%3/")
                            .arg(authority)
                            .arg(BookId)
                            .arg(ground.hardware().serialNumberValue());
    QString managerTarget;
    const QString curlTarget = QDir(downloads).filePath(QStringLiteral("curl.ouf"));

    TNetworkManager::Config config;
    // Downloads go to the same folder as curl's output, so both write to the same volume.
    config.tempFolderPath = downloads;
    config.reachabilityReports = false;
    auto *manager = new TNetworkManager(BenchSupport::ground().settings(), BenchSupport::ground().folders(), BenchSupport::ground().hardware(), config);
    QThread thread;
    manager->moveToThread(&thread);
    // init runs on the manager's own thread once that thread starts.
    QObject::connect(&thread, &QThread::started, manager, &TNetworkManager::init);
    thread.start();
    // The pause gives init time to run before the resting RSS is sampled.
    QThread::msleep(200);
    const qint64 restKiB = statusKiB("VmRSS:");

    std::printf("volume %s (%s), container %lld bytes, %d timed rounds, server %s\n", qPrintable(work.path()),
                QStorageInfo(work.path()).fileSystemType().constData(), size, runs, qPrintable(authority));

    // Warm-up, untimed; both sides must store the container byte for byte.
    if (timeManager(manager, managerTarget, size) < 0 || timeCurl(url, curlTarget) < 0)
        return 1;
    if (!sameFiles(source, managerTarget) || !sameFiles(source, curlTarget)) {
        std::fprintf(stderr, "a download differs from the container\n");
        return 1;
    }

    double bestManager = 1e9, bestCurl = 1e9;
    for (int round = 0; round < runs; ++round) {
        // The manager goes first on even rounds and curl first on odd ones.
        const bool ourFirst = round % 2 == 0;
        double m = -1, c = -1;
        if (ourFirst)
            m = timeManager(manager, managerTarget, size);
        c = timeCurl(url, curlTarget);
        if (!ourFirst)
            m = timeManager(manager, managerTarget, size);
        // Any failed download ends the benchmark with exit code 1.
        if (m < 0 || c < 0)
            return 1;
        std::printf("round %d: manager %.3f s, curl %.3f s\n", round + 1, m, c);
        bestManager = qMin(bestManager, m);
        bestCurl = qMin(bestCurl, c);
    }
    // The peak covers the whole process life, including the warm-up download.
    const qint64 peakKiB = statusKiB("VmHWM:");

    // The manager's thread stops before the manager is deleted. The server is stopped last, with
    // up to 5 s to exit.
    thread.quit();
    thread.wait();
    delete manager;
    server.terminate();
    server.waitForFinished(5000);

    const double mib = size / 1048576.0;
    // curl's time over the manager's is the manager's throughput over curl's. For example, curl
    // 1.6 s against manager 1.9 s gives 0.84, so the goal is met.
    const double ratio = bestCurl / bestManager;
    // This is the peak RSS above the resting RSS sampled after init, in MiB.
    const double overMiB = (peakKiB - restKiB) / 1024.0;
    std::printf("network manager: %.1f MiB/s (best %.3f s)\n", mib / bestManager, bestManager);
    std::printf("curl:            %.1f MiB/s (best %.3f s)\n", mib / bestCurl, bestCurl);
    std::printf("ratio manager/curl: %.2f (goal >= 0.80) %s\n", ratio, ratio >= 0.8 ? "met" : "MISSED");
    std::printf("memory: at rest %.1f MiB, peak %.1f MiB, %.1f MiB over rest (goal < 64) %s\n",
                restKiB / 1024.0, peakKiB / 1024.0, overMiB, overMiB < 64 ? "met" : "MISSED");
    return 0;
}
