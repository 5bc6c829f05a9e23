// Books synced end to end: the three workers on their threads, the local book server on
// loopback and a real pen volume, driven through the main manager without the window.
#include "testground.h"
#include "cataloguelayout.h"
#include "filesystem/tfilemanager.h"
#include "library/tbookmodel.h"
#include "library/tlibrary.h"
#include "syncfixture.h"
#include "testenv.h"
#include "view/tbookmodelmirror.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

// Each test seeds the catalogue, the pen or the wanted list through one SyncFixture before it
// calls startManager, then polls the fixture's log, server request counts and pen files until the
// expected state appears. initTestCase prepares the process once, init prepares a pen before each
// test function and each data row, and cleanup tears the fixture down after it.
class TestBookSync : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wantedBookEndToEnd();
    void bookOnPen_data();
    void bookOnPen();
    void newBookVersionOnServer();
    void penFilesWithoutDescription();
    void unavailableFile();
    void wrongDownloadGivesUpAfterThreeRequests();
    void failingFileRetriedTwice();
    void copyRefusedForSpaceRetriedAfterDeletion();
    void penPulledDuringCopy();

private:
    QTemporaryDir mWork; // the working folder; settings.ini lands here until a pen is set up
    // Defaults give a 64 KiB container with a script at version "1.0"; tests that care about size,
    // script or edition pass their own values.
    SampleBook sample(int id, qint64 containerSize = 64 * 1024, bool script = true,
                      const QString &version = "1.0");
    SyncFixture mFix;
};

SampleBook TestBookSync::sample(int id, qint64 containerSize, bool script, const QString &version)
{
    // Forwards its arguments to SyncFixture::sampleBook unchanged.
    return SyncFixture::sampleBook(id, containerSize, script, version);
}

void TestBookSync::initTestCase()
{
    // When volumes cannot be mounted the whole class is skipped; a failed QVERIFY in initTestCase
    // also stops every test function from running.
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
}

void TestBookSync::init()
{
    // A failure here fails only the current test function or data row.
    QVERIFY(mFix.setUpPen());
}

void TestBookSync::cleanup()
{
    mFix.tearDown();
}

void TestBookSync::wantedBookEndToEnd()
{
    // A 512 KiB book with a script; the non-empty script digest shows the script really was
    // generated, so the third compared copy below exists.
    const SampleBookDigests digests = mFix.addToCatalogue(sample(12345, 512 * 1024));
    QVERIFY(!digests.scriptMD5.isEmpty());
    // The list holds "7", an empty line, and 12345 written twice, once zero-padded; each entry
    // ends in CR LF so the rewritten file can be compared byte for byte.
    QVERIFY(mFix.writeWantedList("7\r\n\r\n12345\r\n00012345\r\n"));
    mFix.startManager();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(12345), 30000);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(12345, "en", TBookFileType::Container)), digests.fileMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(12345, "en", TBookFileType::Thumbnail)), digests.thumbMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(12345, "en", TBookFileType::Script)), digests.scriptMD5);
    QVERIFY(QFile::exists(mFix.penFile(12345, "en", TBookFileType::Description)));
    // The cache file is polled on its own because it may appear only after the book already counts
    // as ready.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mFix.penFile(12345, "en", TBookFileType::Cache)), 5000);
    // The pen's files carry CR LF whoever writes them.
    QFile cache(mFix.penFile(12345, "en", TBookFileType::Cache));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(cache.readAll()),
             QStringLiteral("CachedContainerMD5: %1\r\nCachedThumbMD5: %2\r\nCachedScriptMD5: %3\r\n")
                 .arg(digests.fileMD5, digests.thumbMD5, digests.scriptMD5));
    QFile tbd(QDir(mFix.pen().bookFolderPath()).filePath("tbd.txt"));
    QVERIFY(tbd.open(QIODevice::ReadOnly));
    // Trace: "7\r\n\r\n12345\r\n00012345\r\n" loses its last two lines and becomes "7\r\n\r\n".
    QCOMPARE(tbd.readAll(), QByteArray("7\r\n\r\n")); // both spellings of 12345 struck, the rest kept
    QVERIFY(mFix.log().contains("Library: book 12345: Book ready!"));
    QCOMPARE(mFix.progress(12345), 100);
    // The downloads were hashed as they arrived: their copies compare the read-back with the
    // very file that was hashed instead of hashing it again.
    int compared = 0;
    // Only successful copies of the container, thumbnail and script are counted, since the
    // description is excluded; each must carry the identity of the file that was hashed.
    for (const auto &op : std::as_const(mFix.operations)) {
        if (op->kind == TFileOperationType::CopyBookFile && op->success &&
            op->parameters.fileType != TBookFileType::Description) {
            QVERIFY(!op->parameters.sourceIdentity.isEmpty());
            ++compared;
        }
    }
    QCOMPARE(compared, 3);
}

