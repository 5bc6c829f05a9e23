// Start-up of the real mivo binary: window without a pen, single instance, endpoint failure.
#include "logview.h"
#include "testenv.h"
#include "widgetprobefile.h"

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Each slot starts the real binary as a child process inside a fresh temporary folder and judges
// it only from outside: exit codes, standard output and error, files it leaves, and lines in the
// run's log.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithoutPen();
    void secondInstanceExitsWith6_data();
    void secondInstanceExitsWith6();
    void quietStartWhileRunning_data();
    void quietStartWhileRunning();
    void commandLineAnswersWithoutWindow_data();
    void commandLineAnswersWithoutWindow();
    void blockedEndpointExitsWith7();
    void simultaneousStartsLeaveOne();
    void foldersOfKilledRunsRemoved();

private:
    // workFolder is relative to mEnv, so tests that start several processes give each its own
    // folder and can then list what each one wrote.
    void startMivo(QProcess &process, const QString &workFolder = QStringLiteral("work"));
    QStringList runFolders() const;
    // Made anew in init for every test function and every data row, so no log lines or folders
    // carry over from one row to the next.
    std::unique_ptr<QTemporaryDir> mEnv;
    TestSupport::LogView mLog; // the runs' log in mEnv
    // Only processes that may still be running when a test ends go here; processes on the stack
    // are expected to have exited before they go out of scope.
    QList<QProcess *> mRunning;
};

void TestStartup::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder; cleanup
    // has already killed the processes that used it.
    mEnv = std::make_unique<QTemporaryDir>();
    QVERIFY(mEnv->isValid());
    // Rebound to the new folder, because the earlier view still reads the log of the previous row.
    mLog = TestSupport::LogView::ofRun(mEnv->path());
}

void TestStartup::cleanup()
{
    // Each process is killed and waited for before delete, so none is destroyed while it still
    // runs.
    for (QProcess *p : mRunning) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    mRunning.clear();
}

void TestStartup::startMivo(QProcess &process, const QString &workFolder)
{
    // Nothing listens on the discard port: no traffic leaves the machine.
    QVERIFY(TestSupport::prepareMivoRun(process, mEnv->path(), "127.0.0.1:9", workFolder));
    // The start is asynchronous: callers then wait with waitForStarted or waitForFinished, or poll
    // the log for the start line.
    process.start();
}

void TestStartup::startsWithoutPen()
{
    auto *first = new QProcess;
    mRunning << first;
    startMivo(*first);
    QVERIFY(first->waitForStarted(5000));
    // The child writes the start line some time after the process is up, so the log is polled for
    // up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(mLog.contains("Core: Starting main on "), 10000);
    // False means it was still alive after 1.5 s; a binary that quit for lack of a pen would
    // finish within that wait.
    QVERIFY(!first->waitForFinished(1500)); // still running with its window
    QVERIFY(QFile::exists(mEnv->filePath("work/settings.ini")));
}

void TestStartup::secondInstanceExitsWith6_data()
{
    QTest::addColumn<int>("knocks");
    QTest::newRow("right after the first") << 0;
    // Connections that are never used must not fill the endpoint's backlog.
    QTest::newRow("after 200 connections to the endpoint") << 200;
}

void TestStartup::secondInstanceExitsWith6()
{
    // Either 0 or 200 idle connections are opened to the first instance before the second one
    // starts.
    QFETCH(int, knocks);
    auto *first = new QProcess;
    mRunning << first;
    startMivo(*first);
    QTRY_VERIFY_WITH_TIMEOUT(mLog.contains("Starting main on"), 10000);

    // The sockets stay connected until the end of the test, so all of them are still open while
    // the second instance starts.
    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < knocks; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(mEnv->filePath("tmp/MivoAppServer"));
        QVERIFY(socket->waitForConnected(1000));
        sockets.push_back(std::move(socket));
    }

    QProcess second;
    startMivo(second, "second");
    // Up to 15 s. With 200 knocks, an endpoint that stalled on a full backlog would use up this
    // wait.
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 6);
    // Decided before anything is opened: the second start wrote no settings.
    QCOMPARE(QDir(mEnv->filePath("second")).entryList(QDir::Files), QStringList());
    QCOMPARE(first->state(), QProcess::Running);
    // A count of 1 shows that the second start never reached the start line that the first one
    // wrote.
    QCOMPARE(mLog.count("Starting main on"), 1);
}

