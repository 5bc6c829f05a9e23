// TFileManager on its own thread against a real, size-limited tmpfs volume.
#include "penvolume.h"
#include "tbook.h"
#include "tcore.h"
#include "tfilemanager.h"
#include "tlogger.h"
#include "tpartialfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>
#include <QThread>
#include <sys/mount.h>

using Param = TFileOperationParameter::Key;
using OperationPtr = std::shared_ptr<TFileOperation>;
Q_DECLARE_METATYPE(TFileOperationType)

// Lives on the test thread and relays the manager's signals there, so QSignalSpy and the
// event list are only ever touched by one thread.
class Probe : public QObject
{
    Q_OBJECT
public:
    // Relays each manager signal it needs onto the test thread; each emission reaches the slots
    // here as separate queued calls, run in the order these connections were made.
    explicit Probe(TFileManager *manager)
    {
        connect(manager, &TFileManager::fileOperationReady, this, &Probe::fileOperationReady);
        connect(manager, &TFileManager::updateMD5Ready, this, &Probe::updateMD5Ready);
        connect(manager, &TFileManager::systemFileMissing, this, &Probe::systemFileMissing);
        connect(manager, &TFileManager::deleteBookOperationComplete, this,
                &Probe::deleteBookOperationComplete);
        connect(manager, &TFileManager::outOfSpace, this, &Probe::outOfSpace);
        connect(manager, &TFileManager::bookFileCopyProgress, this, &Probe::bookFileCopyProgress);
        connect(manager, &TFileManager::systemFileCopyProgress, this, &Probe::systemFileCopyProgress);
        connect(manager, &TFileManager::updateCopyProgress, this, &Probe::updateCopyProgress);
        connect(manager, &TFileManager::resetComplete, this, &Probe::resetComplete);
        // Builds a slot that appends a fixed event name; one factory serves every signal without
        // arguments.
        const auto record = [this](const QString &event) { return [this, event] { events << event; }; };
        connect(manager, &TFileManager::stopped, this, record("stopped"));
        connect(manager, &TFileManager::resumed, this, record("resumed"));
        connect(manager, &TFileManager::resetComplete, this, record("resetComplete"));
        connect(manager, &TFileManager::isBusy, this,
                [this](bool busy) { events << (busy ? "busy" : "idle"); });
        connect(manager, &TFileManager::updateMD5Ready, this, record("updateMD5Ready"));
        connect(manager, &TFileManager::fileOperationReady, this,
                [this](const OperationPtr &op) { events << "ready:" + QFileInfo(op->path).fileName(); });
    }
    // Filled only on the test thread by the recording lambdas; tests read it with QTRY polling or
    // after a signal has arrived.
    QStringList events;

signals:
    void fileOperationReady(OperationPtr operation);
    void updateMD5Ready(OperationPtr operation);
    void systemFileMissing(QString filePath);
    void deleteBookOperationComplete(int id, bool successful);
    void outOfSpace(int id);
    void bookFileCopyProgress(int id, qlonglong copied, qlonglong total);
    void systemFileCopyProgress(qlonglong copied, qlonglong total);
    void updateCopyProgress(qlonglong copied, qlonglong total);
    void resetComplete();
};

class TestFileManager : public QObject
{
    Q_OBJECT

    enum Setup {
        None,
        ExistingFile,
        MissingSource,
        ReadOnlyVolume,
        DestinationIsFolder,
        NoBookFolder,
        NoPen
    };
    static constexpr int NoSignal = -100;
    static constexpr qint64 FitsExactly = -1;
    static constexpr qint64 OneByteTooMany = -2;
    static constexpr qint64 VolumeSize = 4 * 1024 * 1024;

private slots:
    void initTestCase()
    {
        if (!TestSupport::canMountVolumes())
            QSKIP("needs root for a private mount namespace");
        QVERIFY(mWork.isValid());
        // Points data, home and temp folders into mWork so nothing the core or logger writes
        // reaches the real home folder.
        for (const char *sub : {"data", "home", "tmp", "cwd"})
            QVERIFY(QDir(mWork.path()).mkpath(sub));
        qputenv("XDG_DATA_HOME", QFile::encodeName(mWork.filePath("data")));
        qputenv("HOME", QFile::encodeName(mWork.filePath("home")));
        qputenv("TMPDIR", QFile::encodeName(mWork.filePath("tmp")));
        // Before any pen is mounted, so the settings file stays off the volume whose free space
        // the tests measure.
        QDir::setCurrent(mWork.filePath("cwd"));
        registerFileOperationMetaTypes();
        registerBookMetaTypes();
        // Creates the core up front so init can ask it to detect each freshly mounted pen.
        TCore::instance();
    }