void TestBookSync::bookOnPen_data()
{
    // Each row gives the book id, how the pen's cache file is prepared ("match", "none" or
    // "wrong"), and the expected counts of MD5 operations, container downloads and cache writes.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<int>("md5Operations");
    QTest::addColumn<int>("containerDownloads");
    QTest::addColumn<int>("cacheWrites");
    // A cache file that already says it all is not written again.
    QTest::newRow("matching cache") << 201 << "match" << 0 << 0 << 0;
    // Without a cache the container, thumbnail and script on the pen are hashed, giving three MD5
    // operations; nothing is downloaded and one cache file is written.
    QTest::newRow("no cache file") << 202 << "none" << 3 << 0 << 1;
    // The new download is hashed as it arrives: no MD5 operation reads it again.
    QTest::newRow("container entry differs") << 203 << "wrong" << 0 << 1 << 1;
}

void TestBookSync::bookOnPen()
{
    QFETCH(int, id);
    QFETCH(QString, cache);
    QFETCH(int, md5Operations);
    QFETCH(int, containerDownloads);
    QFETCH(int, cacheWrites);
    // The same sample goes on the pen and into the catalogue, so the pen's digests are also the
    // ones the server announces.
    const SampleBookDigests digests = mFix.putOnPen(sample(id));
    mFix.addToCatalogue(sample(id));
    // In the "wrong" case only the container entry is replaced by 32 zeros; the thumbnail and
    // script entries still match, so only the container is fetched again.
    if (cache == "match")
        QVERIFY(mFix.writeCache(id, "en", digests.fileMD5, digests.thumbMD5, digests.scriptMD5));
    else if (cache == "wrong")
        QVERIFY(mFix.writeCache(id, "en", QString(32, '0'), digests.thumbMD5, digests.scriptMD5));
    mFix.startManager();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 20000);
    // The version question is asked for every book found on the pen.
    QTRY_COMPARE_WITH_TIMEOUT(
        mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(id, "en", 0)), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        mFix.log().contains(QStringLiteral("book %1: Book version verified").arg(id).toUtf8()), 5000);
    QCOMPARE(mFix.md5Operations(id), md5Operations);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::containerRequestPath(id, "en", 0)),
             containerDownloads);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Container)), digests.fileMD5);
    // Polls until the cache file hashes to a non-empty value, since it may be written after the
    // book is ready.
    QTRY_COMPARE_WITH_TIMEOUT(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Cache)).isEmpty(),
                              false, 5000);
    QFile file(mFix.penFile(id, "en", TBookFileType::Cache));
    // Text mode turns CR LF into LF on reading, so the prefix check ends in "\n" even though the
    // pen's files use CR LF.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QVERIFY(file.readAll().startsWith("CachedContainerMD5: " + digests.fileMD5.toLatin1() + "\n"));
    // The pause gives a late extra cache write time to show up before the count is taken.
    QTest::qWait(300);
    // Operations without a book id fall back to 0, which never equals the ids 201 to 203 used
    // here.
    const auto writes = std::count_if(mFix.operations.cbegin(), mFix.operations.cend(), [id](const auto &op) {
        return op->kind == TFileOperationType::WriteCache && op->parameters.bookId.value_or(0) == id;
    });
    QCOMPARE(int(writes), cacheWrites);
}

void TestBookSync::newBookVersionOnServer()
{
    // The pen holds edition 1.0 (100 KiB, with script) plus a cache that matches it, so the only
    // reason to download is the server's version.
    const SampleBookDigests old = mFix.putOnPen(sample(301, 100 * 1024, true, "1.0"));
    QVERIFY(mFix.writeCache(301, "en", old.fileMD5, old.thumbMD5, old.scriptMD5));
    // The new edition has a different container and no script.
    const SampleBookDigests fresh = mFix.addToCatalogue(sample(301, 150 * 1024, false, "2.0"));
    QVERIFY(fresh.fileMD5 != old.fileMD5);
    mFix.startManager();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("book 301: Wrong book version, server 2.0 local 1.0"),
                             20000);
    // All three conditions are polled together because the book may briefly count as ready before
    // the new container and version are in place.
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(301) && mFix.book(301)->bookVersion == "2.0" &&
                                 SyncFixture::md5Of(mFix.penFile(301, "en", TBookFileType::Container)) ==
                                     fresh.fileMD5,
                             20000);
    // Edition 2.0 ships no script, so the script is marked Unneeded rather than fetched.
    QCOMPARE(mFix.book(301)->files[TBookFileType::Script].state, TBookState::Unneeded);
    // The old edition's script goes once the new edition is complete.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(mFix.penFile(301, "en", TBookFileType::Script)), 5000);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(301, "en", TBookFileType::Thumbnail)), fresh.thumbMD5);
    QVERIFY(mFix.log().contains("book 301: New edition 2.0 in place"));
    QFile description(mFix.penFile(301, "en", TBookFileType::Description));
    QVERIFY(description.open(QIODevice::ReadOnly));
    QVERIFY(description.readAll().contains("Book Version: 2.0"));
    // A single container request shows the new edition was fetched once, not retried.
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::containerRequestPath(301, "en", 0)), 1);
}