void TestStartup::quietStartWhileRunning_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("popup");
    QTest::newRow("from the desktop: a popup says so") << QStringList() << true;
    QTest::newRow("with the pen: no window at all") << QStringList{"--quiet-if-running"} << false;
}

void TestStartup::quietStartWhileRunning()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, popup);
    auto *first = new QProcess;
    mRunning << first;
    startMivo(*first);
    QTRY_VERIFY_WITH_TIMEOUT(mLog.contains("Starting main on"), 10000);
    // The start line names the version, for problem reports.
    QVERIFY(mLog.contains(" (mivo 3.0.0)"));

    QProcess second;
    // Prepared by hand rather than through startMivo, because the probe and the arguments must be
    // in place before start.
    QVERIFY(TestSupport::prepareMivoRun(second, mEnv->path(), "127.0.0.1:9", "second"));
    const TestSupport::WidgetProbeFile probe(mEnv->filePath("probe.txt"));
    probe.attachTo(second);
    second.setArguments(arguments);
    second.start();
    bool popupSeen = false;
    QDeadlineTimer deadline(15000);
    // Polls every 100 ms for up to 15 s. Once seen, popupSeen stays true, so a popup that closes
    // before the process exits still counts.
    while (!second.waitForFinished(100) && !deadline.hasExpired())
        popupSeen = popupSeen || probe.widget("PopupDialog").visible;
    // Checked because the loop also ends when the deadline expires; this shows the process really
    // finished.
    QCOMPARE(second.state(), QProcess::NotRunning);
    QCOMPARE(second.exitCode(), 6);
    QCOMPARE(popupSeen, popup);
    // Both rows print this line to standard error, whether or not a popup appears.
    QVERIFY(second.readAllStandardError().contains("mivo is already running\n"));
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::commandLineAnswersWithoutWindow_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("printed");
    QTest::newRow("--help") << "--help" << "Usage: mivo [--help] [--version]";
    QTest::newRow("-h") << "-h" << "Usage: mivo";
    QTest::newRow("--version") << "--version" << "mivo 3.0.0\n";
}

void TestStartup::commandLineAnswersWithoutWindow()
{
    QFETCH(QString, argument);
    QFETCH(QString, printed);
    QProcess process;
    QVERIFY(TestSupport::prepareMivoRun(process, mEnv->path(), "127.0.0.1:9", "work"));
    // A display that does not exist: creating the application object would abort.
    QProcessEnvironment env = process.processEnvironment();
    // With xcb forced onto display :97 and WAYLAND_DISPLAY gone, exit code 0 with the expected
    // output shows that the argument was answered before any application object was made.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", ":97");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.setArguments({argument});
    process.start();
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // A prefix match; the -h row checks a shorter prefix than --help. The argument names the
    // failing row.
    QVERIFY2(process.readAllStandardOutput().startsWith(printed.toUtf8()), qPrintable(argument));
    // Neither the pen's settings nor the log were touched.
    QCOMPARE(QDir(mEnv->filePath("work")).entryList(QDir::Files), QStringList());
    QVERIFY(!mLog.contains("Starting main on"));
}

void TestStartup::blockedEndpointExitsWith7()
{
    // A non-empty folder where the socket would be made cannot be removed or listened on.
    QVERIFY(QDir(mEnv->filePath("tmp")).mkpath("MivoAppServer/keep"));
    QProcess process;
    startMivo(process);
    QVERIFY(process.waitForFinished(15000));
    // The test expects exit code 7 when the socket path is taken by a folder that cannot be
    // removed.
    QCOMPARE(process.exitCode(), 7);
    QVERIFY(!mLog.contains("Starting main on"));
}

