// Downloads that break off go on where they stopped: within a run (range requests after
// dropped connections; a server that ignores ranges, refuses one, or answers it wrongly; a
// file that changed between the parts; a part of another edition; a torn part) and across
// runs (a process killed mid-download).
#include "testground.h"
#include "bigfilefixture.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "network/tpartialstore.h"
#include "syncsetup.h"
#include "testenv.h"

#include <QProcess>
#include <QtTest>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

namespace
{
const QString SerialText = QStringLiteral("00:00:00:00:01:0A");
} // namespace

class TestResume : public QObject, private BigFileFixture
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resumeWithinRun_data();
    void resumeWithinRun();
    void changedFileFailsItsMD5();
    void expectedMD5Changed();
    void tornPartIsCut();
    void portalKeepsPart();
    void resumeAfterKill();
};

void TestResume::initTestCase()
{
    setUp();
}

void TestResume::init()
{
    prepareTest();
}

void TestResume::cleanup()
{
    finishTest();
}

void TestResume::resumeWithinRun_data()
{
    QTest::addColumn<QList<qint64>>("drops"); // file offsets at which answers are cut, in turn
    QTest::addColumn<bool>("ranges");         // the server honours ranges
    QTest::addColumn<int>("rangeStatus");     // how the server answers a range: status,
    QTest::addColumn<qint64>("startShift");   // bytes its rest starts off the byte asked for,
    QTest::addColumn<qint64>("totalShift");   // bytes its Content-Range's total is off the size
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("logLine");
    QTest::addColumn<double>("maxWire"); // bytes on the wire, in file sizes

    const QList<qint64> half{BigSize / 2};
    const QString dropped = "Dropped kept part of " + TPartialStore::keyPath(bigPath()) + ": ";
    QTest::newRow("dropped at 25, 50 and 75 %")
        << QList<qint64>{BigSize / 4, BigSize / 2, BigSize * 3 / 4} << true << 206 << qint64(0) << qint64(0)
        << QList<int>{200, 206, 206, 206}
        << QStringLiteral("Resuming BookContainer from byte %1 of %2").arg(BigSize / 4).arg(BigSize) << 1.3;
    QTest::newRow("server ignores ranges: starts over")
        << half << false << 206 << qint64(0) << qint64(0) << QList<int>{200, 200}
        << "Server sent the whole BookContainer instead of the rest, starting over" << 1.55;
    QTest::newRow("range refused with 416: starts over at once")
        << half << true << 416 << qint64(0) << qint64(0) << QList<int>{200, 416, 200}
        << dropped + QStringLiteral("the server cannot send from byte %1; starting over").arg(BigSize / 2)
        << 1.55;
    // The rest from another byte than asked for is never appended: the file would be garbled.
    QTest::newRow("206 from 1 MiB before the byte asked for: starts over")
        << half << true << 206 << -MiB << qint64(0) << QList<int>{200, 206, 200}
        << dropped + QStringLiteral("the answer's range \"bytes %1-%2/%3\" does not continue byte %4")
                         .arg(BigSize / 2 - MiB)
                         .arg(BigSize - 1)
                         .arg(BigSize)
                         .arg(BigSize / 2)
        << 2.1;
    QTest::newRow("206 from 1 MiB after the byte asked for: starts over")
        << half << true << 206 << MiB << qint64(0) << QList<int>{200, 206, 200}
        << dropped + QStringLiteral("the answer's range \"bytes %1-").arg(BigSize / 2 + MiB) << 2.1;
    QTest::newRow("206 naming another total: starts over")
        << half << true << 206 << qint64(0) << qint64(1) << QList<int>{200, 206, 200}
        << dropped + QStringLiteral("the answer's range \"bytes %1-%2/%3\"")
                         .arg(BigSize / 2)
                         .arg(BigSize - 1)
                         .arg(BigSize + 1)
        << 2.1;
    // Another success is not the rest: that attempt fails, and the next asks for the whole file.
    QTest::newRow("203 with the rest: fails, part dropped")
        << half << true << 203 << qint64(0) << qint64(0) << QList<int>{200, 203, 200}
        << "Refused status 203 as BookContainer from " + bigPath() << 2.1;
    QTest::newRow("204: fails, part dropped")
        << half << true << 204 << qint64(0) << qint64(0) << QList<int>{200, 204, 200}
        << "Refused status 204 as BookContainer from " + bigPath() << 1.55;
    QTest::newRow("503 to the range: fails, part dropped")
        << half << true << 503 << qint64(0) << qint64(0) << QList<int>{200, 503, 200}
        << dropped + "the server answered 503 to the range" << 1.55;
}

