// Start-up cost of the library: a pen holding N complete books with matching cache files,
// timed from TLibrary::startup to every book Ready in the GUI thread's model.
//
//   bench_startup [N ...]            default: 500 1000 2000 4000
//   bench_startup --program [N ...]  the real program, from its process start (needs root)
//
// With --program the installed-style binary starts hidden (offscreen) on a tmpfs pen in a
// private mount namespace, and the time runs from its start to the N-th "Book ready!" line in
// its log: the moment the library has found every book complete. The log is written line by
// line, so the line is seen as soon as it is written.
#include "../sync/synctools.h"
#include "library/tbook.h"
#include "library/tbookmodel.h"
#include "view/tbookmodelmirror.h"
#include "library/tbookproxymodel.h"
#include "../common/benchground.h"
#include "library/tlibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>


namespace
{

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// N books with description, thumbnail, container and a cache file that matches them.
void writePen(const QString &bookFolder, int count)
{
    for (int id = 1; id <= count; ++id) {
        const QByteArray thumb = "png-" + QByteArray::number(id);
        const QByteArray container = QByteArray(4096, char(id % 251));
        const QString thumbMD5 = md5(thumb), fileMD5 = md5(container);
        const QDir dir(bookFolder);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Thumbnail)), thumb);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Container)), container);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Description)),
              QStringLiteral(
                  "Name: Book %1\nPublisher: P\nAuthor: A\nBook Version: 1.0\nURL: https://example.com/%1\n"
                  "Book Area Code: en\nThumbMD5: %2\nFileMD5: %3\n")
                  .arg(id)
                  .arg(thumbMD5, fileMD5)
                  .toUtf8());
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Cache)),
              QStringLiteral("CachedContainerMD5: %1\nCachedThumbMD5: %2\nCachedScriptMD5: \n")
                  .arg(fileMD5, thumbMD5)
                  .toUtf8());
    }
}

// Books become ready in id order of the scan; the scan position only moves forward, so the
// checks cost O(N) in all.
bool allReady(TBookModelMirror &mirror, int count, int &next)
{
    while (next <= count) {
        QStandardItem *item = mirror.model().bookItem(next);
        const auto book = item ? TBookModel::book(item) : nullptr;
        if (!book || !book->ready)
            return false;
        ++next;
    }
    return true;
}

