// TFileManager's queue and lifecycle on its own thread against a real tmpfs volume.
#include "ground/tlogger.h"
#include "filemanagerfixture.h"
#include "ground/tpartialfile.h"

#include <QCoreApplication>
#include <QStorageInfo>
#include <QTest>
#include <sys/mount.h>

// Each test drives the manager on its thread by posting calls to it and appending operations, then
// checks the ordered event strings the probe records, such as "ready:<name>", "busy", "idle" and
// "stopped".
class TestFileManagerQueue : public FileManagerFixture
{
    Q_OBJECT

private slots:
    // Names are "p<priority>_<index>", so {0,1,2,0,2,1} queues p0_0, p1_1, p2_2, p0_3, p2_4, p1_5.
    // The expected run is highest priority first, with ties in the order they were appended: p2_2
    // before p2_4.
    void priorityOrder()
    {
        // Suspending first lets all six operations queue before any of them starts. Otherwise the
        // first one appended could run before the higher priorities arrive, and the order check
        // would fail.
        post([m = mManager] { m->suspend(); });
        const QList<int> priorities = {0, 1, 2, 0, 2, 1};
        for (int i = 0; i < priorities.size(); ++i)
            append(
                md5Operation(writeSource(QString("p%1_%2").arg(priorities[i]).arg(i), "x"), priorities[i]));
        start();
        QTest::qWait(50);
        QVERIFY(mProbe->events.filter("ready:").isEmpty()); // suspended: nothing starts
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.filter("ready:").size(), 6, 3000);
        QCOMPARE(mProbe->events.filter("ready:"), QStringList({"ready:p2_2", "ready:p2_4", "ready:p1_1",
                                                               "ready:p1_5", "ready:p0_0", "ready:p0_3"}));
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.last(), QString("stopped"), 2000);
        // Once the last operation finishes, the manager reports "idle" and then "stopped" as its
        // final two events.
        QCOMPARE(mProbe->events.at(mProbe->events.size() - 2), QString("idle"));
        QVERIFY(mProbe->events.contains("busy"));
    }

    // What waits for a book when its deletion arrives is dropped without running: the work the
    // library sent before the deletion (a lower generation under the book's raised mark).
    void deleteBookDropsQueuedOperations()
    {
        // Only book 7's operations share this mark. Raising it to 4 marks a7, b7 and c7
        // (generations 1, 2 and 3) as stale. f7 (generation 5) and book 8's d8, which has no mark,
        // still run.
        const auto seven = std::make_shared<TBookDeleteMark>();
        const auto ofBook = [seven](OperationPtr op, int id, quint64 generation) {
            op->parameters.bookId = id;
            op->parameters.generation = generation;
            if (id == 7)
                op->parameters.deleteMark = seven;
            return op;
        };
        post([m = mManager] { m->suspend(); });
        append(ofBook(md5Operation(writeSource("a7", "x"), 0), 7, 1));
        append(ofBook(
            std::make_shared<TFileOperation>(writeSource("b7", "x"), TFileOperationType::CopyBookFile, 0), 7, 2));
        append(ofBook(
            std::make_shared<TFileOperation>(mSources->filePath("c7"), TFileOperationType::WriteCache, 1), 7, 3));
        append(ofBook(md5Operation(writeSource("d8", "x"), 0), 8, 1));
        append(md5Operation(writeSource("e", "x"), 2));
        start();
        // The mark is raised before the deletion is queued, as happens when a deletion is made.
        seven->raise(4);
        append(deletion(7, 4));
        // Made after the deletion: the book's new work runs.
        append(ofBook(md5Operation(writeSource("f7", "x"), 0), 7, 5));
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.filter("ready:").size(), 4, 3000);
        QTest::qWait(50);
        // e has priority 2, so it runs first. The deletion then reports ready under the book
        // folder's name. d8 and f7, both priority 0, follow in the order they were appended.
        QCOMPARE(mProbe->events.filter("ready:"),
                 QStringList({"ready:e", "ready:" + QFileInfo(mVolume->bookFolderPath()).fileName(), "ready:d8",
                              "ready:f7"}));
    }

    void suspendResetRestart()
    {
        start();
        post([m = mManager] { m->suspend(); });
        // Starting with an empty queue and then suspending gives a single "stopped".
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events, QStringList({"stopped"}), 2000);
        append(md5Operation(writeSource("s1", "x"), 0));
        QTest::qWait(50);
        QCOMPARE(mProbe->events, QStringList({"stopped"})); // the queue is kept, nothing starts

        post([m = mManager] { m->restart(); });
        // The restart resumes, runs s1, and goes idle and stopped again once the queue is empty.
        QTRY_COMPARE_WITH_TIMEOUT(
            mProbe->events, QStringList({"stopped", "resumed", "busy", "ready:s1", "idle", "stopped"}), 2000);

        // A reset drops everything queued; the restart finds nothing to do.
        mProbe->events.clear();
        post([m = mManager] { m->suspend(); });
        append(md5Operation(writeSource("s2", "x"), 2));
        append(md5Operation(writeSource("s3", "x"), 0));
        post([m = mManager] { m->reset(); });
        // The suspend and the reset each report "stopped" before the reset completes.
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events, QStringList({"stopped", "stopped", "resetComplete"}), 2000);
        QVERIFY(logContains("Reset!"));
        post([m = mManager] { m->restart(); });
        // With the queue emptied by the reset, the restart goes straight from "resumed" to "idle",
        // with no "busy".
        QTRY_COMPARE_WITH_TIMEOUT(
            mProbe->events,
            QStringList({"stopped", "stopped", "resetComplete", "resumed", "idle", "stopped"}), 2000);
        QTest::qWait(50);
        QVERIFY(mProbe->events.filter("ready:").isEmpty());
    }

    // The cleanup removes partial files under the root and the book folder and the settings write
    // leftovers, but every name in keep must survive. That includes near matches such as
    // "settings.ini.bak" and ".mivo-partial".
    void leftoversRemoved()
    {
        const QDir book(mVolume->bookFolderPath());
        const QDir root(mVolume->rootPath());
        const QString partial = TPartialFile::PartialFilePrefix + "abc123";
        QVERIFY(writeFile(book.filePath(partial), "half"));
        QVERIFY(writeFile(root.filePath(partial), "half"));
        // What a pull during a settings write leaves behind.
        const QStringList settingsLeftovers = {book.filePath("settings.ini.AbxyCd"),
                                               book.filePath("settings.ini.lock")};
        for (const QString &path : settingsLeftovers)
            QVERIFY(writeFile(path, "half"));
        const QStringList keep = {book.filePath("01234_de.ouf"), book.filePath(".mivo-partial"),
                                  root.filePath("cdfs_00.iso"), book.filePath("settings.ini"),
                                  book.filePath("settings.ini.bak")};
        for (const QString &path : keep)
            QVERIFY(writeFile(path, "keep"));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(partialFiles(), QStringList(), 2000);
        for (const QString &path : settingsLeftovers)
            QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(path), qPrintable(path), 2000);
        for (const QString &path : keep)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));

        // A partial file written after start is removed again after reset and restart, so the
        // cleanup runs on restart as well as on start.
        QVERIFY(writeFile(book.filePath(partial), "half"));
        post([m = mManager] { m->reset(); });
        QSignalSpy resetComplete(mProbe.get(), &Probe::resetComplete);
        QVERIFY(resetComplete.wait(2000));
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(partialFiles(), QStringList(), 2000);
        for (const QString &path : keep)
            QVERIFY(QFileInfo::exists(path));
    }
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestFileManagerQueue, QCoreApplication)
#include "tst_filemanagerqueue.moc"