void TestResume::resumeWithinRun()
{
    QFETCH(QList<qint64>, drops);
    QFETCH(bool, ranges);
    QFETCH(int, rangeStatus);
    QFETCH(qint64, startShift);
    QFETCH(qint64, totalShift);
    QFETCH(QList<int>, statuses);
    QFETCH(QString, logLine);
    QFETCH(double, maxWire);

    for (qint64 offset : drops)
        mF.server->addDrop(bigPath(), offset);
    mF.server->setRangesHonoured(ranges);
    mF.server->setRangeAnswer({.status = rangeStatus, .startShift = startShift, .totalShift = totalShift});
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = download(h, mBigMD5, drops.size() + 2);
    QVERIFY2(request->status == TRequestStatus::Success, qPrintable(log.dump()));
    QCOMPARE(TestSupport::md5Of(request->file->fileName()), mBigMD5);
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, statuses);
    QVERIFY2(log.contains(logLine), qPrintable(log.dump()));
    report(QTest::currentDataTag());
    QVERIFY2(mWireBytes <= qint64(maxWire * BigSize), qPrintable(QString::number(mWireBytes)));
    // Nothing is kept once the file is whole.
    QVERIFY(QDir(keptFolder()).entryList(QDir::Files).isEmpty());

    // Every attempt after a drop shows the whole file from the bytes already held.
    if (ranges && rangeStatus == 206 && startShift == 0 && totalShift == 0) {
        for (qsizetype attempt = 1; attempt < mAttemptStarts.size(); ++attempt) {
            const QList<qlonglong> first = h.recorder->bookProgress.value(mAttemptStarts.at(attempt));
            QCOMPARE(first, (QList<qlonglong>{BigBook, drops.at(attempt - 1), BigSize}));
        }
    }
}

void TestResume::changedFileFailsItsMD5()
{
    // The first half comes from one file, the rest from another of the same size: the whole
    // file's MD5 is neither, so the verdict fails; nothing is kept, and the next download is whole.
    mF.server->addDrop(bigPath(), BigSize / 2);
    ManagerHarness h(mF.config());
    auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    const QByteArray other = pattern(BigSize, 43);
    QVERIFY(TestSupport::writeFile(mBigFile, other));
    const QString otherMD5 = TestSupport::md5Of(mBigFile);

    request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    const QString mixed = request->parameters.md5;
    QCOMPARE(TestSupport::md5Of(request->file->fileName()), mixed);
    QVERIFY(mixed != mBigMD5 && mixed != otherMD5);
    QVERIFY(QDir(keptFolder()).entryList(QDir::Files).isEmpty());

    request = download(h, otherMD5, 1);
    QVERIFY(TestSupport::writeFile(mBigFile, mBig));
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(request->parameters.md5, otherMD5);
    QCOMPARE(mStatuses, (QList<int>{200, 206, 200}));
    report("file changed between the parts");
}

