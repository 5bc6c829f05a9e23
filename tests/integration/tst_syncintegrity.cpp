// What reaches the pen is what was verified, nothing lands beside it, nothing hangs: the three
// workers on their threads against the local book server and a real tmpfs pen.
#include "cataloguelayout.h"
#include "syncfixture.h"
#include "library/tbookmodel.h"
#include "view/tbookmodelmirror.h"
#include "testground.h"
#include "testenv.h"
#include "filesystem/tfilemanager.h"
#include "network/tnetworkmanager.h"
#include "ground/tpartialfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardItem>
#include <QtTest>

// Each test gets a fresh pen from init and tears it down in cleanup. The process-wide fixture is
// set up once in initTestCase and shared by every test.
class TestSyncIntegrity : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shortSystemFileNeverReplacesGoodOne_data();
    void shortSystemFileNeverReplacesGoodOne();
    void penGoneMidSyncWritesNothingBesideIt();
    void quitDuringBigCopyIsPrompt();
    void bodyWithoutLengthKeepsProgressInRange();
    void bookZeroWithoutLanguageUsesEnglishArea();
    void oldInstallerFoldersRemovedAtStart();

private:
    // Defaults to a 64 KiB container without a script.
    static SampleBook sample(int id, qint64 containerSize = 64 * 1024, bool script = false);
    QStringList foreignFiles();
    SyncFixture mFix;
    // Created only after the root check, so a skipped run makes no temporary directory.
    std::unique_ptr<QTemporaryDir> mWork;
};

SampleBook TestSyncIntegrity::sample(int id, qint64 containerSize, bool script)
{
    return SyncFixture::sampleBook(id, containerSize, script);
}

void TestSyncIntegrity::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    mWork = std::make_unique<QTemporaryDir>();
    QVERIFY(mFix.setUpProcess(mWork->path()));
}

void TestSyncIntegrity::init()
{
    // 320 MiB leaves room for the 256 MiB book used in quitDuringBigCopyIsPrompt.
    QVERIFY(mFix.setUpPen(320 * 1024 * 1024));
}

void TestSyncIntegrity::cleanup()
{
    mFix.tearDown();
}

// Files in the book folder that are neither book files, the lists, the settings nor system files.
QStringList TestSyncIntegrity::foreignFiles()
{
    QStringList found;
    const QStringList names = QDir(mFix.pen().bookFolderPath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        // A name counts as foreign only when it fails all four checks; a leftover temporary or
        // part file would therefore be listed.
        if (!bookFileNamePattern().match(name).hasMatch() && name != "tbd.txt" && name != "settings.ini" &&
            !CatalogueGenerator::systemFileNames().contains(name))
            found << name;
    }
    return found;
}

void TestSyncIntegrity::shortSystemFileNeverReplacesGoodOne_data()
{
    QTest::addColumn<QByteArray>("served");
    // 200,000 bytes, cut short by the dropped connection.
    QTest::newRow("body cut short") << QByteArray(200000, 's');
    // An empty body with a drop closes the connection before any status line.
    QTest::newRow("closed before any status") << QByteArray();
}

void TestSyncIntegrity::shortSystemFileNeverReplacesGoodOne()
{
    QFETCH(QByteArray, served);
    const QString name = QStringLiteral("beep.mp3");
    // The catalogue serves this body, and the failure set on its request path breaks the answer.
    QVERIFY(TestSupport::writeFile(CatalogueLayout::systemFilePath(mFix.catalogueDir(), name), served));
    const QString requestPath = CatalogueLayout::systemFileRequestPath(name, 0);
    mFix.server()->setFailure(requestPath, BookServer::DropMidBody);
    const QString onPen = QDir(mFix.pen().bookFolderPath()).filePath(name);
    // A known good file on the pen; it must still hold these bytes after the failed download.
    QVERIFY(TestSupport::writeFile(onPen, "good sound"));
    mFix.startManager();

    // Queued, so the download runs on the network manager's own thread.
    QMetaObject::invokeMethod(mFix.manager()->networkManager(), "downloadSystemFile", Qt::QueuedConnection,
                              Q_ARG(QString, name));
    // The toolkit may ask once more on its own when the connection closes before an answer.
    QTRY_VERIFY_WITH_TIMEOUT(mFix.server()->requestCount(requestPath) >= 1, 10000);
    // Either message is accepted: which one appears depends on the data row, a connection closed
    // before any status or a body cut short.
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("Could not connect to server for SystemFile") ||
                                 mFix.log().contains("Incomplete answer for SystemFile"),
                             10000);
    // A short wait, so that a copy queued late would still show below.
    QTest::qWait(300);
    QCOMPARE(TestSupport::readFile(onPen), QByteArray("good sound"));
    // No CopySystemFile operation was queued for this name: the broken download never reached the
    // file side.
    for (const auto &op : std::as_const(mFix.operations))
        QVERIFY(op->kind != TFileOperationType::CopySystemFile || QFileInfo(op->path).fileName() != name);
    // Failures are cleared and the catalogue file is rewritten, so later rows and tests are not
    // served the broken body.
    mFix.server()->clearFailures();
    QVERIFY(TestSupport::writeFile(CatalogueLayout::systemFilePath(mFix.catalogueDir(), name), "x"));
}

