// A book stays whole through what goes wrong around it, end to end on real threads, the local
// book server and a real pen volume: a new edition that fails while the pen's edition is still
// being checked, a script that a new edition dropped and a kill left behind, a file on the pen
// that cannot be read, and a delete that arrives while the book's container is being copied.
#include "testground.h"
#include "cataloguelayout.h"
#include "filesystem/tfilemanager.h"
#include "ground/tpartialfile.h"
#include "library/tlibrary.h"
#include "syncfixture.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>

namespace
{

// Stops the file manager's thread once, right after the first operation a test picks, until
// the test thread lets it go: what the test does meanwhile happens while that thread's next
// operations wait. Shared with the file thread, which may outlive a failed check.
struct FileThreadHold {
    QSemaphore arrived;
    QSemaphore released;
    std::atomic<bool> taken{false};
    void hold()
    {
        if (taken.exchange(true))
            return;
        arrived.release();
        released.tryAcquire(1, 30000);
    }
};

} // namespace

class TestBookRecovery : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void failedEditionLeavesWorkingBook_data();
    void failedEditionLeavesWorkingBook();
    void droppedScriptRemovedAtNextStart();
    void unreadablePenFileFetchedAgain();
    void deleteWhileContainerIsCopied();

private:
    // Starts the manager with the file thread held after the first MD5 result of the book's
    // thumbnail.
    std::shared_ptr<FileThreadHold> startHeldAfterThumbnailMD5(int id);
    QTemporaryDir mWork;
    SyncFixture mFix;
};

void TestBookRecovery::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
}

void TestBookRecovery::cleanup()
{
    TPartialFile::setSyncObserver({});
    mFix.tearDown();
}

std::shared_ptr<FileThreadHold> TestBookRecovery::startHeldAfterThumbnailMD5(int id)
{
    auto hold = std::make_shared<FileThreadHold>();
    mFix.startManager(SyncFixture::shortConfig(), [hold, id](TMainManager *manager) {
        TFileManager *files = manager->fileManager();
        QObject::connect(
            files, &TFileManager::fileOperationReady, files,
            [hold, id](std::shared_ptr<TFileOperation> op) {
                if (op->kind == TFileOperationType::BookFileMD5 && op->parameters.bookId.value_or(0) == id &&
                    op->parameters.fileType == TBookFileType::Thumbnail)
                    hold->hold();
            },
            Qt::DirectConnection);
    });
    return hold;
}

// The pen holds edition 1 without a cache file, so its files are still being hashed when the
// server names edition 2; edition 2 then cannot be had. The pen's files whose check was under
// way when edition 2 came are checked again, and the book is ready with edition 1.
void TestBookRecovery::failedEditionLeavesWorkingBook_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("container not on the server") << 1101 << "missing"
                                                 << "Container is not on the server";
    QTest::newRow("container does not match its MD5") << 1102 << "wrong"
                                                      << "Container does not match its MD5";
    QTest::newRow("server failing") << 1103 << "failing"
                                    << "Container could not be downloaded";
}

void TestBookRecovery::failedEditionLeavesWorkingBook()
{
    QFETCH(int, id);
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QVERIFY(mFix.setUpPen());
    const SampleBookDigests old = mFix.putOnPen(SyncFixture::sampleBook(id, 512 * 1024, true, "1.0"));
    const SampleBookDigests fresh = mFix.addToCatalogue(SyncFixture::sampleBook(id, 700 * 1024, true, "2.0"));
    QVERIFY(fresh.fileMD5 != old.fileMD5);
    const QString container = CatalogueLayout::containerRequestPath(id, "en", 0);
    if (failure == "missing")
        mFix.server()->setFailure(container, BookServer::NotFound);
    else if (failure == "failing")
        mFix.server()->setFailure(container, BookServer::ServerError);
    else
        QVERIFY(TestSupport::writeFile(
            QDir(mFix.catalogueDir()).filePath("books/" + bookFileName(id, "en", TBookFileType::Container)),
            QByteArray(700 * 1024, 'x')));
    const std::shared_ptr<FileThreadHold> hold = startHeldAfterThumbnailMD5(id);

    // The container's and the script's MD5 checks wait behind the held thread while edition
    // 2 comes and is given up.
    QTRY_VERIFY_WITH_TIMEOUT(hold->arrived.available() > 0, 20000); // the server answers meanwhile
    const QByteArray abandoned =
        QStringLiteral("book %1: New edition 2.0 not available (%2), keeping version 1.0")
            .arg(id)
            .arg(reason)
            .toUtf8();
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains(abandoned), 20000);
    hold->released.release();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 20000);
    QCOMPARE(mFix.book(id)->bookVersion, QStringLiteral("1.0"));
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Container)), old.fileMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Script)), old.scriptMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Thumbnail)), old.thumbMD5);
    // The checks under way when edition 2 came were dropped and made again.
    QVERIFY(mFix.log().contains(
        QStringLiteral("book %1: Dropping stale md5 result for Container").arg(id).toUtf8()));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile cache(mFix.penFile(id, "en", TBookFileType::Cache));
            return cache.open(QIODevice::ReadOnly) &&
                   cache.readAll().startsWith("CachedContainerMD5: " + old.fileMD5.toLatin1() + "\r\n");
        }(),
        5000);
}

