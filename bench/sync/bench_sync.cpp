// Times the whole program syncing N wanted books from the local book server onto a pen (the
// main manager with its three worker threads: download, MD5, copy hashed as written, read-back
// from the volume, cache file) against the standard tools doing the same bytes one after the
// other: one curl fetching every file, one md5sum hashing them, one cp putting them on the
// pen. The server runs as its own process so its buffers do not count; the pen is a tmpfs in
// a private mount namespace (needs root). Each side runs once untimed (warming the page cache
// and checking the bytes), then --runs timed rounds in alternating order; the best round of
// each side counts, and since the machine's load can shift between rounds, the median of each
// round's own ratio is shown beside it. The CPU time of each worker thread and of the tools
// tells what bounds the program where the wall times are disturbed. Memory is the program's
// peak RSS over the resting process across all rounds. With --window the program runs inside
// its real main window (offscreen), and the GUI thread's CPU share during the sync is reported:
// progress reports, capacity figures and cell repaints must leave it calm.
#include "../common/benchsupport.h"
#include "../common/benchground.h"
#include "ground/tlogger.h"
#include "app/tmainmanager.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"
#include "filesystem/tfilemanager.h"
#include "library/tbook.h"
#include "library/tbookmodel.h"
#include "library/tlibrary.h"
#include "synctools.h"
#include "view/tbookmodelmirror.h"
#include "ui/tmainwidget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItem>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>