    void init()
    {
        mVolume = std::make_unique<TestSupport::PenVolume>();
        QVERIFY(mVolume->mount(VolumeSize));
        // The core must see the new mount, and its pen root must match the volume's, or the
        // manager would write somewhere else.
        QVERIFY(TCore::instance()->detectPen());
        QCOMPARE(TCore::instance()->penRootPath(), mVolume->rootPath());
        mSources = std::make_unique<QTemporaryDir>();
        QVERIFY(mSources->isValid());
        // Moved to a thread that is not started, so tests can queue work and suspend requests
        // before anything runs.
        mManager = new TFileManager;
        mThread = new QThread;
        mManager->moveToThread(mThread);
        mProbe = std::make_unique<Probe>(mManager);
    }

    void cleanup()
    {
        // The thread is stopped before the manager is deleted, since the manager lives on that
        // thread.
        mThread->quit();
        mThread->wait();
        delete mManager;
        delete mThread;
        mProbe.reset();
        mVolume.reset();
        mSources.reset();
        // Detecting again after the unmount drops the stale pen root before the next test mounts a
        // new volume.
        TCore::instance()->detectPen();
    }

    void priorityOrder()
    {
        // Suspended first so all six operations are queued before any can start.
        post([m = mManager] { m->suspend(); });
        // Names encode priority and index, for example p2_4 is the fifth operation with priority
        // 2.
        const QList<int> priorities = {0, 1, 2, 0, 2, 1};
        for (int i = 0; i < priorities.size(); ++i)
            append(
                md5Operation(writeSource(QString("p%1_%2").arg(priorities[i]).arg(i), "x"), priorities[i]));
        start();
        QTest::qWait(50);
        QVERIFY(mProbe->events.filter("ready:").isEmpty()); // suspended: nothing starts
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.filter("ready:").size(), 6, 3000);
        // Higher priority runs first and equal priorities keep their order of arrival: the two 2s
        // (indices 2, 4), then the 1s (1, 5), then the 0s (0, 3).
        QCOMPARE(mProbe->events.filter("ready:"), QStringList({"ready:p2_2", "ready:p2_4", "ready:p1_1",
                                                               "ready:p1_5", "ready:p0_0", "ready:p0_3"}));
        // Once the queue drains the manager reports idle and then stops itself, so "stopped" is
        // last and "idle" comes right before it.
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.last(), QString("stopped"), 2000);
        QCOMPARE(mProbe->events.at(mProbe->events.size() - 2), QString("idle"));
        QVERIFY(mProbe->events.contains("busy"));
    }

    void copy_data()
    {
        QTest::addColumn<TFileOperationType>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("outOfSpaceId");
        QTest::addColumn<QString>("log");

        const auto book = TFileOperationType::CopyBookFile;
        const auto system = TFileOperationType::CopySystemFile;
        const auto cdfs = TFileOperationType::CopyCDFSUpdate;
        // Columns: kind, source size, Setup value, expected success, expected outOfSpace id or
        // NoSignal, and a log line whose %src and %dst are filled in by copy.
        QTest::newRow("book file") << book << qint64(300000) << int(None) << true << NoSignal
                                   << "Successfully copied %src to %dst";
        QTest::newRow("system file") << system << qint64(70000) << int(None) << true << NoSignal
                                     << "Successfully copied %src to %dst";
        QTest::newRow("cdfs image to the pen's root")
            << cdfs << qint64(2500000) << int(None) << true << NoSignal << "Successfully copied %src to %dst";
        QTest::newRow("empty file") << book << qint64(0) << int(None) << true << NoSignal
                                    << "Successfully copied %src to %dst";
        QTest::newRow("fits exactly")
            << book << FitsExactly << int(None) << true << NoSignal << "Successfully copied %src to %dst";
        QTest::newRow("replaces an existing file") << book << qint64(200000) << int(ExistingFile) << true
                                                   << NoSignal << "Successfully copied %src to %dst";
        // A book copy reports its book id in outOfSpace; the system file and CDFS rows below
        // expect -1 because no book id is set.
        QTest::newRow("book file one byte too big")
            << book << OneByteTooMany << int(None) << false << 1234 << "Not enough space for copy %src";
        QTest::newRow("too big keeps the existing file") << book << OneByteTooMany << int(ExistingFile)
                                                         << false << 1234 << "Not enough space for copy %src";
        QTest::newRow("system file too big")
            << system << OneByteTooMany << int(None) << false << -1 << "Not enough space for copy %src";
        QTest::newRow("cdfs image too big")
            << cdfs << OneByteTooMany << int(None) << false << -1 << "Not enough space for copy %src";
        // With the pen unmounted the copy fails as out of space, with the same log line and
        // outOfSpace id as a file that is too big.
        QTest::newRow("no pen") << book << qint64(10) << int(NoPen) << false << 1234
                                << "Not enough space for copy %src";
        QTest::newRow("missing source") << book << qint64(10) << int(MissingSource) << false << NoSignal
                                        << "Could not open sourceFile %src";
        QTest::newRow("read-only volume") << book << qint64(10) << int(ReadOnlyVolume) << false << NoSignal
                                          << "Could not open destinationFile %dst";
        QTest::newRow("missing book folder") << book << qint64(10) << int(NoBookFolder) << false << NoSignal
                                             << "Could not open destinationFile %dst";
        QTest::newRow("destination is a folder") << book << qint64(10) << int(DestinationIsFolder) << false
                                                 << NoSignal << "Could not replace destinationFile %dst";
    }

    void copy()
    {
        QFETCH(TFileOperationType, kind);
        QFETCH(qint64, size);
        QFETCH(int, setup);
        QFETCH(bool, success);
        QFETCH(int, outOfSpaceId);
        QFETCH(QString, log);

        // The file name depends on the kind, and the CDFS image goes to the pen root while the
        // others go to the book folder.
        const QString name = kind == TFileOperationType::CopyBookFile     ? "01234_de.ouf"
                             : kind == TFileOperationType::CopySystemFile ? "beep.mp3"
                                                                          : "cdfs_01.iso";
        const QString folder =
            kind == TFileOperationType::CopyCDFSUpdate ? mVolume->rootPath() : mVolume->bookFolderPath();
        const QString destination = QDir(folder).filePath(name);
        const QByteArray oldContent = "the good old file";
        if (setup == ExistingFile)
            QVERIFY(writeFile(destination, oldContent));
        if (setup == DestinationIsFolder)
            QVERIFY(QDir().mkdir(destination));
        if (setup == NoBookFolder)
            QVERIFY(QDir(mVolume->bookFolderPath()).removeRecursively());

        // Measured after the setup writes above, so FitsExactly fills every remaining byte and
        // OneByteTooMany exceeds it by exactly one.
        const qint64 available = QStorageInfo(mVolume->rootPath()).bytesAvailable();
        if (size == FitsExactly)
            size = available;
        else if (size == OneByteTooMany)
            size = available + 1;
        const QByteArray data = randomData(size);
        // The source lives in mSources, off the pen, so writing it does not use the space just
        // measured.
        QString source = writeSource(name, data);
        if (setup == MissingSource)
            QVERIFY(QFile::remove(source));
        if (setup == ReadOnlyVolume)
            QVERIFY(::mount(nullptr, QFile::encodeName(mVolume->rootPath()).constData(), nullptr,
                            MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0);
        // After unmounting, the core must report no pen root, or the row would test a copy onto a
        // missing path rather than no pen.
        if (setup == NoPen) {
            mVolume->unmount();
            TCore::instance()->detectPen();
            QVERIFY(TCore::instance()->penRootPath().isEmpty());
        }

        QSignalSpy outOfSpace(mProbe.get(), &Probe::outOfSpace);
        QSignalSpy bookProgress(mProbe.get(), &Probe::bookFileCopyProgress);
        QSignalSpy systemProgress(mProbe.get(), &Probe::systemFileCopyProgress);
        QSignalSpy updateProgress(mProbe.get(), &Probe::updateCopyProgress);
        start();
        OperationPtr op;
        // copyCDFSUpdate builds its own operation, so it is taken from the ready signal; the other
        // kinds must report back the very operation appended.
        if (kind == TFileOperationType::CopyCDFSUpdate) {
            post([m = mManager, source] { m->copyCDFSUpdate(source); });
            op = waitReady();
        } else {
            op = std::make_shared<TFileOperation>(source, kind, 0);
            if (kind == TFileOperationType::CopyBookFile)
                op->parameters.insert(Param::BookId, 1234);
            append(op);
            QVERIFY(waitReady() == op);
        }
        QVERIFY(op);
        QCOMPARE(op->kind, kind);
        QCOMPARE(op->success, success);
        log.replace("%src", source).replace("%dst", destination);
        QVERIFY2(logContains(log), qPrintable(log));

        if (success) {
            QCOMPARE(readFile(destination), data);
            QSignalSpy &progress = kind == TFileOperationType::CopyBookFile     ? bookProgress
                                   : kind == TFileOperationType::CopySystemFile ? systemProgress
                                                                                : updateProgress;
            // One progress signal per chunk, rounded up: a size of 2.5 chunks gives 3 signals, and
            // an empty file gives none.
            QCOMPARE(progress.size(),
                     int((size + TFileManager::CopyChunkSize - 1) / TFileManager::CopyChunkSize));
            if (size > 0) {
                const QVariantList last = progress.last();
                // The last progress signal reports copied and total both equal to the full size.
                QCOMPARE(last.at(last.size() - 2).toLongLong(), size);
                QCOMPARE(last.at(last.size() - 1).toLongLong(), size);
                if (kind == TFileOperationType::CopyBookFile)
                    QCOMPARE(last.at(0).toInt(), 1234);
            }
        } else if (setup == ExistingFile) {
            QCOMPARE(readFile(destination), oldContent);
        } else if (setup == DestinationIsFolder) {
            QVERIFY(QFileInfo(destination).isDir());
        } else {
            QVERIFY(!QFileInfo::exists(destination));
        }
        if (outOfSpaceId == NoSignal) {
            QCOMPARE(outOfSpace.size(), 0);
        } else {
            QCOMPARE(outOfSpace.size(), 1);
            QCOMPARE(outOfSpace.at(0).at(0).toInt(), outOfSpaceId);
        }
        // No row, successful or not, may leave a partial file on the pen.
        QCOMPARE(partialFiles(), QStringList());
    }

    // A copy stopped half-way leaves neither a partial file nor a damaged old one.
    void stopFlagDuringCopy()
    {
        const QString destination = QDir(mVolume->bookFolderPath()).filePath("00042_en.ouf");
        QVERIFY(writeFile(destination, "old content"));
        // Three chunks, so stopping after the first leaves the copy clearly unfinished.
        const QString source = writeSource("00042_en.ouf", randomData(3 * TFileManager::CopyChunkSize));
        // Runs on the file thread right after the first chunk, like the main manager's write.
        connect(
            mManager, &TFileManager::bookFileCopyProgress, mManager,
            [m = mManager](int, qlonglong, qlonglong) { m->setStopFlag(true); }, Qt::DirectConnection);
        QSignalSpy progress(mProbe.get(), &Probe::bookFileCopyProgress);
        start();
        auto op = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        op->parameters.insert(Param::BookId, 42);
        append(op);
        QVERIFY(waitReady() == op);
        QVERIFY(!op->success);
        // A single progress signal shows the copy stopped right after its first chunk.
        QCOMPARE(progress.size(), 1);
        QCOMPARE(readFile(destination), QByteArray("old content"));
        QCOMPARE(partialFiles(), QStringList());
        QVERIFY(logContains("Copy operation stopped for " + source));
    }

    void md5_data()
    {
        QTest::addColumn<TFileOperationType>("kind");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<bool>("success");

        QByteArray spanning(1572867, Qt::Uninitialized); // three MD5 chunks and a bit
        // A repeating byte pattern gives fixed content, so the expected digest below does not
        // change between runs.
        for (int i = 0; i < spanning.size(); ++i)
            spanning[i] = char(i % 251);
        const auto book = TFileOperationType::BookFileMD5;
        QTest::newRow("empty file") << book << QByteArray() << int(None) << false
                                    << "d41d8cd98f00b204e9800998ecf8427e" << true;
        QTest::newRow("known text") << book << QByteArray("The quick brown fox jumps over the lazy dog")
                                    << int(None) << false << "9e107d9d372bb6826bd81d3542a419d6" << true;
        QTest::newRow("spans several chunks")
            << book << spanning << int(None) << false << "fa7ca0981145c00417b27e9abade54ed" << true;
        QTest::newRow("update file") << TFileOperationType::UpdateMD5 << spanning << int(None) << false
                                     << "fa7ca0981145c00417b27e9abade54ed" << true;
        // A missing file still counts as success but leaves the MD5 empty.
        QTest::newRow("missing file")
            << book << QByteArray("x") << int(MissingSource) << false << QString() << true;
        // With the stop flag set the digest is abandoned: success is false and the MD5 stays
        // empty.
        QTest::newRow("stopped") << book << spanning << int(None) << true << QString() << false;
    }

    void md5()
    {
        QFETCH(TFileOperationType, kind);
        QFETCH(QByteArray, data);
        QFETCH(int, setup);
        QFETCH(bool, stop);
        QFETCH(QString, md5);
        QFETCH(bool, success);

        const QString path = writeSource("00007_en.ouf", data);
        if (setup == MissingSource)
            QVERIFY(QFile::remove(path));
        // Set before the thread starts, so the operation sees the flag from its first read.
        mManager->setStopFlag(stop);
        QSignalSpy updateReady(mProbe.get(), &Probe::updateMD5Ready);
        start();
        auto op = std::make_shared<TFileOperation>(path, kind, 1);
        append(op);
        QVERIFY(waitReady() == op);
        QCOMPARE(op->success, success);
        // The MD5 key is present even when the digest is empty.
        QVERIFY(op->parameters.contains(Param::MD5));
        QCOMPARE(op->parameters.value(Param::MD5).toString(), md5);
        if (kind == TFileOperationType::UpdateMD5) {
            QCOMPARE(updateReady.size(), 1);
            // An update digest reports updateMD5Ready before the general ready signal.
            QCOMPARE(mProbe->events.filter(QRegularExpression("^(ready|updateMD5Ready)")),
                     QStringList({"updateMD5Ready", "ready:00007_en.ouf"}));
        } else {
            QCOMPARE(updateReady.size(), 0);
        }
        if (success)
            QVERIFY(logContains("Successfully calculated md5 for " + path + " " + md5));
    }

    void deleteBookByPattern()
    {
        // Removed names carry the id zero-padded to five digits followed by an underscore; kept
        // ones show that another id, no padding, upper case or an extra suffix all fail to match.
        const QStringList removed = {"01234_de.txt", "01234_de.png", "01234_en.ouf"};
        const QStringList kept = {"01235_de.txt", "1234_de.txt", "01234_DE.txt", "01234_de.txt.bak",
                                  "tbd.txt"};
        for (const QString &name : removed + kept)
            QVERIFY(writeFile(QDir(mVolume->bookFolderPath()).filePath(name), "x"));
        QSignalSpy complete(mProbe.get(), &Probe::deleteBookOperationComplete);
        start();
        post([m = mManager] { m->deleteBook(1234); });
        OperationPtr op = waitReady();
        QCOMPARE(op->kind, TFileOperationType::DeleteBook);
        QVERIFY(op->success);
        // One completion per removed file, each carrying the id 1234 and true.
        QCOMPARE(complete.size(), removed.size());
        for (const QVariantList &args : complete)
            QCOMPARE(args, QVariantList({1234, true}));
        QDir folder(mVolume->bookFolderPath());
        QStringList left = folder.entryList(QDir::Files);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(logContains("Deleting book file for id 1234"));
        QVERIFY(logContains("Deleted 01234_en.ouf"));

        // A book without files on the pen reports no file at all.
        post([m = mManager] { m->deleteBook(999); });
        QVERIFY(waitReady()->success);
        QCOMPARE(complete.size(), removed.size());
    }

    void deleteBookDropsQueuedOperations()
    {
        const auto withId = [](OperationPtr op, int id) {
            op->parameters.insert(Param::BookId, id);
            return op;
        };
        // Suspended so that all five operations are still queued when deleteBook(7) arrives.
        post([m = mManager] { m->suspend(); });
        append(withId(md5Operation(writeSource("a7", "x"), 0), 7));
        append(withId(
            std::make_shared<TFileOperation>(writeSource("b7", "x"), TFileOperationType::CopyBookFile, 0),
            7));
        append(withId(
            std::make_shared<TFileOperation>(mSources->filePath("c7"), TFileOperationType::WriteCache, 1),
            7));
        append(withId(md5Operation(writeSource("d8", "x"), 0), 8));
        append(md5Operation(writeSource("e", "x"), 2));
        start();
        // Posted before restart, so the deletion runs against the full queue and drops every book
        // 7 operation before any of them starts.
        post([m = mManager] { m->deleteBook(7); });
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events.filter("ready:").size(), 3, 3000);
        QTest::qWait(50);
        // e and the deletion both have priority 2 and e came first; d8 follows with priority 0,
        // and none of the book 7 operations ever reports ready.
        QCOMPARE(
            mProbe->events.filter("ready:"),
            QStringList({"ready:e", "ready:" + QFileInfo(mVolume->bookFolderPath()).fileName(), "ready:d8"}));
    }

    void writeCache_data()
    {
        QTest::addColumn<bool>("withScript");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("expected");
        // Each cache line is "key: value"; a missing script MD5 still writes its key with an empty
        // value.
        QTest::newRow("with script")
            << true << false
            << QByteArray("CachedContainerMD5: cccc\nCachedThumbMD5: tttt\nCachedScriptMD5: ssss\n");
        QTest::newRow("without script")
            << false << false
            << QByteArray("CachedContainerMD5: cccc\nCachedThumbMD5: tttt\nCachedScriptMD5: \n");
        // The 4096-byte old file must be replaced whole, not overwritten only at its start.
        QTest::newRow("replaces an old cache")
            << true << true
            << QByteArray("CachedContainerMD5: cccc\nCachedThumbMD5: tttt\nCachedScriptMD5: ssss\n");
    }

    void writeCache()
    {
        QFETCH(bool, withScript);
        QFETCH(bool, existing);
        QFETCH(QByteArray, expected);
        const QString path = QDir(mVolume->bookFolderPath()).filePath("00123_en.cache");
        if (existing)
            QVERIFY(writeFile(path, QByteArray(4096, 'o')));
        auto op = std::make_shared<TFileOperation>(path, TFileOperationType::WriteCache, 1);
        op->parameters.insert(Param::BookId, 123);
        op->parameters.insert(Param::CachedContainerMD5, QString("cccc"));
        op->parameters.insert(Param::CachedThumbMD5, QString("tttt"));
        if (withScript)
            op->parameters.insert(Param::CachedScriptMD5, QString("ssss"));
        start();
        append(op);
        QVERIFY(waitReady() == op);
        QVERIFY(op->success);
        QCOMPARE(readFile(path), expected);
        QCOMPARE(partialFiles(), QStringList());
        QVERIFY(logContains("Successfully updated book cache at " + path));
    }

    void writeCacheIntoMissingFolder()
    {
        // The folder gone is never created, so the cache file cannot be opened.
        const QString path = QDir(mVolume->rootPath()).filePath("gone/00123_en.cache");
        auto op = std::make_shared<TFileOperation>(path, TFileOperationType::WriteCache, 1);
        start();
        append(op);
        QVERIFY(waitReady() == op);
        QVERIFY(!op->success);
        QVERIFY(logContains("Could not open cache file for writing " + path));
    }

    void checkSystemFiles()
    {
        const QDir folder(mVolume->bookFolderPath());
        for (const QString &name : TFileManager::systemFileNames()) {
            // beep.mp3 is left out and on.mp3 is written empty; both must be reported, the empty
            // one as broken.
            if (name == "beep.mp3")
                continue; // missing
            QVERIFY(writeFile(folder.filePath(name), name == "on.mp3" ? QByteArray() : QByteArray("sound")));
        }
        QCOMPARE(TFileManager::systemFileNames().size(), 40);
        QSignalSpy missing(mProbe.get(), &Probe::systemFileMissing);
        start();
        post([m = mManager] { m->checkSystemFiles(); });
        OperationPtr op = waitReady();
        QCOMPARE(op->kind, TFileOperationType::CheckSystemFiles);
        QCOMPARE(op->path, mVolume->bookFolderPath());
        QVERIFY(op->success);
        // Reports are bare file names in list order, while the log line carries the full path.
        QCOMPARE(missing.size(), 2);
        QCOMPARE(missing.at(0).at(0).toString(), QString("beep.mp3"));
        QCOMPARE(missing.at(1).at(0).toString(), QString("on.mp3"));
        QVERIFY(logContains("System file missing or broken " + folder.filePath("on.mp3")));
        QVERIFY(logContains("Finished checking system files at " + mVolume->bookFolderPath()));
    }

    // Temporary files of an interrupted copy go at thread start and after a reset; nothing
    // else in the folders is touched.
    void leftoversRemoved()
    {
        const QDir book(mVolume->bookFolderPath());
        const QDir root(mVolume->rootPath());
        // Files with the partial prefix are leftovers and must go from both the book folder and
        // the root.
        const QString partial = TPartialFile::PartialFilePrefix + "abc123";
        QVERIFY(writeFile(book.filePath(partial), "half"));
        QVERIFY(writeFile(root.filePath(partial), "half"));
        // None of these starts with the prefix, as the empty partialFiles() check shows while they
        // still exist.
        const QStringList keep = {book.filePath("01234_de.ouf"), book.filePath(".mivo-partial"),
                                  root.filePath("cdfs_00.iso")};
        for (const QString &path : keep)
            QVERIFY(writeFile(path, "keep"));
        start();
        // The sweep happens when the thread starts, without any operation being queued.
        QTRY_COMPARE_WITH_TIMEOUT(partialFiles(), QStringList(), 2000);
        for (const QString &path : keep)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));

        QVERIFY(writeFile(book.filePath(partial), "half"));
        post([m = mManager] { m->reset(); });
        // Created after the post, but the relayed signal still arrives because the test thread has
        // not yet run its event loop.
        QSignalSpy resetComplete(mProbe.get(), &Probe::resetComplete);
        QVERIFY(resetComplete.wait(2000));
        // The leftover written after the first sweep goes once the manager restarts after the
        // reset.
        post([m = mManager] { m->restart(); });
        QTRY_COMPARE_WITH_TIMEOUT(partialFiles(), QStringList(), 2000);
        for (const QString &path : keep)
            QVERIFY(QFileInfo::exists(path));
    }

    void suspendResetRestart()
    {
        start();
        post([m = mManager] { m->suspend(); });
        // Suspending a running idle manager yields only "stopped".
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events, QStringList({"stopped"}), 2000);
        append(md5Operation(writeSource("s1", "x"), 0));
        QTest::qWait(50);
        QCOMPARE(mProbe->events, QStringList({"stopped"})); // the queue is kept, nothing starts

        post([m = mManager] { m->restart(); });
        // A restart resumes, runs the single queued operation, then goes idle and stops again.
        QTRY_COMPARE_WITH_TIMEOUT(
            mProbe->events, QStringList({"stopped", "resumed", "busy", "ready:s1", "idle", "stopped"}), 2000);

        // A reset drops everything queued; the restart finds nothing to do.
        mProbe->events.clear();
        post([m = mManager] { m->suspend(); });
        append(md5Operation(writeSource("s2", "x"), 2));
        append(md5Operation(writeSource("s3", "x"), 0));
        post([m = mManager] { m->reset(); });
        // The suspend and the reset each report "stopped", then the reset completes.
        QTRY_COMPARE_WITH_TIMEOUT(mProbe->events, QStringList({"stopped", "stopped", "resetComplete"}), 2000);
        QVERIFY(logContains("Reset!"));
        post([m = mManager] { m->restart(); });
        // With an empty queue the restart shows no "busy" and goes straight to idle and stopped.
        QTRY_COMPARE_WITH_TIMEOUT(
            mProbe->events,
            QStringList({"stopped", "stopped", "resetComplete", "resumed", "idle", "stopped"}), 2000);
        QTest::qWait(50);
        QVERIFY(mProbe->events.filter("ready:").isEmpty());
    }