// Edition 2 has no script; a kill came after its description was in place but before edition
// 1's script was removed. The next start removes it.
void TestBookRecovery::droppedScriptRemovedAtNextStart()
{
    QVERIFY(mFix.setUpPen());
    const int id = 1201;
    const SampleBookDigests edition = mFix.putOnPen(SyncFixture::sampleBook(id, 64 * 1024, false, "2.0"));
    mFix.addToCatalogue(SyncFixture::sampleBook(id, 64 * 1024, false, "2.0"));
    const QString script = mFix.penFile(id, "en", TBookFileType::Script);
    QVERIFY(TestSupport::writeFile(script, "edition 1's script"));
    QVERIFY(mFix.writeCache(id, "en", edition.fileMD5, edition.thumbMD5, QString()));
    mFix.startManager();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(script), 5000);
    QCOMPARE(mFix.book(id)->files[TBookFileType::Script].state, TBookState::Unneeded);
    QVERIFY(mFix.log().contains(
        QStringLiteral("book %1: Removing Script, which the book's description does not name")
            .arg(id)
            .toUtf8()));
    QVERIFY(QFileInfo::exists(mFix.penFile(id, "en", TBookFileType::Container)));
}

// The pen's container goes after the scan found it and before its MD5 is taken: the check
// fails, and the container is downloaded and copied again instead of waiting for ever.
void TestBookRecovery::unreadablePenFileFetchedAgain()
{
    QVERIFY(mFix.setUpPen());
    const int id = 1301;
    const SampleBookDigests digests = mFix.putOnPen(SyncFixture::sampleBook(id, 256 * 1024, false));
    mFix.addToCatalogue(SyncFixture::sampleBook(id, 256 * 1024, false));
    const std::shared_ptr<FileThreadHold> hold = startHeldAfterThumbnailMD5(id);
    QTRY_VERIFY_WITH_TIMEOUT(hold->arrived.available() > 0, 20000); // the server answers meanwhile
    const QString container = mFix.penFile(id, "en", TBookFileType::Container);
    QVERIFY(QFile::remove(container));
    hold->released.release();

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 20000);
    QVERIFY(mFix.log().contains(
        QStringLiteral("book %1: Could not read Container on the pen, requesting it again")
            .arg(id)
            .toUtf8()));
    QVERIFY(mFix.log().contains("FileSystem: Could not open file for md5 " + container.toUtf8()));
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::containerRequestPath(id, "en", 0)), 1);
    QCOMPARE(SyncFixture::md5Of(container), digests.fileMD5);
}