void TestBookSync::penFilesWithoutDescription()
{
    // Thumbnail and container lie on the pen, the description does not: their MD5s are known
    // before the expected ones, and they are accepted where they are once the description
    // arrives.
    const SampleBookDigests digests = mFix.putOnPen(sample(351, 256 * 1024, false));
    mFix.addToCatalogue(sample(351, 256 * 1024, false));
    // Only the description is removed; the container and thumbnail remain on the pen.
    QVERIFY(QFile::remove(mFix.penFile(351, "en", TBookFileType::Description)));
    mFix.startManager();
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(351), 20000);
    // Both files are kept where they lie: nothing is fetched, and the two MD5 operations are for
    // the container and the thumbnail, since this sample has no script.
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::containerRequestPath(351, "en", 0)), 0);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::thumbnailRequestPath(351, "en", 0)), 0);
    QCOMPARE(mFix.md5Operations(351), 2);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(351, "en", TBookFileType::Container)), digests.fileMD5);
}

void TestBookSync::wrongDownloadGivesUpAfterThreeRequests()
{
    mFix.addToCatalogue(sample(403, 64 * 1024, false));
    // The server's thumbnail no longer matches the MD5 its description announces.
    QVERIFY(TestSupport::writeFile(
        QDir(mFix.catalogueDir()).filePath("books/" + bookFileName(403, "en", TBookFileType::Thumbnail)),
        "other"));
    // This list uses LF alone and holds only the one id.
    QVERIFY(mFix.writeWantedList("403\n"));
    mFix.startManager();
    const QString path = CatalogueLayout::thumbnailRequestPath(403, "en", 0);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("book 403: MD5 verification failed, giving up on Thumbnail"),
                             20000);
    // Three requests are the first download plus two retries, matching the two "requesting" log
    // lines.
    QCOMPARE(mFix.server()->requestCount(path), 3);
    QCOMPARE(mFix.log().count("book 403: MD5 verification failed, requesting Thumbnail"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(mFix.progress(403), 100, 5000);
    // After the pause the count must still be 3, so giving up really stops the requests.
    QTest::qWait(500);
    QCOMPARE(mFix.server()->requestCount(path), 3);
    // The book check that follows does not paint over the broken picture.
    QCOMPARE(mFix.iconPath(403), QStringLiteral(":/data/icons/broken_book.png"));
    QVERIFY(!QFile::exists(mFix.penFile(403, "en", TBookFileType::Thumbnail)));
}

void TestBookSync::unavailableFile()
{
    mFix.addToCatalogue(sample(401));
    // The container request answers NotFound on every attempt.
    mFix.server()->setFailure(CatalogueLayout::containerRequestPath(401, "en", 0), BookServer::NotFound);
    QVERIFY(mFix.writeWantedList("401\n"));
    mFix.startManager();
    QTRY_VERIFY_WITH_TIMEOUT(mFix.book(401) && mFix.book(401)->files[TBookFileType::Container].state ==
                                                   TBookState::Unavailable,
                             20000);
    // Progress reaches 100 even though the book is not ready, so an Unavailable file counts as
    // settled.
    QCOMPARE(mFix.progress(401), 100);
    QTest::qWait(1000);
    // After a second's wait exactly one request was made, so a NotFound is not retried.
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::containerRequestPath(401, "en", 0)), 1);
    QVERIFY(!mFix.bookReady(401));
}