void TestSyncIntegrity::penGoneMidSyncWritesNothingBesideIt()
{
    QList<SampleBookDigests> digests;
    for (int id : {801, 802, 803})
        digests << mFix.addToCatalogue(sample(id, 2 * 1024 * 1024));
    QVERIFY(mFix.writeWantedList("801\r\n802\r\n803\r\n"));
    mFix.startManager();
    // The spy records every suspendApp emission from here on; the last one decides the state.
    QSignalSpy suspended(mFix.manager(), &TMainManager::suspendApp);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(801), 30000);

    const QString root = mFix.pen().rootPath();
    // Unplugged after the first book is ready, while 802 and 803 may still be in flight.
    QVERIFY(mFix.pen().unplug());
    // The last emission's first argument is true when the program has suspended.
    QTRY_VERIFY_WITH_TIMEOUT(!suspended.isEmpty() && suspended.last().at(0).toBool(), 5000);
    // A setting changed meanwhile stays in memory; a few drive polls pass.
    TestSupport::ground().settings().setValue(TSettingKey::Book, QStringLiteral("802"));
    // Lets a few drive polls pass while the pen is gone.
    QTest::qWait(1500);
    // The mount point stays empty: nothing was written to it while the pen was away.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    QVERIFY(mFix.pen().replug());
    for (int id : {801, 802, 803})
        QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 30000);
    // After replug, each container matches the digest the catalogue recorded for it.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(SyncFixture::md5Of(mFix.penFile(801 + i, "en", TBookFileType::Container)),
                 digests.at(i).fileMD5);
    // Retried because leftovers may be removed shortly after the books finish.
    QTRY_COMPARE_WITH_TIMEOUT(foreignFiles(), QStringList(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        TestSupport::readFile(QDir(mFix.pen().bookFolderPath()).filePath("settings.ini")).size() > 0, 5000);
    // The value set while the pen was gone survives replug and is written to the new settings
    // file.
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Book), QStringLiteral("802"));
}

void TestSyncIntegrity::quitDuringBigCopyIsPrompt()
{
    // A 256 MiB container makes the copy long enough to quit in its middle.
    mFix.addToCatalogue(sample(811, 256 * 1024 * 1024));
    QVERIFY(mFix.writeWantedList("811\r\n"));
    mFix.startManager();
    // Atomic because the lambda runs on the file manager's thread through the direct connection.
    std::atomic<bool> copying{false};
    connect(
        mFix.manager()->fileManager(), &TFileManager::bookFileCopyProgress, mFix.manager()->fileManager(),
        [&copying](int id, qlonglong copied, qlonglong total) {
            // Only a copy of book 811 that is larger than 1 MiB and not yet finished counts as in
            // progress.
            if (id == 811 && total > 1024 * 1024 && copied < total)
                copying = true;
        },
        Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(copying.load(), 60000);

    QElapsedTimer quit;
    quit.start();
    // The quit time is logged but not asserted; promptness shows in the container being absent
    // below.
    mFix.tearDownManager();
    qInfo("quit took %lld ms", quit.elapsed());
    // It stopped rather than ran the copy to its end, and left nothing half-written.
    QVERIFY(!QFile::exists(mFix.penFile(811, "en", TBookFileType::Container)));
    QCOMPARE(foreignFiles(), QStringList());
    QVERIFY(mFix.log().contains("Copy operation stopped for "));
}

void TestSyncIntegrity::bodyWithoutLengthKeepsProgressInRange()
{
    const SampleBookDigests digests = mFix.addToCatalogue(sample(821, 3 * 1024 * 1024));
    mFix.server()->setFailure(CatalogueLayout::containerRequestPath(821, "en", 0),
                              BookServer::CloseAfterBody);
    QVERIFY(mFix.writeWantedList("821\r\n"));
    mFix.startManager();
    QList<int> seen;
    // Records book 821's progress each time the mirrored model changes.
    connect(&mFix.mirror()->model(), &QStandardItemModel::dataChanged, this,
            [&] { seen << mFix.progress(821); });
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(821), 30000);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(821, "en", TBookFileType::Container)), digests.fileMD5);
    QVERIFY(!seen.isEmpty());
    for (int value : std::as_const(seen))
        QVERIFY2(value >= -1 && value <= 100, qPrintable(QString::number(value)));
}

void TestSyncIntegrity::bookZeroWithoutLanguageUsesEnglishArea()
{
    // A fresh pen: no language chosen yet.
    TestSupport::ground().settings().setValue(TSettingKey::Locale, QString());
    TestSupport::ground().settings().setValue(TSettingKey::Language, QString());
    mFix.startManager();
    // A description request for book 0 in area "en" shows that English was chosen.
    QTRY_VERIFY_WITH_TIMEOUT(
        mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(0, "en", 0)) > 0, 10000);
    // Rules out a request path built with an empty area.
    QVERIFY(!mFix.log().contains("/area//"));
}

void TestSyncIntegrity::oldInstallerFoldersRemovedAtStart()
{
    const QDir temp(QDir::tempPath());
    const QString old = temp.filePath("mivo-update-Ab12Cd");
    const QString other = temp.filePath("mivo-update-notours");
    QVERIFY(QDir().mkpath(old) && QDir().mkpath(other));
    QVERIFY(TestSupport::writeFile(QDir(old).filePath("mivo_3.0.1.exe"), "installer"));
    mFix.startManager();
    // Only the folder holding the installer has to go; the second folder shares the prefix and is
    // kept.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(old), 5000);
    QVERIFY(QFileInfo::exists(other));
    // The test made this folder itself, so it removes it again.
    QDir(other).removeRecursively();
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestSyncIntegrity, QGuiApplication)
#include "tst_syncintegrity.moc"