private:
    void start() { mThread->start(); }

    template <typename F> void post(F function)
    {
        QMetaObject::invokeMethod(mManager, function, Qt::QueuedConnection);
    }

    void append(const OperationPtr &op)
    {
        post([m = mManager, op] { m->appendOperation(op); });
    }

    OperationPtr waitReady()
    {
        // The probe's queued connections mean a ready emitted before this call is still caught,
        // provided the test thread has not run its event loop since.
        QSignalSpy ready(mProbe.get(), &Probe::fileOperationReady);
        if (!ready.wait(5000))
            return {};
        return qvariant_cast<OperationPtr>(ready.at(0).at(0));
    }

    static OperationPtr md5Operation(const QString &path, int priority)
    {
        return std::make_shared<TFileOperation>(path, TFileOperationType::BookFileMD5, priority);
    }

    QString writeSource(const QString &name, const QByteArray &data)
    {
        const QString path = mSources->filePath(name);
        return writeFile(path, data) ? path : QString();
    }

    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static QByteArray randomData(qint64 size)
    {
        QByteArray data(size, Qt::Uninitialized);
        // Seeded with the size, so the same size always yields the same bytes.
        QRandomGenerator generator(size);
        for (qint64 i = 0; i + 4 <= size; i += 4)
            *reinterpret_cast<quint32 *>(data.data() + i) = generator.generate();
        return data;
    }

    QStringList partialFiles() const
    {
        QStringList found;
        for (const QString &folder : {mVolume->bookFolderPath(), mVolume->rootPath()}) {
            const QStringList names =
                QDir(folder).entryList({TPartialFile::PartialFilePrefix + "*"}, QDir::Files | QDir::Hidden);
            for (const QString &name : names)
                found << QDir(folder).filePath(name);
        }
        return found;
    }

    static bool logContains(const QString &text)
    {
        // Reads the whole log file and matches the text as UTF-8 bytes, so matches from earlier
        // tests count too.
        return readFile(TLogger::instance()->filePath()).contains(text.toUtf8());
    }

    // Holds the data, home, temp and working folders set up in initTestCase for the whole test
    // case.
    QTemporaryDir mWork;
    std::unique_ptr<TestSupport::PenVolume> mVolume;
    std::unique_ptr<QTemporaryDir> mSources;
    QThread *mThread = nullptr;
    TFileManager *mManager = nullptr;
    std::unique_ptr<Probe> mProbe;
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestFileManager, QCoreApplication)
#include "tst_filemanager.moc"
