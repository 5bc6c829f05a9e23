// Behind a captive portal every address answers 200 with the portal's HTML page: nothing of
// it reaches the pen (no book file, description or system file is added or changed), the
// refusals are logged, and the idle program keeps its log small.
#include "testground.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "syncfixture.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

class TestPortal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void portalChangesNothing();

private:
    // Every file on the pen by its path below the pen's root, with its MD5.
    QMap<QString, QString> penSnapshot();

    QTemporaryDir mWork;
    SyncFixture mFix;
};

void TestPortal::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
}

void TestPortal::init()
{
    QVERIFY(mFix.setUpPen());
}

void TestPortal::cleanup()
{
    mFix.server()->setPortal(false);
    mFix.tearDown();
}

QMap<QString, QString> TestPortal::penSnapshot()
{
    QMap<QString, QString> files;
    const QDir root(mFix.pen().rootPath());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(root.relativeFilePath(path), SyncFixture::md5Of(path));
    }
    return files;
}

void TestPortal::portalChangesNothing()
{
    // A book synced from the real server first, so the pen is as the program leaves it; then a
    // wanted one, with the portal in the way.
    mFix.addToCatalogue(SyncFixture::sampleBook(301));
    QVERIFY(mFix.writeWantedList("301\r\n"));
    mFix.startManager();
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(301), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mFix.penFile(301, "en", TBookFileType::Cache)), 5000);
    const QDir books(mFix.pen().bookFolderPath());
    const QStringList systemFiles = CatalogueGenerator::systemFileNames();
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(systemFiles.cbegin(), systemFiles.cend(),
                                         [&](const QString &name) { return books.exists(name); }),
                             20000);
    QTest::qWait(500);
    mFix.tearDownManager();
    // One system file missing: it is asked for again.
    QVERIFY(QFile::remove(books.filePath(systemFiles.first())));
    mFix.addToCatalogue(SyncFixture::sampleBook(302));
    QVERIFY(mFix.writeWantedList("302\r\n"));
    const QMap<QString, QString> before = penSnapshot();
    QVERIFY(before.contains(
        QDir(mFix.pen().rootPath()).relativeFilePath(mFix.penFile(301, "en", TBookFileType::Container))));

    mFix.server()->setPortal(true);
    mFix.startManager();

    // Every kind of file is asked for and refused; the retries run out.
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().count("Network: Refused an HTML page (text/html; charset=utf-8) as "
                                              "BookDescription from ") >= 3,
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("as SystemFile from "), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("as BookVersion from "), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("as AppVersionInfo from "), 5000);
    QTest::qWait(2000);
    QCOMPARE(penSnapshot(), before);
    QVERIFY(mFix.bookReady(301));
    QVERIFY(!mFix.bookReady(302));

    // 30 idle seconds at the program's own intervals: the probe every 5 s runs here every
    // 300 ms, so 1.8 s hold the same number of probes (and more library retries).
    const qint64 intervalRatio = 5000 / SyncFixture::shortConfig().network.probeIntervalMs;
    const TestSupport::LogView idle = TestSupport::processLog();
    QTest::qWait(int(30000 / intervalRatio));
    const qint64 grown = idle.bytes().size();
    qInfo("log grew by %lld bytes in %lld ms", grown, 30000 / intervalRatio);
    QVERIFY2(grown < 8 * 1024, qPrintable(QString::number(grown)));
    QCOMPARE(mFix.log().count("Network: Unknown server response from "), 1);
    QCOMPARE(penSnapshot(), before);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestPortal, QGuiApplication)
#include "tst_portal.moc"