double runOnce(int count)
{
    QTemporaryDir pen;
    QDir(pen.path()).mkdir(QStringLiteral("$mivo"));
    const QString bookFolder = QDir(pen.path()).filePath(QStringLiteral("$mivo"));
    writePen(bookFolder, count);
    const QString root = pen.path();
    BenchSupport::ground([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; }).pen().detectPen();
    BenchSupport::ground().settings().open(QDir(bookFolder).filePath(QStringLiteral("settings.ini")));

    auto *library = new TLibrary(BenchSupport::ground());
    QThread thread;
    library->moveToThread(&thread);
    TBookModelMirror mirror;
    mirror.attach(library->publisher());
    mirror.proxyModel().sort(0);
    QObject::connect(&thread, &QThread::finished, library, &QObject::deleteLater);
    thread.start();

    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(library, &TLibrary::startup, Qt::QueuedConnection);
    // Check readiness only after the event queue has drained a little, so the check itself
    // does not dominate.
    int next = 1;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (allReady(mirror, count, next) && mirror.proxyModel().rowCount() == count)
            break;
        if (timer.elapsed() > 120000) {
            std::fprintf(stderr, "timed out\n");
            break;
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    thread.quit();
    thread.wait();
    return ms;
}

// The real program from its start to the last book ready (or -1), and to its library's first
// line (*libraryStartMs): what comes before that is loading, the window and the pen's settings.
double runProgram(int count, const QString &work, double *libraryStartMs = nullptr)
{
    SyncBench::emptyFolder(work);
    const QString root = QDir(work).filePath(QStringLiteral("pen"));
    SyncBench::Tmpfs pen;
    if (!pen.mount(root, qint64(count) * 64 * 1024 + (256 << 20))) {
        std::fprintf(stderr, "could not mount a tmpfs at %s\n", qPrintable(root));
        return -1;
    }
    QDir(root).mkdir(QStringLiteral("$mivo"));
    writePen(QDir(root).filePath(QStringLiteral("$mivo")), count);
    const QString home = QDir(work).filePath(QStringLiteral("home"));
    for (const char *folder : {"data", "tmp", "cache"})
        QDir().mkpath(QDir(home).filePath(QLatin1String(folder)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", QDir(home).filePath("data"));
    env.insert("XDG_CACHE_HOME", QDir(home).filePath("cache"));
    env.insert("XDG_RUNTIME_DIR", QDir(home).filePath("tmp"));
    env.insert("TMPDIR", QDir(home).filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MIVO_SERVER", "127.0.0.1:9"); // nothing listens: no traffic leaves the machine
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProgram(QStringLiteral(MIVO_PROGRAM_PATH));
    program.setWorkingDirectory(home);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    QElapsedTimer timer;
    timer.start();
    program.start();
    QFile log;
    QByteArray pending;
    int ready = 0;
    double ms = -1;
    while (timer.elapsed() < 120000 && program.state() != QProcess::NotRunning) {
        if (!log.isOpen()) {
            QDirIterator it(QDir(home).filePath("data"), {QStringLiteral("log.txt")}, QDir::Files,
                            QDirIterator::Subdirectories);
            if (it.hasNext()) {
                log.setFileName(it.next());
                log.open(QIODevice::ReadOnly);
            }
        }
        if (log.isOpen()) {
            pending += log.readAll();
            if (libraryStartMs && *libraryStartMs < 0 && pending.contains("Library: "))
                *libraryStartMs = timer.nsecsElapsed() / 1e6;
            const qsizetype lastLine = pending.lastIndexOf('\n');
            if (lastLine >= 0) {
                ready += int(QByteArrayView(pending).first(lastLine).count("Book ready!"));
                pending.remove(0, lastLine + 1);
            }
            if (ready >= count) {
                ms = timer.nsecsElapsed() / 1e6;
                break;
            }
        }
        QThread::usleep(500);
    }
    if (ms < 0)
        std::fprintf(stderr, "%d of %d books ready after %lld ms\n", ready, count, timer.elapsed());
    program.kill();
    program.waitForFinished(10000);
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    // Before Qt starts a thread: a private mount namespace needs a single-threaded process.
    const bool programMode = argc > 1 && qstrcmp(argv[1], "--program") == 0;
    if (programMode && !SyncBench::enterMountNamespace()) {
        std::fprintf(stderr, "--program needs root: the pen is a tmpfs in a private mount namespace\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QDir::setCurrent(data.path()); // settings.ini of the first, pen-less start lands here
    QGuiApplication app(argc, argv);
    registerBookMetaTypes();
    QList<int> sizes;
    for (int i = programMode ? 2 : 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {500, 1000, 2000, 4000};

    if (programMode) {
        // The first start of all pays for loading libraries from disk; it is not counted.
        const QString work = QDir(data.path()).filePath(QStringLiteral("program"));
        runProgram(100, work);
        std::printf("the program from its process start to the last book ready (5 runs each)\n");
        std::printf("%8s %12s %12s %12s %12s %16s\n", "books", "ms (best)", "ms (median)", "ms (worst)", "goal ms",
                    "library from ms");
        for (int n : sizes) {
            QList<double> runs, libraryStarts;
            for (int run = 0; run < 5; ++run) {
                double libraryStart = -1;
                runs << runProgram(n, work, &libraryStart);
                libraryStarts << libraryStart;
            }
            std::sort(runs.begin(), runs.end());
            std::sort(libraryStarts.begin(), libraryStarts.end());
            const double goal = n <= 2000 ? 500 : 1000 * n / 4000.0;
            std::printf("%8d %12.1f %12.1f %12.1f %12.0f %16.1f %s\n", n, runs.first(), runs.at(2), runs.last(), goal,
                        libraryStarts.at(2), runs.first() < 0 ? "FAILED" : runs.at(2) <= goal ? "met" : "MISSED");
            std::fflush(stdout);
        }
        return 0;
    }

    std::printf("%8s %12s %14s\n", "books", "ms (best)", "us per book");
    for (int n : sizes) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, runOnce(n));
        std::printf("%8d %12.1f %14.1f\n", n, best, best * 1000.0 / n);
        std::fflush(stdout);
    }
    return 0;
}