namespace
{

using BenchSupport::statusKiB;
using namespace SyncBench;

// The kernel's id of the worker's thread, asked on that thread.
template <typename Worker> pid_t workerThreadId(Worker *worker)
{
    pid_t tid = 0;
    QMetaObject::invokeMethod(
        worker, [&tid] { tid = gettid(); }, Qt::BlockingQueuedConnection);
    return tid;
}

// Every wanted book ready in the GUI thread's mirror, as the window would show it. Books are
// looked at from the first one not yet seen ready (*from), so a poll costs little of the GUI
// thread the workers share the cores with.
bool allReady(TBookModelMirror &mirror, const QList<Book> &books, qsizetype *from)
{
    for (; *from < books.size(); ++*from) {
        QStandardItem *item = mirror.model().bookItem(books.at(*from).sample.id);
        const auto state = item ? TBookModel::book(item) : nullptr;
        if (!state || !state->ready)
            return false;
    }
    return true;
}

// Wall time of one program run and the CPU time its threads took.
struct ProgramTimes {
    double wall = -1;
    double files = 0, network = 0, library = 0; // the three workers' threads
    double process = 0;                         // every thread, the GUI thread's included
    double gui = 0;     // the GUI thread alone, from the window's first paint to the end
    double guiWall = 0; // the wall time of that same stretch
};

// The program from a fresh start to every wanted book ready: the pen holds the system files,
// the settings and a wanted list naming every book, nothing else.
ProgramTimes runProgram(const QList<Book> &books, const TMainManagerConfig &config, const QString &bookFolder,
                        const QStringList &keep, double timeoutSeconds, bool withWindow)
{
    emptyFolder(bookFolder, keep);
    emptyFolder(config.network.tempFolderPath);
    QFile tbd(QDir(bookFolder).filePath(QStringLiteral("tbd.txt")));
    ProgramTimes times;
    if (!tbd.open(QIODevice::WriteOnly))
        return times;
    for (const Book &book : books)
        tbd.write(QByteArray::number(book.sample.id) + "\r\n");
    tbd.close();

    QEventLoop loop;
    QTimer poll;
    QElapsedTimer timer;
    bool done = false;
    qsizetype readySoFar = 0;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    double guiBefore = currentThreadCpuSeconds();
    qint64 guiStartNs = 0;
    timer.start();
    // The window starts its main manager itself, at the end of its construction.
    std::unique_ptr<TMainWidget> window;
    std::unique_ptr<TMainManager> ownManager;
    std::unique_ptr<TBookModelMirror> ownMirror;
    if (withWindow) {
        window = std::make_unique<TMainWidget>(BenchSupport::ground(), nullptr, config);
        window->show();
        // Building and first painting the window is a one-off; the sync's share starts once the
        // window is on the screen and painted.
        QElapsedTimer exposing;
        exposing.start();
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) && exposing.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        guiBefore = currentThreadCpuSeconds();
        guiStartNs = timer.nsecsElapsed();
    } else {
        ownManager = std::make_unique<TMainManager>(BenchSupport::ground(), config);
        ownMirror = std::make_unique<TBookModelMirror>();
        ownMirror->attach(ownManager->library()->publisher());
    }
    TMainManager &manager = window ? window->mainManager() : *ownManager;
    TBookModelMirror &mirror = window ? window->bookMirror() : *ownMirror;
    // A short poll rather than a busy loop: the GUI thread must not take a core from the workers.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        done = allReady(mirror, books, &readySoFar);
        if (done || timer.elapsed() > timeoutSeconds * 1000)
            loop.quit();
    });
    if (!window)
        manager.start();
    // With the window the GUI thread is what is measured: a slower poll stays out of its figure.
    poll.start(withWindow ? 50 : 5);
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    times.process = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    times.gui = currentThreadCpuSeconds() - guiBefore;
    times.guiWall = (timer.nsecsElapsed() - guiStartNs) / 1e9;
    if (!done) {
        std::fprintf(stderr, "not every book was ready after %.0f s; see %s\n", timeoutSeconds,
                     qPrintable(TLogger::instance()->filePath()));
        return times;
    }
    // The workers' threads are new with each manager, so their whole CPU time is this run's.
    times.files = threadCpuSeconds(workerThreadId(manager.fileManager()));
    times.network = threadCpuSeconds(workerThreadId(manager.networkManager()));
    times.library = threadCpuSeconds(workerThreadId(manager.library()));
    times.wall = seconds;
    return times;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt starts any thread: unshare() refuses a process with several.
    const bool inNamespace = enterMountNamespace();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The whole program syncing N books against curl, md5sum and cp");
    parser.addHelpOption();
    parser.addOption({"books", "Wanted books (default 20).", "n", "20"});
    parser.addOption({"size", "Container size of each book (K, M, G suffixes; default 8M).", "bytes", "8M"});
    parser.addOption({"folder", "Folder for the catalogue and the downloads.", "dir", QDir::tempPath()});
    parser.addOption({"runs", "Timed rounds per side (default 3).", "n", "3"});
    parser.addOption({"keep", "Keep the work folder (catalogue, program log) and print where it is."});
    parser.addOption({"latency",
                      "Hold every answer of the book server this long (ms), as a distant server would; the "
                      "program is then set against curl alone and the server's TCP connections are counted.",
                      "ms", "0"});
    parser.addOption({"window", "Run the program inside its main window and report the GUI thread's CPU."});
    parser.addOption(
        {"slots", "Downloads the program runs at once (default: the program's own, 4).", "n", "4"});
    parser.addOption({"large", "Of them containers and updates (default: the program's own, 2).", "n", "2"});
    parser.process(app);
    const int count = parser.value("books").toInt();
    const qint64 size = parseSize(parser.value("size"));
    const int runs = qMax(1, parser.value("runs").toInt());
    const int latency = qMax(0, parser.value("latency").toInt());
    const bool withWindow = parser.isSet("window");
    const int transferSlots = parser.value("slots").toInt();
    if (!inNamespace) {
        std::fprintf(stderr, "needs root: the pen is a tmpfs in a private mount namespace\n");
        return 1;
    }
    if (count <= 0 || size <= 0) {
        std::fprintf(stderr, "invalid --books or --size\n");
        return 1;
    }

    QTemporaryDir work(QDir(parser.value("folder")).filePath("bench-sync-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot use folder %s\n", qPrintable(parser.value("folder")));
        return 1;
    }
    work.setAutoRemove(!parser.isSet("keep"));
    // The program's temporary downloads, the curl downloads and the catalogue all need room.
    if (QStorageInfo(work.path()).bytesAvailable() < 3 * count * (size + (1 << 20)) + (64 << 20)) {
        std::fprintf(stderr, "not enough space in %s\n", qPrintable(work.path()));
        return 1;
    }
    // The benchmark's log and first-start settings stay inside the work folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath("data")));
    QDir::setCurrent(work.path());

    // The catalogue: wanted books are asked for in English, so every book is an English one.
    const QString catalogue = work.filePath("catalogue");
    CatalogueGenerator generator(catalogue);
    QList<Book> books;
    for (SampleBook sample : CatalogueGenerator::sampleBooks(count, size)) {
        sample.area = QStringLiteral("en");
        Book book;
        book.sample = sample;
        if (!generator.writeBook(sample, &book.digests)) {
            std::fprintf(stderr, "%s\n", qPrintable(generator.errorString()));
            return 1;
        }
        books << book;
    }
    if (books.size() != count || !generator.writeSystemFiles()) {
        std::fprintf(stderr, "could not write the catalogue: %s\n", qPrintable(generator.errorString()));
        return 1;
    }

    QProcess server;
    const QString authority = BenchSupport::startBookServer(
        server, QStringLiteral(MIVO_BOOKSERVER_PATH), catalogue,
        {QStringLiteral("--latency"), QString::number(latency), QStringLiteral("--count-connections")});
    // The server prints "connections: N open: M" as it accepts each one; the latest N is the
    // count so far, M how many were open at once then.
    int connectionsSeen = 0;
    int mostOpen = 0; // since the last reset
    auto connections = [&server, &connectionsSeen, &mostOpen] {
        static const QRegularExpression line(QStringLiteral("connections: (\\d+) open: (\\d+)"));
        server.waitForReadyRead(50);
        auto it = line.globalMatch(QString::fromUtf8(server.readAllStandardOutput()));
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            connectionsSeen = match.captured(1).toInt();
            mostOpen = qMax(mostOpen, match.captured(2).toInt());
        }
        return connectionsSeen;
    };
    generator.setBaseUrl(QStringLiteral("http://") + authority);
    if (authority.isEmpty() || !generator.writeVersionFiles(CatalogueGenerator::defaultAppUpdate(),
                                                            CatalogueGenerator::defaultCdfsUpdate())) {
        std::fprintf(stderr, "the book server did not start: %s\n",
                     server.readAllStandardError().constData());
        return 1;
    }

    // The pen: one tmpfs holding the program's book folder and the folder cp copies into.
    const QString root = work.filePath("pen");
    const qint64 penSize = 2 * count * (size + (1 << 20)) + TPenLocation::PenReserveBytes + (64 << 20);
    Tmpfs pen;
    if (!pen.mount(root, penSize)) {
        std::fprintf(stderr, "could not mount a tmpfs at %s\n", qPrintable(root));
        return 1;
    }
    QDir(root).mkdir(QStringLiteral("$mivo"));
    const QString cpFolder = QDir(root).filePath(QStringLiteral("cp"));
    QDir(root).mkdir(QStringLiteral("cp"));
    TGround &ground = BenchSupport::ground([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    ground.folders().setAppDirPath(work.path());
    if (!ground.pen().detectPen() || ground.pen().penRootPath() != root) {
        std::fprintf(stderr, "could not set up the pen\n");
        return 1;
    }
    const QString bookFolder = ground.pen().bookFolderPath();
    ground.settings().open(QDir(bookFolder).filePath(QStringLiteral("settings.ini")));
    ground.settings().setValue(TSettingKey::Server, authority);
    ground.settings().setValue(TSettingKey::Locale, QStringLiteral("en_US"));
    ground.settings().setValue(TSettingKey::Language, QStringLiteral("English"));
    // The system files are on the pen already, so only the books are synced.
    QStringList keep{QStringLiteral("settings.ini")};
    for (const QString &name : CatalogueGenerator::systemFileNames()) {
        if (!QFile::copy(CatalogueLayout::systemFilePath(catalogue, name), QDir(bookFolder).filePath(name))) {
            std::fprintf(stderr, "could not put system file %s on the pen\n", qPrintable(name));
            return 1;
        }
        keep << name;
    }

    const qint64 sn = ground.hardware().serialNumberValue();
    const QString base = QStringLiteral("http://") + authority;
    for (Book &book : books) {
        const int id = book.sample.id;
        const QString area = book.sample.area;
        book.fileNames << bookFileName(id, area, TBookFileType::Description)
                       << bookFileName(id, area, TBookFileType::Thumbnail)
                       << bookFileName(id, area, TBookFileType::Container);
        book.urls << base + CatalogueLayout::descriptionRequestPath(id, area, sn)
                  << base + CatalogueLayout::thumbnailRequestPath(id, area, sn)
                  << base + CatalogueLayout::containerRequestPath(id, area, sn);
        if (book.sample.withScript) {
            book.fileNames << bookFileName(id, area, TBookFileType::Script);
            book.urls << base + CatalogueLayout::scriptRequestPath(id, sn);
        }
    }

    // The program's own intervals, its downloads beside curl's.
    TMainManagerConfig config;
    config.network.reachabilityReports = false;
    config.network.maxTransfers = transferSlots;
    config.network.maxLarge = parser.value("large").toInt();
    config.network.tempFolderPath = work.filePath("program-downloads");
    // Kept parts beside the downloads, so a finished one is moved, not copied.
    config.network.partialFolderPath = work.filePath("program-partial");
    const QString curlFolder = work.filePath("curl-downloads");
    QDir().mkpath(config.network.tempFolderPath);
    QDir().mkpath(curlFolder);
    const double timeoutSeconds = 120 + count * size / double(1 << 20);

    std::printf(
        "%d books of %lld bytes (%d with a script), pen %s (%s), downloads in %s (%s), "
        "%d timed rounds, server %s, latency %d ms, %d transfer slots\n",
        count, size,
        int(std::count_if(books.cbegin(), books.cend(), [](const Book &b) { return b.sample.withScript; })),
        qPrintable(root), QStorageInfo(root).fileSystemType().constData(), qPrintable(work.path()),
        QStorageInfo(work.path()).fileSystemType().constData(), runs, qPrintable(authority), latency,
        transferSlots);
    std::fflush(stdout);

    // The peak so far belongs to the catalogue's generation; from here on it is the program's.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::fprintf(stderr, "could not reset the peak RSS; the memory figure includes set-up\n");
    clearRefs.close();
    const qint64 restKiB = statusKiB("VmRSS:");

    // Warm-up, untimed; both sides must put the catalogue's bytes on the pen.
    QByteArray md5sumOutput;
    if (runProgram(books, config, bookFolder, keep, timeoutSeconds, withWindow).wall < 0 ||
        !penMatches(books, bookFolder) || runTools(books, curlFolder, cpFolder, &md5sumOutput).cp < 0 ||
        !penMatches(books, cpFolder))
        return 1;
    for (const Book &book : books) {
        if (!md5sumOutput.contains(book.digests.fileMD5.toLatin1())) {
            std::fprintf(stderr, "md5sum did not report book %d's container digest\n", book.sample.id);
            return 1;
        }
    }

    ProgramTimes bestProgram;
    bestProgram.wall = 1e9;
    ToolTimes bestTools;
    double bestToolsTotal = 1e9;
    QList<double> roundRatios; // each round's two sides ran back to back, under much the same load
    QList<double> programWalls, curlWalls, parallelWalls, parallelRatios;
    QList<double> guiShares; // the GUI thread's share of one core in each round
    int programConnections = 0, curlConnections = 0, programMostOpen = 0;
    for (int round = 0; round < runs; ++round) {
        const bool programFirst = round % 2 == 0;
        ProgramTimes program;
        ToolTimes tools;
        auto runProgramSide = [&] {
            const int before = connections();
            mostOpen = 0;
            program = runProgram(books, config, bookFolder, keep, timeoutSeconds, withWindow);
            programConnections = connections() - before;
            programMostOpen = qMax(programMostOpen, mostOpen);
        };
        if (programFirst)
            runProgramSide();
        const int before = connections();
        tools = runTools(books, curlFolder, cpFolder, nullptr);
        curlConnections = connections() - before;
        const double parallel = runCurlParallel(books, curlFolder);
        if (parallel < 0)
            return 1;
        parallelWalls << parallel;
        if (!programFirst)
            runProgramSide();
        if (program.wall < 0 || tools.cp < 0)
            return 1;
        programWalls << program.wall;
        curlWalls << tools.curl;
        parallelRatios << program.wall / parallelWalls.last();
        if (latency > 0)
            std::printf("round %d at %d ms: program %.3f s over %d connection(s), curl alone %.3f s over %d "
                        "connection(s), ratio program/curl %.3f\n",
                        round + 1, latency, program.wall, programConnections, tools.curl, curlConnections,
                        program.wall / tools.curl);
        std::printf(
            "round %d: program %.3f s (CPU: files %.2f, network %.2f, library %.2f, GUI %.2f, all %.2f), "
            "tools %.3f s (curl %.3f, md5sum %.3f, cp %.3f; CPU %.2f), ratio %.3f; curl --parallel %.3f s\n",
            round + 1, program.wall, program.files, program.network, program.library, program.gui,
            program.process, tools.total(), tools.curl, tools.md5sum, tools.cp, tools.cpu,
            program.wall / tools.total(), parallelWalls.last());
        roundRatios << program.wall / tools.total();
        if (withWindow)
            guiShares << program.gui / program.guiWall;
        std::fflush(stdout);
        if (program.wall < bestProgram.wall)
            bestProgram = program;
        if (tools.total() < bestToolsTotal) {
            bestToolsTotal = tools.total();
            bestTools = tools;
        }
    }
    const qint64 peakKiB = statusKiB("VmHWM:");
    server.terminate();
    server.waitForFinished(5000);

    auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.size() % 2 ? values.at(values.size() / 2)
                                 : (values.at(values.size() / 2 - 1) + values.at(values.size() / 2)) / 2;
    };
    const double medianRatio = median(roundRatios);
    // The program's connections: at most six open at once, about one per transfer slot.
    connections();
    std::printf("server connections: program %d per run, at most %d open at once (goal <= 6) %s; "
                "transfer slots %d\n",
                programConnections, programMostOpen, programMostOpen <= 6 ? "met" : "MISSED", transferSlots);
    {
        const double ratio = median(parallelRatios);
        const bool withGoal = latency > 0;
        std::printf(
            "program against curl --parallel --parallel-max 6: median %.3f s against %.3f s, median of "
            "round ratios %.3f%s%s\n",
            median(programWalls), median(parallelWalls), ratio, withGoal ? " (goal <= 1.30) " : "",
            withGoal ? (ratio <= 1.3 ? "met" : "MISSED") : "");
    }
    if (latency > 0) {
        const auto [programMin, programMax] = std::minmax_element(programWalls.cbegin(), programWalls.cend());
        const auto [curlMin, curlMax] = std::minmax_element(curlWalls.cbegin(), curlWalls.cend());
        std::printf("latency %d ms: program median %.3f s (%.3f to %.3f), curl alone median %.3f s (%.3f to "
                    "%.3f); ratio of medians %.3f; TCP connections per run: program %d, curl %d\n",
                    latency, median(programWalls), *programMin, *programMax, median(curlWalls), *curlMin,
                    *curlMax, median(programWalls) / median(curlWalls), programConnections, curlConnections);
    }
    const double mib = count * size / 1048576.0;
    const double ratio = bestProgram.wall / bestToolsTotal;
    const double overMiB = (peakKiB - restKiB) / 1024.0;
    std::printf(
        "program:        %7.3f s  %8.1f MiB/s of containers (best; CPU: files %.2f s, network %.2f s, "
        "library %.2f s, all %.2f s)\n",
        bestProgram.wall, mib / bestProgram.wall, bestProgram.files, bestProgram.network, bestProgram.library,
        bestProgram.process);
    std::printf("curl+md5sum+cp: %7.3f s  %8.1f MiB/s of containers (best: curl %.3f, md5sum %.3f, cp %.3f; "
                "CPU %.2f s)\n",
                bestToolsTotal, mib / bestToolsTotal, bestTools.curl, bestTools.md5sum, bestTools.cp,
                bestTools.cpu);
    // Large books are bound by their bytes; small ones by the work per book and per request.
    const double goal = size >= (1 << 20) ? 0.6 : 1.2;
    std::printf("ratio program/tools: best %.3f, median of rounds %.3f (goal <= %.2f) %s; the program's "
                "overhead over the tools %.2f ms per book (best rounds)\n",
                ratio, medianRatio, goal, ratio <= goal ? "met" : "MISSED",
                (bestProgram.wall - bestToolsTotal) * 1000.0 / count);
    if (withWindow) {
        const auto [fewest, most] = std::minmax_element(guiShares.cbegin(), guiShares.cend());
        std::printf("GUI thread with the window: %.3f s CPU in %.3f s in the best round; %.1f %% of one core "
                    "(median of rounds; %.1f to %.1f; goal < 5 %%) %s\n",
                    bestProgram.gui, bestProgram.guiWall, 100 * median(guiShares), 100 * *fewest, 100 * *most,
                    median(guiShares) < 0.05 ? "met" : "MISSED");
    }
    std::printf("memory: at rest %.1f MiB, peak %.1f MiB, %.1f MiB over rest (%d books)\n", restKiB / 1024.0,
                peakKiB / 1024.0, overMiB, count);
    if (parser.isSet("keep"))
        std::printf("work folder kept: %s (program log %s)\n", qPrintable(work.path()),
                    qPrintable(TLogger::instance()->filePath()));
    return 0;
}
