// Downloads that break off go on where they stopped: within a run (range requests after
// dropped connections, a server that ignores ranges or refuses one, a file that changed
// between the parts, a part of another edition) and across runs (a process killed
// mid-download), and the kept parts' own rules (torn tail, age, total size).
#include "app/core/tcore.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "network/tpartialstore.h"
#include "networkfixture.h"
#include "testenv.h"

#include <QProcess>
#include <QtTest>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

namespace
{

constexpr int BigBook = 4242;
constexpr qint64 BigSize = 64 * 1024 * 1024;
constexpr qint64 MiB = 1024 * 1024;
const QString SerialText = QStringLiteral("00:00:00:00:01:0A");

std::shared_ptr<TNetworkRequest> bigRequest(const QString &expectedMD5)
{
    auto request = bookRequest(TRequestType::BookContainer, BigBook, 1);
    request->parameters.expectedMD5 = expectedMD5;
    return request;
}

} // namespace

class TestResume : public QObject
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
    void keyPath_data();
    void keyPath();
    void pruning();

private:
    // Asks for the big container again after every failure, as the library does, until it
    // arrives or attempts run out; the last request.
    std::shared_ptr<TNetworkRequest> download(ManagerHarness &h, const QString &md5, int attempts);
    QString keptFolder() const { return mF.keptFolder(); }
    QString bigPath() const { return requestPath(TRequestType::BookContainer, BigBook); }
    void report(const char *scenario) const;

    ServerFixture mF;
    QByteArray mBig;
    QString mBigFile;
    QString mBigMD5;
    // What the server sent for the big container: body bytes in all and each answer's status.
    qint64 mWireBytes = 0;
    QList<int> mStatuses;
    QList<qsizetype> mAttemptStarts; // index into bookProgress where each attempt began
};

void TestResume::initTestCase()
{
    mF.setUp();
    mBig = pattern(BigSize, 42);
    mBigFile = QDir(mF.catalogue->path())
                   .filePath(CatalogueLayout::booksFolder() + "/" +
                             CatalogueLayout::bookFileName(BigBook, "en", "ouf"));
    QVERIFY(TestSupport::writeFile(mBigFile, mBig));
    mBigMD5 = TestSupport::md5Of(mBigFile);
    connect(mF.server.get(), &BookServer::requestServed, this,
            [this](const QString &path, int status, qint64 bytes) {
                if (path != bigPath())
                    return;
                mWireBytes += bytes;
                mStatuses.append(status);
            });
}

void TestResume::init()
{
    mF.prepareTest();
    mF.server->setRangesHonoured(true);
    mF.server->setRate(0);
    mWireBytes = 0;
    mStatuses.clear();
    mAttemptStarts.clear();
}

void TestResume::cleanup()
{
    mF.finishTest();
    mF.server->setRangesHonoured(true);
    mF.server->setRate(0);
    mF.server->setStatusOverride(bigPath(), 0);
    mF.server->setPortal(false);
}

void TestResume::report(const char *scenario) const
{
    qInfo("%s: %lld bytes on the wire for a %lld byte file (%.2f times)", scenario, mWireBytes, BigSize,
          double(mWireBytes) / double(BigSize));
}

std::shared_ptr<TNetworkRequest> TestResume::download(ManagerHarness &h, const QString &md5, int attempts)
{
    std::shared_ptr<TNetworkRequest> request;
    for (int i = 0; i < attempts; ++i) {
        request = bigRequest(md5);
        const qsizetype answers = h.recorder->responses.size();
        mAttemptStarts.append(h.recorder->bookProgress.size());
        h.append(request);
        if (!QTest::qWaitFor([&] { return h.recorder->responses.size() > answers; }, 60000))
            return request;
        if (request->status == TRequestStatus::Success)
            return request;
    }
    return request;
}

void TestResume::resumeWithinRun_data()
{
    QTest::addColumn<QList<qint64>>("drops"); // file offsets at which answers are cut, in turn
    QTest::addColumn<bool>("ranges");         // the server honours ranges
    QTest::addColumn<bool>("refuseRange");    // the first range is answered 416
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<double>("maxWire"); // bytes on the wire, in file sizes

    QTest::newRow("dropped at 25, 50 and 75 %") << QList<qint64>{BigSize / 4, BigSize / 2, BigSize * 3 / 4}
                                                << true << false << QList<int>{200, 206, 206, 206} << 1.3;
    QTest::newRow("server ignores ranges: starts over")
        << QList<qint64>{BigSize / 2} << false << false << QList<int>{200, 200} << 1.55;
    QTest::newRow("range refused with 416: starts over at once")
        << QList<qint64>{BigSize / 2} << true << true << QList<int>{200, 416, 200} << 1.55;
}

