// TFileManager's deletions on its own thread against a real tmpfs volume: a book's files by
// their names, and a delete that comes while the book's files are being copied.
#include "ground/tlogger.h"
#include "filemanagerfixture.h"
#include "ground/tpartialfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

class TestFileManagerDelete : public FileManagerFixture
{
    Q_OBJECT

private slots:
    // The library marks a book deleted on its own thread while the file thread copies one of
    // the book's files: the copy must see the mark before its file appears under the book's
    // name, even for a moment, whether the delete comes while the file is written or while it
    // is read back from the pen. A cache file for a book deleted while it waited is not
    // written either.
    void deleteArrivesDuringCopy_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("existing");
        QTest::newRow("container being written") << "write" << false;
        QTest::newRow("container being read back") << "readback" << false;
        QTest::newRow("replacing a file, being read back") << "readback" << true;
        QTest::newRow("cache file waiting in the queue") << "queued" << false;
    }

    void deleteArrivesDuringCopy()
    {
        QFETCH(QString, when);
        QFETCH(bool, existing);
        const QDir folder(mVolume->bookFolderPath());
        const bool cache = when == "queued";
        const QString name = cache ? "00042_en.cache" : "00042_en.ouf";
        const QString destination = folder.filePath(name);
        if (existing)
            QVERIFY(writeFile(destination, "old content"));
        // Shared with the file thread, which may outlive a failed check here.
        struct Watch {
            QMutex mutex;
            QStringList renamed;
            QSemaphore arrived;
            QSemaphore marked;
            std::atomic<bool> once{false};
            // The file thread stops at the moment in question until the delete has been marked.
            void hold()
            {
                if (!once.exchange(true)) {
                    arrived.release();
                    marked.tryAcquire(1, 5000);
                }
            }
        };
        const auto watch = std::make_shared<Watch>();
        TPartialFile::setSyncObserver([watch](TPartialFile::SyncKind kind, const QString &path) {
            QMutexLocker lock(&watch->mutex);
            // The book's files only: the settings store commits through partial files too.
            if (kind == TPartialFile::SyncKind::File && QFileInfo(path).fileName().startsWith("00042_"))
                watch->renamed << QFileInfo(path).fileName();
        });

        auto mark = std::make_shared<TBookDeleteMark>();
        OperationPtr op;
        if (cache) {
            op = std::make_shared<TFileOperation>(destination, TFileOperationType::WriteCache, 1);
        } else {
            const QByteArray data = randomData(3 * TFileManager::CopyChunkSize / 2);
            op = std::make_shared<TFileOperation>(writeSource(name, data), TFileOperationType::CopyBookFile,
                                                  0);
            op->parameters.expectedMD5 =
                QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        }
        op->parameters.bookId = 42;
        op->parameters.generation = 5;
        op->parameters.deleteMark = mark;
        if (when == "write")
            connect(
                mManager, &TFileManager::bookFileCopyProgress, mManager,
                [watch](int, qlonglong, qlonglong) { watch->hold(); }, Qt::DirectConnection);
        if (when == "readback")
            TPartialFile::setReadBackFilter([watch](char *, qint64) { watch->hold(); });
        if (cache)
            post([m = mManager] { m->suspend(); });
        QSignalSpy ready(mProbe.get(), &Probe::fileOperationReady);
        QSignalSpy progress(mProbe.get(), &Probe::bookFileCopyProgress);
        start();
        append(op);
        if (cache)
            QTest::qWait(50);
        else
            QVERIFY(watch->arrived.tryAcquire(1, 5000));
        // What the library does on its thread when the user deletes the book: the mark at once,
        // the deletion through the file manager's queue.
        mark->raise(6);
        const OperationPtr deletion = this->deletion(42, 6);
        if (cache)
            post([m = mManager] { m->restart(); });
        append(deletion);
        watch->marked.release();

        QTRY_COMPARE_WITH_TIMEOUT(ready.size(), 2, 5000);
        TPartialFile::setReadBackFilter({});
        TPartialFile::setSyncObserver({});
        QVERIFY(!op->success);
        QVERIFY(deletion->success);
        {
            QMutexLocker lock(&watch->mutex);
            QCOMPARE(watch->renamed, QStringList());
        }
        QCOMPARE(folder.entryList({"00042_*"}, QDir::Files), QStringList());
        QCOMPARE(partialFiles(), QStringList());
        // The work stops as soon as it sees the mark: a deleted book's container is not
        // copied to its end, nor its cache file written at all.
        if (when == "write")
            QCOMPARE(progress.size(), 1);
        if (cache)
            QVERIFY(logContains("Dropping operation for deleted book 42: " + destination));
    }

    void deleteBookByPattern()
    {
        const QStringList removed = {"01234_de.txt", "01234_de.png", "01234_en.ouf"};
        const QStringList kept = {"01235_de.txt", "1234_de.txt", "01234_DE.txt", "01234_de.txt.bak",
                                  "tbd.txt"};
        for (const QString &name : removed + kept)
            QVERIFY(writeFile(QDir(mVolume->bookFolderPath()).filePath(name), "x"));
        start();
        append(deletion(1234, 1));
        OperationPtr op = waitReady();
        QCOMPARE(op->kind, TFileOperationType::DeleteBook);
        QVERIFY(op->success);
        QCOMPARE(op->parameters.removedFiles, removed.size());
        QCOMPARE(op->parameters.failedRemovals, 0);
        QDir folder(mVolume->bookFolderPath());
        QStringList left = folder.entryList(QDir::Files);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(logContains("Deleting book file for id 1234"));
        QVERIFY(logContains("Deleted 01234_en.ouf"));

        // A book without files on the pen removes nothing.
        append(deletion(999, 2));
        op = waitReady();
        QVERIFY(op->success);
        QCOMPARE(op->parameters.removedFiles, 0);
    }
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestFileManagerDelete, QCoreApplication)
#include "tst_filemanagerdelete.moc"