QStringList TestStartup::runFolders() const
{
    // Matches any folder named mivo-* under tmp, including the ones the tests make themselves,
    // such as mivo-FirstA and mivo-notours.
    return QDir(mEnv->filePath("tmp")).entryList({"mivo-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

void TestStartup::simultaneousStartsLeaveOne()
{
    constexpr int Starts = 10;
    QList<QProcess *> starts;
    // All ten are registered in mRunning before any of them starts, so the one that keeps running
    // is killed by cleanup.
    for (int i = 0; i < Starts; ++i) {
        auto *process = new QProcess;
        mRunning << process;
        starts << process;
    }
    // Each in a working folder of its own: the one that runs keeps its settings there.
    for (int i = 0; i < Starts; ++i)
        startMivo(*starts[i], QStringLiteral("work%1").arg(i));
    int exited = 0;
    for (QProcess *process : starts) {
        // The waits run one after another, so the instance that keeps running uses the full 20 s
        // here.
        if (process->waitForFinished(20000)) {
            QCOMPARE(process->exitCode(), 6);
            ++exited;
        }
    }
    QCOMPARE(exited, Starts - 1);
    int withSettings = 0;
    // For each i, settings.ini must exist exactly when process i still runs. withSettings also
    // rules out other files in the folders of the starts that exited.
    for (int i = 0; i < Starts; ++i) {
        const QStringList files =
            QDir(mEnv->filePath(QStringLiteral("work%1").arg(i))).entryList(QDir::Files);
        const bool running = starts[i]->state() == QProcess::Running;
        QCOMPARE(files.contains("settings.ini"), running);
        withSettings += files.isEmpty() ? 0 : 1;
    }
    QCOMPARE(withSettings, 1);
    // One run folder for the one live instance.
    QCOMPARE(runFolders().size(), 1);
}

void TestStartup::foldersOfKilledRunsRemoved()
{
    // Two runs killed, as a crash would end them: each leaves its temporary folder behind.
    // The first one's is kept out of sight of the second, which would remove it.
    const QDir tmp(mEnv->filePath("tmp"));
    for (int run = 0; run < 2; ++run) {
        QProcess killed;
        startMivo(killed);
        // The log builds up across both runs, so the wait is for the 1st and then the 2nd start
        // line.
        QTRY_COMPARE_WITH_TIMEOUT(mLog.count("Starting main on"), run + 1, 10000);
        // A kill ends the run without its own cleanup, so its temporary folder stays behind.
        killed.kill();
        QVERIFY(killed.waitForFinished(5000));
        if (run == 0) {
            QCOMPARE(runFolders().size(), 1);
            // The folder is moved out of tmp so that the second run cannot see it and remove it.
            QVERIFY(QDir().rename(tmp.filePath(runFolders().first()), mEnv->filePath("aside")));
        }
    }
    // Put back under a name that matches mivo-*, so the third start finds two folders of earlier
    // runs.
    QVERIFY(QDir().rename(mEnv->filePath("aside"), tmp.filePath("mivo-FirstA")));
    QCOMPARE(runFolders().size(), 2);
    for (const QString &folder : runFolders())
        QVERIFY(QFile::exists(mEnv->filePath("tmp/" + folder + "/run.lock")));
    const QStringList before = runFolders();
    // A folder of someone else's naming stays.
    QVERIFY(QDir(mEnv->filePath("tmp")).mkpath("mivo-notours"));

    auto *live = new QProcess;
    mRunning << live;
    startMivo(*live);
    QTRY_COMPARE_WITH_TIMEOUT(mLog.count("Starting main on"), 3, 10000);
    QStringList after = runFolders();
    // Left out before counting, so the check looks only at folders of runs.
    after.removeAll("mivo-notours");
    QCOMPARE(after.size(), 1);
    QVERIFY(!before.contains(after.first()));
    // Two removals: one for each killed run's folder.
    QCOMPARE(mLog.count("Core: Removed temporary folder of an earlier run: "), 2);
}

// The test process itself runs without a GUI; only the child binary opens windows.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
