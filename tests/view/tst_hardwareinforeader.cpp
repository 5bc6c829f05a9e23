// Closing the window while the outside hardware-info program runs: the reader ends the program
// instead of waiting for it, and a later read asks it again. A fake program that records its
// process id and sleeps far longer than any test may take stands in for it.
#include "fakehardwarehelper.h"
#include "isolatedprocess.h"
#include "testenv.h"
#include "testground.h"
#include "view/thardwareinforeader.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <csignal>

class TestHardwareInfoReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void closingEndsTheProgram();
    void workerThreadAskedToEnd();
    void laterReadAsksAgain();

private:
    QTemporaryDir mWork;
};

void TestHardwareInfoReader::initTestCase()
{
    QVERIFY(mWork.isValid());
    // The fake program goes into the program folder, mWork.
    QVERIFY(TestSupport::isolateProcess(mWork.path()));
}

void TestHardwareInfoReader::closingEndsTheProgram()
{
    const QString pidFile = mWork.filePath("pid");
    TestSupport::writeScript(mWork.filePath("MivoHWA"), "echo $$ > '" + pidFile + "'\nexec sleep 60\n");
    auto reader = std::make_unique<THardwareInfoReader>(TestSupport::ground().hardware());
    QSignalSpy read(reader.get(), &THardwareInfoReader::hardwareInfoRead);
    reader->read();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 10000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY(reader->isReading());

    // The destructor returns with the program gone: it was ended, not waited for (it sleeps a
    // minute).
    reader.reset();
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
    QCOMPARE(read.count(), 0);
}

void TestHardwareInfoReader::workerThreadAskedToEnd()
{
    // A worker thread (the library's, reading the serial number for a request) that the closing
    // window asks to end ends the program and returns, instead of waiting out its time-out.
    const QString pidFile = mWork.filePath("pid-worker");
    TestSupport::writeScript(mWork.filePath("MivoHWA"), "echo $$ > '" + pidFile + "'\nexec sleep 60\n");
    QString serial;
    std::unique_ptr<QThread> worker(QThread::create([&serial] { serial = TestSupport::ground().hardware().serialNumber(); }));
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(pidFile).size() > 0, 10000);
    QFile file(pidFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const pid_t pid = file.readAll().trimmed().toInt();
    QVERIFY(pid > 0);

    worker->requestInterruption();
    // Well under the program's 3-second time-out.
    QVERIFY(worker->wait(1500));
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(serial, TPenSettings::defaultValue(TSettingKey::Serial));
}

void TestHardwareInfoReader::laterReadAsksAgain()
{
    // The abandoned read cached nothing: the next one runs the program and gets its answer.
    TestSupport::writeScript(mWork.filePath("MivoHWA"),
                             TestSupport::hardwareHelperScript("2.5.1", "0A:1B:2C:3D:4E:5F"));
    THardwareInfoReader reader(TestSupport::ground().hardware());
    QSignalSpy read(&reader, &THardwareInfoReader::hardwareInfoRead);
    reader.read();
    QVERIFY(read.wait(15000));
    QCOMPARE(read.first().at(0).toString(), QStringLiteral("2.5.1"));
    QCOMPARE(read.first().at(1).toString(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
}

QTEST_GUILESS_MAIN(TestHardwareInfoReader)
#include "tst_hardwareinforeader.moc"