void TestResume::resumeWithinRun()
{
    QFETCH(QList<qint64>, drops);
    QFETCH(bool, ranges);
    QFETCH(bool, refuseRange);
    QFETCH(QList<int>, statuses);
    QFETCH(double, maxWire);

    for (qint64 offset : drops)
        mF.server->addDrop(bigPath(), offset);
    mF.server->setRangesHonoured(ranges);
    QMetaObject::Connection clear, refuse;
    if (refuseRange) {
        // Refused once: the override goes as soon as the 416 has been served.
        clear = connect(mF.server.get(), &BookServer::requestServed, this,
                        [this](const QString &path, int status) {
                            if (path == bigPath() && status == 416)
                                mF.server->setStatusOverride(bigPath(), 0);
                        });
        refuse = connect(mF.server.get(), &BookServer::requestServed, this,
                         [this, first = true](const QString &path) mutable {
                             if (path == bigPath() && first) {
                                 first = false;
                                 mF.server->setStatusOverride(bigPath(), 416);
                             }
                         });
    }
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = download(h, mBigMD5, drops.size() + 1);
    disconnect(clear);
    disconnect(refuse);
    QVERIFY2(request->status == TRequestStatus::Success, qPrintable(log.dump()));
    QCOMPARE(TestSupport::md5Of(request->file->fileName()), mBigMD5);
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, statuses);
    report(QTest::currentDataTag());
    QVERIFY2(mWireBytes <= qint64(maxWire * BigSize), qPrintable(QString::number(mWireBytes)));
    // Nothing is kept once the file is whole.
    QVERIFY(QDir(keptFolder()).entryList(QDir::Files).isEmpty());

    // Every attempt after a drop shows the whole file from the bytes already held.
    if (ranges && !refuseRange) {
        for (qsizetype attempt = 1; attempt < mAttemptStarts.size(); ++attempt) {
            const QList<qlonglong> first = h.recorder->bookProgress.value(mAttemptStarts.at(attempt));
            QCOMPARE(first, (QList<qlonglong>{BigBook, drops.at(attempt - 1), BigSize}));
        }
        QVERIFY2(
            log.contains(
                QStringLiteral("Resuming BookContainer from byte %1 of %2").arg(BigSize / 4).arg(BigSize)),
            qPrintable(log.dump()));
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

void TestResume::keyPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::newRow("container") << "/book-files/get/id/12345/area/en/type/archive/sn/266/"
                               << "/book-files/get/id/12345/area/en/type/archive/";
    QTest::newRow("script, negative serial number") << "/book-files/get/id/7/type/script/sn/-3/"
                                                    << "/book-files/get/id/7/type/script/";
    QTest::newRow("serial number 0") << "/book-files/get/id/7/type/thumb/area/de/sn/0/"
                                     << "/book-files/get/id/7/type/thumb/area/de/";
    QTest::newRow("an update link stays whole") << "http://example.com/sn/5/setup.exe"
                                                << "http://example.com/sn/5/setup.exe";
}

void TestResume::keyPath()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(TPartialStore::keyPath(url), key);
}

void TestResume::pruning()
{
    // Sparse parts: the sizes are real to the store, the disk holds next to nothing.
    QTemporaryDir folder;
    TPartialStore store(folder.path());
    auto make = [&](const QString &path, qint64 size, int daysAgo) {
        QStringList notes;
        TPartialStore::Part part = store.open({path, QString(32, QLatin1Char('1')), -1}, &notes);
        QFile data(part.dataPath);
        if (!data.open(QIODevice::ReadWrite) || !data.resize(size))
            return QString();
        part.total = size + 1;
        if (!store.checkpoint(part, data, size))
            return QString();
        data.close();
        QFile meta(part.metaPath);
        if (!meta.open(QIODevice::ReadWrite) ||
            !meta.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                              QFileDevice::FileModificationTime))
            return QString();
        return part.dataPath;
    };
    const QString oldest = make("/a/", 3 * 1024 * MiB, 10);
    const QString newer = make("/b/", 2 * 1024 * MiB, 1);
    const QString unused = make("/c/", 1024, TPartialStore::MaxAgeDays + 1);
    const QString recent = make("/d/", 1024, 9);
    QVERIFY(!oldest.isEmpty() && !newer.isEmpty() && !unused.isEmpty() && !recent.isEmpty());
    const QString orphan = folder.filePath("0123.part");
    QVERIFY(TestSupport::writeFile(orphan, "x"));

    QStringList notes;
    store.prune(QString(), &notes);
    QVERIFY(!QFileInfo::exists(unused));
    QVERIFY(!QFileInfo::exists(orphan));
    QVERIFY(!QFileInfo::exists(oldest)); // 5 GiB together: the oldest goes
    QVERIFY(QFileInfo::exists(newer));
    QVERIFY(QFileInfo::exists(recent));
    QCOMPARE(notes.size(), 2);

    // The part in use stays whatever its size.
    const QString big = make("/e/", 5 * 1024 * MiB, 0);
    notes.clear();
    store.prune(big, &notes);
    QVERIFY(QFileInfo::exists(big));
    QVERIFY(!QFileInfo::exists(newer));
}

// The child of resumeAfterKill: downloads the big container until it is killed.
static int runChild()
{
    TCore::setVolumeProvider([] { return QList<TVolume>(); });
    TCore *core = TCore::instance();
    const QString temp = qEnvironmentVariable("MIVO_RESUME_TEMP");
    core->setAppDirPath(temp);
    core->openSettings(QDir(temp).filePath("child-settings.ini"));
    core->setSetting(TSettingKey::Serial, SerialText);
    core->setSetting(TSettingKey::Server, qEnvironmentVariable("MIVO_RESUME_CHILD"));
    core->setSetting(TSettingKey::URLScheme, QStringLiteral("http"));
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