void TestResume::expectedMD5Changed()
{
    // A part of the edition the description named before is not resumed.
    mF.server->addDrop(bigPath(), BigSize / 2);
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const QString earlier(32, QLatin1Char('a'));
    auto request = download(h, earlier, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    QVERIFY(log.contains(
        QStringLiteral("Kept %1 of %2 bytes of BookContainer to resume").arg(BigSize / 2).arg(BigSize)));
    request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(mStatuses, (QList<int>{200, 200}));
    QVERIFY2(log.contains(QStringLiteral("the expected MD5 changed from %1 to %2").arg(earlier, mBigMD5)),
             qPrintable(log.dump()));
}

void TestResume::tornPartIsCut()
{
    // A run killed after writing bytes it had not yet recorded: the tail past the recorded
    // length is cut off, and only the rest is asked for.
    const qint64 recorded = 20 * MiB;
    TPartialStore store(keptFolder());
    QVERIFY(store.isUsable());
    QStringList notes;
    TPartialStore::Part part = store.open({TPartialStore::keyPath(bigPath()), mBigMD5, -1}, &notes);
    QCOMPARE(part.held, qint64(0));
    QFile data(part.dataPath);
    QVERIFY(data.open(QIODevice::ReadWrite));
    QCOMPARE(data.write(mBig.left(recorded)), recorded);
    part.total = BigSize;
    QVERIFY(store.checkpoint(part, data, recorded));
    QCOMPARE(data.write(QByteArray(MiB, 'x')), MiB);
    data.close();

    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, QList<int>{206});
    QCOMPARE(mWireBytes, BigSize - recorded);
    QVERIFY2(log.contains(QStringLiteral("Cut kept part of %1 back from %2 to its recorded %3 bytes")
                              .arg(TPartialStore::keyPath(bigPath()))
                              .arg(recorded + MiB)
                              .arg(recorded)),
             qPrintable(log.dump()));
}

void TestResume::portalKeepsPart()
{
    // A captive portal's page in between is refused and leaves the held bytes alone.
    mF.server->addDrop(bigPath(), BigSize / 2);
    ManagerHarness h(mF.config());
    LogView log = processLog();
    auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    mF.server->setPortal(true);
    request = download(h, mBigMD5, 1);
    mF.server->setPortal(false);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    QVERIFY2(
        log.contains("Refused an HTML page (text/html; charset=utf-8) as BookContainer from " + bigPath()),
        qPrintable(log.dump()));
    QCOMPARE(mF.keptBytes(), BigSize / 2);
    request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, (QList<int>{200, 200, 206})); // the first half, the portal's page, the rest
}

void TestResume::resumeAfterKill()
{
    // A process downloading the container is killed about halfway; a new manager on the same
    // cache folder asks only for the rest.
    mF.server->setRate(16 * MiB);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIVO_RESUME_CHILD", mF.server->authority());
    env.insert("MIVO_RESUME_TEMP", mF.temp->path());
    env.insert("MIVO_RESUME_KEPT", keptFolder());
    env.insert("MIVO_RESUME_MD5", mBigMD5);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QSignalSpy received(mF.server.get(), &BookServer::requestReceived);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(mF.server->requestCount(bigPath()) == 1, 10000);
    QTest::qWait(2000); // about 32 MiB at the server's rate
    child.kill();
    QVERIFY(child.waitForFinished(5000));
    QTRY_COMPARE_WITH_TIMEOUT(mStatuses.size(), 1, 5000);
    const qint64 firstRun = mWireBytes;
    QVERIFY2(firstRun > BigSize / 4 && firstRun < BigSize, qPrintable(QString::number(firstRun)));
    mF.server->setRate(0);

    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, (QList<int>{200, 206}));
    report("killed mid-download, both runs");
    QVERIFY2(mWireBytes <= qint64(1.3 * BigSize), qPrintable(QString::number(mWireBytes)));
    QVERIFY2(log.contains("Resuming BookContainer from byte "), qPrintable(log.dump()));
}

// The child of resumeAfterKill: downloads the big container until it is killed.
static int runChild()
{
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    TGround &ground = TestSupport::ground();
    const QString temp = qEnvironmentVariable("MIVO_RESUME_TEMP");
    ground.folders().setAppDirPath(temp);
    ground.settings().open(QDir(temp).filePath("child-settings.ini"));
    TestSupport::pointAtBookServer(qEnvironmentVariable("MIVO_RESUME_CHILD"), SerialText);
    TNetworkManager::Config c;
    c.probeIntervalMs = 60000;
    c.reachabilityReports = false;
    c.tempFolderPath = temp;
    c.partialFolderPath = qEnvironmentVariable("MIVO_RESUME_KEPT");
    ManagerHarness h(c);
    h.append(bigRequest(qEnvironmentVariable("MIVO_RESUME_MD5")));
    return QCoreApplication::exec();
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("MIVO_RESUME_CHILD")) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    TestResume test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resume.moc"
