// The log: line layout, character set, the per-book form and the size limit, at start and while
// running.
#include "testenv.h"
#include "ground/tlogger.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestLogger : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lineLayout();
    void categories_data();
    void categories();
    void sizeLimitAtStart_data();
    void sizeLimitAtStart();
    void sizeLimitWhileRunning();

private:
    QByteArray lastLine();
    // Holds the logger's own file path, which the parent process reads lines back from.
    QString mLogPath;
};

void TestLogger::initTestCase()
{
    mLogPath = TLogger::instance()->filePath();
    // main isolates the folders, so the log must lie under XDG_DATA_HOME, in a folder named after
    // the test program.
    QVERIFY(mLogPath.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    QVERIFY(mLogPath.endsWith("/tst_logger/log.txt"));
}

// Returns the last line with its CRLF. For "A\r\nB\r\n", end is 4 and start is 1, so it takes 3
// bytes from index 3: "B\r\n". With a single line, start is -1 and the line is taken from index 0.
// It returns empty if the file cannot be opened.
QByteArray TestLogger::lastLine()
{
    QFile file(mLogPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    const qsizetype end = all.lastIndexOf("\r\n");
    const qsizetype start = all.lastIndexOf("\r\n", end - 1);
    return all.mid(start < 0 ? 0 : start + 2, end - (start < 0 ? 0 : start + 2) + 2);
}

void TestLogger::lineLayout()
{
    // Time is taken before writing, and the stamp only has whole seconds, so a gap of up to 2
    // seconds is allowed.
    const QDateTime before = QDateTime::currentDateTime();
    TLogger::instance()->core(QStringLiteral("Hello"));
    const QByteArray line = lastLine();
    static const QRegularExpression re(
        QStringLiteral("^(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d) Core: Hello\r\n$"));
    // The log bytes are Latin-1, so they are decoded the same way before matching.
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    QVERIFY2(m.hasMatch(), line.constData());
    const QDateTime stamp = QDateTime::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    QVERIFY(qAbs(stamp.secsTo(before)) <= 2);
}

void TestLogger::categories_data()
{
    // The category number chooses the logger method in the switch in categories().
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("core") << 0 << "Starting" << QByteArray("Core: Starting\r\n");
    QTest::newRow("library") << 1 << "initializing" << QByteArray("Library: initializing\r\n");
    // The per-book form puts "book <id>: " after the category name.
    QTest::newRow("library book") << 2 << "Copy failed" << QByteArray("Library: book 42: Copy failed\r\n");
    // A %1 in the message is filled with the book id as well.
    QTest::newRow("library book marker in message")
        << 2 << "value %1" << QByteArray("Library: book 42: value 42\r\n");
    QTest::newRow("network") << 3 << "Server busy" << QByteArray("Network: Server busy\r\n");
    QTest::newRow("file system") << 4 << "Copy" << QByteArray("FileSystem: Copy\r\n");
    // Each character outside Latin-1 becomes '?', one per character, so the seven Cyrillic letters
    // give seven. The é is kept as the single byte 0xE9.
    QTest::newRow("outside latin-1") << 0 << QString::fromUtf8("Русский é")
                                     << QByteArray("Core: ??????? \xE9\r\n");
}

void TestLogger::categories()
{
    QFETCH(int, category);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    TLogger *log = TLogger::instance();
    switch (category) {
    case 0:
        log->core(message);
        break;
    case 1:
        log->library(message);
        break;
    case 2:
        log->library(42, message);
        break;
    case 3:
        log->network(message);
        break;
    case 4:
        log->fileSystem(message);
        break;
    }
    const QByteArray line = lastLine();
    // The first 20 bytes are the 19-character timestamp and its space.
    QCOMPARE(line.mid(20), expected); // after "dd.MM.yyyy hh:mm:ss "
}

void TestLogger::sizeLimitAtStart_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("kept");
    // 10485760 bytes is 10 MiB. A file of exactly that size is kept, and one byte more makes the
    // logger start a new file.
    QTest::newRow("exactly 10 MiB is kept") << qint64(10485760) << true;
    QTest::newRow("one byte more is replaced") << qint64(10485761) << false;
}

void TestLogger::sizeLimitAtStart()
{
    // The limit is checked when the logger is created, so a child process of this test
    // creates a fresh logger over a prepared file.
    QFETCH(qint64, size);
    QFETCH(bool, kept);
    QTemporaryDir home;
    const QString folder = home.filePath("tst_logger");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/log.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    file.close();

    // With MIVO_LOGGER_CHILD set to 1, the child writes one "child" line and exits with 0.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Pointing XDG_DATA_HOME at home makes the child's log the prepared folder/log.txt.
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("MIVO_LOGGER_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    const qint64 lineSize = QByteArray("dd.MM.yyyy hh:mm:ss Core: child\r\n").size();
    // Each line is 33 bytes. If the old file was kept, it grows by exactly one line; otherwise the
    // file holds that line alone.
    QCOMPARE(QFileInfo(folder + "/log.txt").size(), kept ? size + lineSize : lineSize);
}

void TestLogger::sizeLimitWhileRunning()
{
    // A log just under the limit when the program starts is kept; the line that takes it past
    // the limit is written, and the next line starts a new log.
    QTemporaryDir home;
    const QString folder = home.filePath("tst_logger");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/log.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file starts 10 bytes under the limit, so it is kept. The child writes three lines: the
    // first, 33 bytes, takes it past the limit and is still appended; the second starts a new log;
    // the third is appended to it. That leaves two lines.
    QVERIFY(file.resize(TLogger::SizeLimit - 10));
    file.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home.path());
    env.insert("MIVO_LOGGER_CHILD", "3");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    const QByteArray log = TestSupport::readFile(folder + "/log.txt");
    QCOMPARE(log.size(), 2 * QByteArray("dd.MM.yyyy hh:mm:ss Core: child\r\n").size());
    QVERIFY(log.endsWith("Core: child\r\n"));
}

int main(int argc, char *argv[])
{
    QTemporaryDir data;
    // Child mode is checked before folders are isolated, so the child logs under the XDG_DATA_HOME
    // its parent gave it.
    if (qEnvironmentVariableIsSet("MIVO_LOGGER_CHILD")) {
        QCoreApplication app(argc, argv);
        // qEnvironmentVariableIntValue gives 0 for an unreadable value, and qMax raises that to
        // one line.
        const int lines = qMax(1, qEnvironmentVariableIntValue("MIVO_LOGGER_CHILD"));
        for (int i = 0; i < lines; ++i)
            TLogger::instance()->core(QStringLiteral("child"));
        return 0;
    }
    TestSupport::isolateFolders(data.path());
    QCoreApplication app(argc, argv);
    TestLogger test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_logger.moc"
