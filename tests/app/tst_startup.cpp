// Start-up of the real mivo binary: window without a pen, single instance, endpoint failure.
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsWithoutPen();
    void secondInstanceExitsWith6_data();
    void secondInstanceExitsWith6();
    void blockedEndpointExitsWith7();

private:
    void startMivo(QProcess &process);
    QByteArray log() const;
    std::unique_ptr<QTemporaryDir> mEnv;
    QList<QProcess *> mRunning;
};

// Each test gets its own temporary home with work and tmp folders, so runs never share settings,
// log or the single-instance socket.
void TestStartup::init()
{
    mEnv = std::make_unique<QTemporaryDir>();
    QVERIFY(mEnv->isValid());
    QDir(mEnv->path()).mkpath("work");
    QDir(mEnv->path()).mkpath("tmp");
}

// Runs after every test: processes started with new are killed and awaited before deletion so no
// instance outlives its test.
void TestStartup::cleanup()
{
    for (QProcess *p : mRunning) {
        p->kill();
        p->waitForFinished(5000);
        delete p;
    }
    mRunning.clear();
}

void TestStartup::startMivo(QProcess &process)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", mEnv->path());
    env.insert("XDG_DATA_HOME", mEnv->filePath("data"));
    // Both runtime and temp folders point at tmp, where the test expects the endpoint
    // tmp/MivoAppServer.
    env.insert("XDG_RUNTIME_DIR", mEnv->filePath("tmp"));
    env.insert("TMPDIR", mEnv->filePath("tmp"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("MIVO_SERVER", "127.0.0.1:9"); // nothing listens: no traffic leaves the machine
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(mEnv->filePath("work"));
    // MIVO_BIN_DIR has to be set by whoever runs the tests; unset, the program path becomes
    // "/mivo".
    process.setProgram(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo");
    process.start();
}

QByteArray TestStartup::log() const
{
    // The log lives under XDG_DATA_HOME; a missing file gives an empty array, so the polling
    // checks simply keep waiting.
    QFile file(mEnv->filePath("data/mivo/log.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestStartup::startsWithoutPen()
{
    auto *first = new QProcess;
    mRunning << first;
    startMivo(*first);
    QVERIFY(first->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Core: Starting main on "), 10000);
    // waitForFinished answers false when the process is still alive after 1.5 s, which is what
    // this expects.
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
    QFETCH(int, knocks);
    auto *first = new QProcess;
    mRunning << first;
    startMivo(*first);
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Starting main on"), 10000);

    std::vector<std::unique_ptr<QLocalSocket>> sockets;
    for (int i = 0; i < knocks; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(mEnv->filePath("tmp/MivoAppServer"));
        // Each socket is kept in the vector, so all connections stay open while the second
        // instance starts.
        QVERIFY(socket->waitForConnected(1000));
        sockets.push_back(std::move(socket));
    }

    QProcess second;
    startMivo(second);
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // The second instance exits with 6 while the first keeps running, and the shared log holds a
    // single start line, so the second never reached its main start.
    QCOMPARE(second.exitCode(), 6);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(log().count("Starting main on"), 1);
}

// With the endpoint path blocked the first instance itself must exit with 7 before logging any
// start.
void TestStartup::blockedEndpointExitsWith7()
{
    // A non-empty folder where the socket would be made cannot be removed or listened on.
    QVERIFY(QDir(mEnv->filePath("tmp")).mkpath("MivoAppServer/keep"));
    QProcess process;
    startMivo(process);
    QVERIFY(process.waitForFinished(15000));
    QCOMPARE(process.exitCode(), 7);
    QVERIFY(!log().contains("Starting main on"));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