// The user deletes a wanted book while its container is being copied onto the pen and its
// script's copy waits behind it. The one deletion goes to the library, which sends the file
// manager exactly one DeleteBook; the running copy does not put the container under the
// book's name, not even for a moment, and the waiting copy never runs.
void TestBookRecovery::deleteWhileContainerIsCopied()
{
    QVERIFY(mFix.setUpPen());
    const int id = 1401;
    mFix.addToCatalogue(SyncFixture::sampleBook(id, 8 * 1024 * 1024, true));
    QVERIFY(mFix.writeWantedList("1401\r\n"));
    // The script arrives only once the container's copy is under way, so its copy is queued
    // behind it.
    const QString scriptPath = CatalogueLayout::scriptRequestPath(id, 0);
    mFix.server()->setFailure(scriptPath, BookServer::Stall);
    struct Seen {
        QMutex mutex;
        QStringList renamed;
        std::shared_ptr<TFileOperation> scriptCopy; // as the library sent it
        int deletions = 0;                           // DeleteBook operations the library sent
    };
    const auto seen = std::make_shared<Seen>();
    TPartialFile::setSyncObserver([seen](TPartialFile::SyncKind kind, const QString &path) {
        QMutexLocker lock(&seen->mutex);
        if (kind == TPartialFile::SyncKind::File)
            seen->renamed << path;
    });
    auto hold = std::make_shared<FileThreadHold>();
    TMainManagerConfig config = SyncFixture::shortConfig();
    config.network.stallTimeoutMs = 30000;
    mFix.startManager(config, [hold, seen, id](TMainManager *manager) {
        TFileManager *files = manager->fileManager();
        QObject::connect(
            files, &TFileManager::bookFileCopyProgress, files,
            [hold, id](int book, qlonglong copied, qlonglong total) {
                if (book == id && total > 1024 * 1024 && copied < total)
                    hold->hold();
            },
            Qt::DirectConnection);
        TLibrary *library = manager->library();
        QObject::connect(
            library, &TLibrary::sendFileOperation, library,
            [seen, id](std::shared_ptr<TFileOperation> op) {
                if (op->parameters.bookId.value_or(0) != id)
                    return;
                QMutexLocker lock(&seen->mutex);
                if (op->kind == TFileOperationType::DeleteBook)
                    ++seen->deletions;
                else if (op->kind == TFileOperationType::CopyBookFile &&
                         op->parameters.fileType == TBookFileType::Script)
                    seen->scriptCopy = op;
            },
            Qt::DirectConnection);
    });
    const auto scriptCopy = [seen] {
        QMutexLocker lock(&seen->mutex);
        return seen->scriptCopy;
    };

    QTRY_VERIFY_WITH_TIMEOUT(hold->arrived.available() > 0, 30000);
    mFix.server()->clearFailure(scriptPath);
    QTRY_VERIFY_WITH_TIMEOUT(scriptCopy() != nullptr, 10000);
    // Held, the file thread puts nothing in place until it is let go.
    const qsizetype renamedBefore = [seen] {
        QMutexLocker lock(&seen->mutex);
        return seen->renamed.size();
    }();
    emit mFix.manager()->deleteBook(id);
    // The library has taken the delete (its thread is free); the copy has not gone on yet.
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains(QStringLiteral("book %1: Deleting book").arg(id).toUtf8()),
                             5000);
    hold->released.release();

    const QDir folder(mFix.pen().bookFolderPath());
    QTRY_VERIFY_WITH_TIMEOUT(
        mFix.log().contains(QStringLiteral("Deleting book file for id %1").arg(id).toUtf8()), 10000);
    QTest::qWait(500); // the queues drain: nothing of the book comes back
    QCOMPARE(folder.entryList({QStringLiteral("0%1_*").arg(id)}, QDir::Files), QStringList());
    QVERIFY(!mFix.book(id));
    {
        QMutexLocker lock(&seen->mutex);
        const QStringList renamed = seen->renamed.mid(renamedBefore).filter(QStringLiteral("/0%1_").arg(id));
        QVERIFY2(renamed.isEmpty(), qPrintable(renamed.join(", ")));
        QCOMPARE(seen->deletions, 1);
    }
    // The waiting copy was dropped: taken out of the queue, or refused when its turn came.
    int deletions = 0;
    for (const std::shared_ptr<TFileOperation> &op : std::as_const(mFix.operations)) {
        deletions += op->kind == TFileOperationType::DeleteBook;
        QVERIFY2(op != scriptCopy() || !op->success, "the script was copied after the book was deleted");
    }
    QCOMPARE(deletions, 1);
    QVERIFY(mFix.log().contains(
        QStringLiteral("FileSystem: Dropping operation for deleted book %1: ").arg(id).toUtf8()));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestBookRecovery, QCoreApplication)
#include "tst_bookrecovery.moc"