void TestBookSync::failingFileRetriedTwice()
{
    mFix.addToCatalogue(sample(402));
    const QString path = CatalogueLayout::thumbnailRequestPath(402, "en", 0);
    // ServerError differs from NotFound: the file is retried, two times, for three requests in
    // all.
    mFix.server()->setFailure(path, BookServer::ServerError);
    QVERIFY(mFix.writeWantedList("402\n"));
    mFix.startManager();
    QTRY_COMPARE_WITH_TIMEOUT(mFix.server()->requestCount(path), 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(mFix.progress(402), 100, 5000);
    QTest::qWait(1500); // five retry intervals: no fourth attempt
    QCOMPARE(mFix.server()->requestCount(path), 3);
    // After giving up, the thumbnail's state is left at Requested rather than moved to
    // Unavailable.
    QCOMPARE(mFix.book(402)->files[TBookFileType::Thumbnail].state, TBookState::Requested);
    QCOMPARE(mFix.log().count("book 402: Retrying network request for BookThumbnail"), 2);
}

void TestBookSync::copyRefusedForSpaceRetriedAfterDeletion()
{
    // Book 501 (36 MiB container) is already complete on the pen with a matching cache; the cache
    // gets an empty script MD5 because the sample has no script.
    const SampleBookDigests big = mFix.putOnPen(sample(501, 36 * 1024 * 1024, false));
    QVERIFY(mFix.writeCache(501, "en", big.fileMD5, big.thumbMD5, QString()));
    const SampleBookDigests wanted = mFix.addToCatalogue(sample(502, 30 * 1024 * 1024, false));
    QVERIFY(mFix.writeWantedList("502\n"));
    mFix.startManager();
    // The spy is attached after startManager, so it records only notifications emitted from this
    // point on.
    QSignalSpy notices(mFix.manager(), &TMainManager::notification);

    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("book 502: Copy to pen failed, book suspended Container"),
                             30000);
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, 5000);
    QCOMPARE(notices.at(0).at(0).value<TMainManagerNotificationType>(),
             TMainManagerNotificationType::OutOfSpace);
    // The second notification argument carries the suspended book's id as a string.
    QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("502"));

    // Emitting the manager's deleteBook signal stands in for the user deleting book 501, which
    // frees the space the suspended copy needs.
    emit mFix.manager()->deleteBook(501);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(502), 30000);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(502, "en", TBookFileType::Container)), wanted.fileMD5);
    QVERIFY(!QFile::exists(mFix.penFile(501, "en", TBookFileType::Container)));
    QVERIFY(mFix.log().contains("book 502: Space freed, retrying copying copying to pen Container"));
}

void TestBookSync::penPulledDuringCopy()
{
    // A 24 MiB container gives the copy enough progress reports for the pen to be pulled mid-copy.
    const SampleBookDigests digests = mFix.addToCatalogue(sample(601, 24 * 1024 * 1024, false));
    QVERIFY(mFix.writeWantedList("601\n"));
    mFix.startManager();
    QSignalSpy suspended(mFix.manager(), &TMainManager::suspendApp);
    QSignalSpy resets(mFix.manager(), &TMainManager::resetSignal);

    // Pull the pen from the file thread itself, in the middle of the container's copy.
    std::atomic<bool> pulled{false};
    // Qt::DirectConnection runs the lambda on the file manager's thread during the copy. The flag
    // is atomic because the test thread reads it, and exchange lets only the first qualifying
    // report unplug the pen.
    connect(
        mFix.manager()->fileManager(), &TFileManager::bookFileCopyProgress, mFix.manager()->fileManager(),
        [&](int id, qlonglong copied, qlonglong total) {
            // A report only qualifies when it belongs to book 601, the copy is unfinished and the
            // total is above 1 MiB.
            if (id == 601 && copied < total && total > 1024 * 1024 && !pulled.exchange(true))
                mFix.pen().unplug();
        },
        Qt::DirectConnection);

    QTRY_VERIFY_WITH_TIMEOUT(pulled.load(), 30000);
    // After the pull the manager must emit suspendApp with true within two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!suspended.isEmpty() && suspended.last().at(0).toBool(), 2000);
    // The library object still exists while the pen is gone.
    QVERIFY(mFix.manager()->library() != nullptr);
    QTest::qWait(300);
    QVERIFY(mFix.pen().replug());
    QTRY_COMPARE_WITH_TIMEOUT(resets.count(), 1, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(601), 30000);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(601, "en", TBookFileType::Container)), digests.fileMD5);
    // Nothing but book files, the lists and the settings remain in the book folder.
    const QStringList leftovers = QDir(mFix.pen().bookFolderPath()).entryList(QDir::Files | QDir::Hidden);
    // Every remaining file must match the book file pattern or be tbd.txt, settings.ini or a
    // system file; QVERIFY2 names any file that does not.
    for (const QString &name : leftovers)
        QVERIFY2(bookFileNamePattern().match(name).hasMatch() || name == "tbd.txt" ||
                     name == "settings.ini" || CatalogueGenerator::systemFileNames().contains(name),
                 qPrintable(name));
    QCOMPARE(resets.count(), 1);
    // The last suspendApp carried false, so the app was resumed after the replug.
    QCOMPARE(suspended.last().at(0).toBool(), false);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestBookSync, QGuiApplication)
#include "tst_booksync.moc"
