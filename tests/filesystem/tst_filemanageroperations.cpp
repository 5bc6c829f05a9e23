// Every kind of TFileManager operation on its own thread against a real tmpfs volume.
#include "testground.h"
#include "ground/tlogger.h"
#include "filemanagerfixture.h"
#include "ground/tpartialfile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QStorageInfo>
#include <QTest>
#include <cstdio>
#include <sys/mount.h>

// Runs each kind of TFileManager operation on the manager's own thread against a real tmpfs volume
// and checks the result the operation reports, the bytes on the pen, the signals seen through the
// probe and the log lines. Each test prepares files through the fixture, calls start(), then hands
// over work with append() or post() and waits for its ready signal with waitReady(). Copies of
// book, system and CDFS files, MD5 runs, cache writes and the system-file check are covered, along
// with their failures: no space, no pen, a stop flag, a source changed after it was verified, and
// a pen that reads back other bytes. A copy that fails must leave no partial file and must keep
// any file it would have replaced.
class TestFileManagerOperations : public FileManagerFixture
{
    Q_OBJECT

private slots:
    void copy_data()
    {
        // Each row picks the operation kind, the source size (or a fixture marker resolved later
        // from the free space), a fixture setup case, the expected result, the id carried by
        // outOfSpace (NoSignal when none may be emitted) and a log line whose %src and %dst are
        // filled in after the run.
        QTest::addColumn<TFileOperationType>("kind");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("outOfSpaceId");
        QTest::addColumn<QString>("log");

        const auto book = TFileOperationType::CopyBookFile;
        const auto system = TFileOperationType::CopySystemFile;
        const auto cdfs = TFileOperationType::CopyCDFSUpdate;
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
        // Book copies that do not fit report outOfSpace with their book id, 1234; system and CDFS
        // copies report it with -1.
        QTest::newRow("book file one byte too big")
            << book << OneByteTooMany << int(None) << false << 1234 << "Not enough space for copy %src";
        QTest::newRow("too big keeps the existing file") << book << OneByteTooMany << int(ExistingFile)
                                                         << false << 1234 << "Not enough space for copy %src";
        QTest::newRow("system file too big")
            << system << OneByteTooMany << int(None) << false << -1 << "Not enough space for copy %src";
        QTest::newRow("cdfs image too big")
            << cdfs << OneByteTooMany << int(None) << false << -1 << "Not enough space for copy %src";
        // Without a pen there is no room to measure, so the copy fails on the space check and the
        // book's id is still reported.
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

        // Book files carry the five-digit id and language in their name, while CDFS images go to
        // the volume's root rather than into the book folder.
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

        // The free space is read just before the source is made, so FitsExactly becomes exactly
        // the bytes left and OneByteTooMany one more than that.
        const qint64 available = QStorageInfo(mVolume->rootPath()).bytesAvailable();
        if (size == FitsExactly)
            size = available;
        else if (size == OneByteTooMany)
            size = available + 1;
        const QByteArray data = randomData(size);
        QString source = writeSource(name, data);
        if (setup == MissingSource)
            QVERIFY(QFile::remove(source));
        if (setup == ReadOnlyVolume)
            QVERIFY(::mount(nullptr, QFile::encodeName(mVolume->rootPath()).constData(), nullptr,
                            MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0);
        if (setup == NoPen) {
            // After unmounting, the pen is detected again so that the ground sees no pen root at
            // all, and the manager cannot fall back on the old path.
            mVolume->unmount();
            TestSupport::ground().pen().detectPen();
            QVERIFY(TestSupport::ground().pen().penRootPath().isEmpty());
        }

        QSignalSpy outOfSpace(mProbe.get(), &Probe::outOfSpace);
        QSignalSpy bookProgress(mProbe.get(), &Probe::bookFileCopyProgress);
        QSignalSpy systemProgress(mProbe.get(), &Probe::systemFileCopyProgress);
        QSignalSpy updateProgress(mProbe.get(), &Probe::updateCopyProgress);
        start();
        OperationPtr op;
        if (kind == TFileOperationType::CopyCDFSUpdate) {
            // A CDFS update has no operation built by the caller: copyCDFSUpdate runs on the
            // manager's thread and makes its own, which waitReady() hands back.
            post([m = mManager, source] { m->copyCDFSUpdate(source); });
            op = waitReady();
        } else {
            op = std::make_shared<TFileOperation>(source, kind, 0);
            if (kind == TFileOperationType::CopyBookFile)
                op->parameters.bookId = 1234;
            append(op);
            QVERIFY(waitReady() == op);
        }
        QVERIFY(op);
        QCOMPARE(op->kind, kind);
        QCOMPARE(op->success, success);
        // %src and %dst are filled in here because both paths are only known once the volume and
        // the source exist.
        log.replace("%src", source).replace("%dst", destination);
        QVERIFY2(logContains(log), qPrintable(log));

        if (success) {
            QCOMPARE(readFile(destination), data);
            QSignalSpy &progress = kind == TFileOperationType::CopyBookFile     ? bookProgress
                                   : kind == TFileOperationType::CopySystemFile ? systemProgress
                                                                                : updateProgress;
            // One progress signal per chunk, rounded up: a source of two chunks and one byte gives
            // 3, and the empty file gives 0.
            QCOMPARE(progress.size(),
                     int((size + TFileManager::CopyChunkSize - 1) / TFileManager::CopyChunkSize));
            // The last signal reports the copied and total byte counts as its last two arguments,
            // both equal to the size; a book copy also carries its id first.
            if (size > 0) {
                const QVariantList last = progress.last();
                QCOMPARE(last.at(last.size() - 2).toLongLong(), size);
                QCOMPARE(last.at(last.size() - 1).toLongLong(), size);
                if (kind == TFileOperationType::CopyBookFile)
                    QCOMPARE(last.at(0).toInt(), 1234);
            }
        } else if (setup == ExistingFile) {
            // A failed replacement keeps the old file's bytes; elsewhere the destination is left
            // as it was, either still a folder or not there at all.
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
        // In every case, passing or failing, no partial file may be left behind on the pen.
        QCOMPARE(partialFiles(), QStringList());
    }

    void stopFlagDuringCopy()
    {
        // An old file is in place so the test can show that a stopped copy never replaces it.
        const QString destination = QDir(mVolume->bookFolderPath()).filePath("00042_en.ouf");
        QVERIFY(writeFile(destination, "old content"));
        const QString source = writeSource("00042_en.ouf", randomData(3 * TFileManager::CopyChunkSize));
        // Runs on the file thread right after the first chunk, like the main manager's write.
        connect(
            mManager, &TFileManager::bookFileCopyProgress, mManager,
            [m = mManager](int, qlonglong, qlonglong) { m->setStopFlag(true); }, Qt::DirectConnection);
        // The source is three chunks long, so a copy that ignored the stop flag would give three
        // progress signals instead of one.
        QSignalSpy progress(mProbe.get(), &Probe::bookFileCopyProgress);
        start();
        auto op = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        op->parameters.bookId = 42;
        append(op);
        QVERIFY(waitReady() == op);
        QVERIFY(!op->success);
        // The flag is set during the first progress signal, so the copy stops before its second
        // chunk.
        QCOMPARE(progress.size(), 1);
        QCOMPARE(readFile(destination), QByteArray("old content"));
        QCOMPARE(partialFiles(), QStringList());
        QVERIFY(logContains("Copy operation stopped for " + source));
    }

    // A copy lands exactly the bytes that were verified, hashed as they are written and read
    // back from the pen; a source changed after its MD5 was taken never replaces the old file.
    void verifiedCopy_data()
    {
        // alter flips one bit of the source on disk, while the expected MD5 is still taken from
        // the unaltered bytes.
        QTest::addColumn<bool>("alter");
        QTest::addColumn<bool>("success");
        QTest::newRow("bytes as verified") << false << true;
        QTest::newRow("source altered after its md5") << true << false;
    }

    void verifiedCopy()
    {
        QFETCH(bool, alter);
        QFETCH(bool, success);
        const QString destination = QDir(mVolume->bookFolderPath()).filePath("00042_en.ouf");
        QVERIFY(writeFile(destination, "old content"));
        // Three chunks and 17 bytes, so the last chunk is a short one and the hash must take it in
        // too.
        const QByteArray data = randomData(3 * TFileManager::CopyChunkSize + 17);
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        QByteArray onDisk = data;
        // Flipping bit 0 of byte 100 gives a source of the same size whose MD5 no longer matches.
        if (alter)
            onDisk[100] = char(onDisk[100] ^ 1);
        const QString source = writeSource("00042_en.ouf", onDisk);
        start();
        auto op = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        op->parameters.bookId = 42;
        op->parameters.expectedMD5 = md5;
        append(op);
        QVERIFY(waitReady() == op);
        QCOMPARE(op->success, success);
        QCOMPARE(readFile(destination), success ? data : QByteArray("old content"));
        // The operation's md5 is set only on success and then equals the expected one; on failure
        // it stays empty.
        QCOMPARE(op->parameters.md5.value_or(QString()), success ? md5 : QString());
        QCOMPARE(partialFiles(), QStringList());
        if (!success)
            QVERIFY(logContains("Copy operation failed for " + source + ": md5 "));
    }

    // A download hashed as it arrived is copied without a second MD5: the read-back is compared
    // with the downloaded file, which must still be the one that was hashed. A pen that reads
    // back other bytes, or a download altered or replaced since, fails the copy and the old
    // file stays.
    void comparedCopy_data()
    {
        // fault picks how the download or the pen is made to disagree, identity whether the copy
        // gets the download's identity taken before any change, and log a piece of the line the
        // copy must write.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("identity");
        QTest::addColumn<QString>("log");
        QTest::newRow("bytes as verified") << "" << true << "Successfully copied";
        QTest::newRow("pen reads back other bytes") << "pen" << true << "differs from the verified file";
        QTest::newRow("download altered after its hash")
            << "alter" << true << "changed after it was verified";
        QTest::newRow("download replaced after its hash")
            << "replace" << true << "changed after it was verified";
        // Altered ahead of the copy's reading: the pen and the download agree byte for byte,
        // and only the download's identity, asked again before the rename, shows the change.
        QTest::newRow("download altered while it is copied")
            << "alter during copy" << true << "changed after it was verified";
        // Without the download's identity the read-back is hashed, and still catches the pen.
        QTest::newRow("hashed read-back, pen reads back other bytes") << "pen" << false << ": md5 ";
    }

    void comparedCopy()
    {
        QFETCH(QString, fault);
        QFETCH(bool, identity);
        QFETCH(QString, log);
        const QString destination = QDir(mVolume->bookFolderPath()).filePath("00043_en.ouf");
        QVERIFY(writeFile(destination, "old content"));
        // Two chunks and five bytes, so there is a second chunk for the change made during the
        // copy to land in.
        const QByteArray data = randomData(2 * TFileManager::CopyChunkSize + 5);
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        const QString source = writeSource("00043_en.ouf", data);
        // The identity is taken before any change and handed to the copy later as the file's state
        // at the time it was hashed.
        const QString taken = TPartialFile::identity(source);
        QVERIFY(!taken.isEmpty());
        QTest::qWait(20); // a later change gets a later change time
        if (fault == "alter") {
            QFile file(source);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(7);
            file.write("X");
        } else if (fault == "replace") {
            // The replacement has the same bytes, so only its identity can show that the file at
            // the source path is no longer the one that was hashed.
            const QString other = writeSource("other", data);
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(source).constData()) ==
                    0);
        } else if (fault == "pen") {
            // Every read-back buffer larger than 1000 bytes has bit 0x20 flipped in its middle
            // byte, so the pen seems to hold other bytes than were written; smaller buffers are
            // left as they are.
            TPartialFile::setReadBackFilter([](char *bytes, qint64 size) {
                if (size > 1000)
                    bytes[size / 2] = char(bytes[size / 2] ^ 0x20);
            });
        } else if (fault == "alter during copy") {
            // On the file thread, after the first chunk: a byte of the second one changes.
            connect(
                mManager, &TFileManager::bookFileCopyProgress, mManager,
                [source](int, qlonglong copied, qlonglong) {
                    // Only the signal after exactly the first chunk counts; the byte written then,
                    // 100 bytes into the second chunk, is read by the copy after the change, so
                    // the pen and the download still agree.
                    if (copied != TFileManager::CopyChunkSize)
                        return;
                    QFile file(source);
                    if (file.open(QIODevice::ReadWrite) && file.seek(copied + 100))
                        file.write("X");
                },
                Qt::DirectConnection);
        }
        start();
        auto op = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        op->parameters.bookId = 43;
        op->parameters.expectedMD5 = md5;
        if (identity)
            op->parameters.sourceIdentity = taken;
        append(op);
        const OperationPtr done = waitReady();
        // The read-back filter is cleared right after the operation ends, before any check below
        // can return early and leave it set for the next row.
        TPartialFile::setReadBackFilter({});
        QVERIFY(done == op);
        // The only row that may succeed is the one with no fault; any fault must fail the copy.
        const bool success = fault.isEmpty();
        QCOMPARE(op->success, success);
        QCOMPARE(readFile(destination), success ? data : QByteArray("old content"));
        QCOMPARE(op->parameters.md5.value_or(QString()), success ? md5 : QString());
        QCOMPARE(partialFiles(), QStringList());
        QVERIFY2(logContains(log), qPrintable(log));
    }

    // A pulled pen leaves its mount folder behind on the computer's disk: no copy, cache write
    // or deletion may touch it, even when a book folder of that name is there.
    void nothingWrittenOncePenIsGone()
    {
        // The folder path is kept from before the unplug, so it can be made again on the
        // computer's disk under the same name.
        const QString folder = mVolume->bookFolderPath();
        const QString source = writeSource("00042_en.ouf", "new content");
        QVERIFY(mVolume->unplug());
        QVERIFY(QDir().mkpath(folder));
        // This file must still be the only one there at the end: the deletion of book 42 must not
        // remove it either.
        QVERIFY(writeFile(QDir(folder).filePath("00042_en.png"), "left on the computer"));
        start();
        auto copy = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, 0);
        copy->parameters.bookId = 42;
        auto cache = std::make_shared<TFileOperation>(QDir(folder).filePath("00042_en.cache"),
                                                      TFileOperationType::WriteCache, 0);
        // The copy and the cache write are sent one at a time, and each must fail on its own
        // before the deletion goes in.
        for (const OperationPtr &op : {copy, cache}) {
            append(op);
            QVERIFY(waitReady() == op);
            QVERIFY(!op->success);
        }
        append(this->deletion(42, 1));
        OperationPtr deletion = waitReady();
        QVERIFY(deletion && !deletion->success);
        // Hidden files are listed too, so any partial file left behind in the folder would show up
        // here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"00042_en.png"});
        QVERIFY(logContains("Pen volume not present, not writing " + QDir(folder).filePath("00042_en.ouf")));
    }

    void md5_data()
    {
        QTest::addColumn<TFileOperationType>("kind");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("setup");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<bool>("success");

        // Bytes follow i % 251, so the content is repeatable; the size is the one the existing
        // comment states.
        QByteArray spanning(1572867, Qt::Uninitialized); // three MD5 chunks and a bit
        for (int i = 0; i < spanning.size(); ++i)
            spanning[i] = char(i % 251);
        const auto book = TFileOperationType::BookFileMD5;
        QTest::newRow("empty file") << book << QByteArray() << int(None) << false
                                    << "d41d8cd98f00b204e9800998ecf8427e" << true;
        QTest::newRow("known text") << book << QByteArray("The quick brown fox jumps over the lazy dog")
                                    << int(None) << false << "9e107d9d372bb6826bd81d3542a419d6" << true;
        QTest::newRow("spans several chunks")
            << book << spanning << int(None) << false << "fa7ca0981145c00417b27e9abade54ed" << true;
        // The same bytes as an update file must give the same digest as a book file does.
        QTest::newRow("update file") << TFileOperationType::UpdateMD5 << spanning << int(None) << false
                                     << "fa7ca0981145c00417b27e9abade54ed" << true;
        // No digest is a failure: an empty one would pass for a result the library waits on.
        QTest::newRow("missing file")
            << book << QByteArray("x") << int(MissingSource) << false << QString() << false;
        QTest::newRow("a folder in its place")
            << book << QByteArray("x") << int(DestinationIsFolder) << false << QString() << false;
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
        // For the folder row the source is removed and a folder of that name made in its place, so
        // opening it for hashing fails, just as it does for a missing file.
        if (setup == MissingSource || setup == DestinationIsFolder)
            QVERIFY(QFile::remove(path));
        if (setup == DestinationIsFolder)
            QVERIFY(QDir().mkdir(path));
        // The stop flag is set before the thread starts, so a stopped run fails and leaves no
        // digest.
        mManager->setStopFlag(stop);
        QSignalSpy updateReady(mProbe.get(), &Probe::updateMD5Ready);
        start();
        auto op = std::make_shared<TFileOperation>(path, kind, 1);
        append(op);
        QVERIFY(waitReady() == op);
        QCOMPARE(op->success, success);
        QCOMPARE(op->parameters.md5.has_value(), success);
        QCOMPARE(op->parameters.md5.value_or(QString()), md5);
        if (setup != None)
            QVERIFY(logContains("Could not open file for md5 " + path));
        if (kind == TFileOperationType::UpdateMD5) {
            QCOMPARE(updateReady.size(), 1);
            // An update's MD5 signal must come before the operation is reported ready, and each
            // must come once.
            QCOMPARE(mProbe->events.filter(QRegularExpression("^(ready|updateMD5Ready)")),
                     QStringList({"updateMD5Ready", "ready:00007_en.ouf"}));
        } else {
            QCOMPARE(updateReady.size(), 0);
        }
        if (success)
            QVERIFY(logContains("Successfully calculated md5 for " + path + " " + md5));
    }

    // Each row gives the exact bytes the cache file must hold: CRLF-ended lines, with the script's
    // value left empty when no script MD5 was set.
    void writeCache_data()
    {
        QTest::addColumn<bool>("withScript");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("with script")
            << true << false
            << QByteArray("CachedContainerMD5: cccc\r\nCachedThumbMD5: tttt\r\nCachedScriptMD5: ssss\r\n");
        QTest::newRow("without script")
            << false << false
            << QByteArray("CachedContainerMD5: cccc\r\nCachedThumbMD5: tttt\r\nCachedScriptMD5: \r\n");
        QTest::newRow("replaces an old cache")
            << true << true
            << QByteArray("CachedContainerMD5: cccc\r\nCachedThumbMD5: tttt\r\nCachedScriptMD5: ssss\r\n");
    }

    void writeCache()
    {
        QFETCH(bool, withScript);
        QFETCH(bool, existing);
        QFETCH(QByteArray, expected);
        const QString path = QDir(mVolume->bookFolderPath()).filePath("00123_en.cache");
        // The old cache is 4096 bytes, longer than the new one, so the check for exact content
        // would also catch old bytes left at the end.
        if (existing)
            QVERIFY(writeFile(path, QByteArray(4096, 'o')));
        auto op = std::make_shared<TFileOperation>(path, TFileOperationType::WriteCache, 1);
        op->parameters.bookId = 123;
        op->parameters.cachedContainerMD5 = QString("cccc");
        op->parameters.cachedThumbMD5 = QString("tttt");
        if (withScript)
            op->parameters.cachedScriptMD5 = QString("ssss");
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
        // The folder gone is never made, so opening the cache file fails.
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
        // Every system file is written except beep.mp3, which is left out, and on.mp3, which is
        // written empty.
        for (const QString &name : TFileManager::systemFileNames()) {
            if (name == "beep.mp3")
                continue; // missing
            QVERIFY(writeFile(folder.filePath(name), name == "on.mp3" ? QByteArray() : QByteArray("sound")));
        }
        // The count is pinned so that a change to the list of system files shows up here.
        QCOMPARE(TFileManager::systemFileNames().size(), 40);
        QSignalSpy missing(mProbe.get(), &Probe::systemFileMissing);
        start();
        post([m = mManager] { m->checkSystemFiles(); });
        OperationPtr op = waitReady();
        QCOMPARE(op->kind, TFileOperationType::CheckSystemFiles);
        QCOMPARE(op->path, mVolume->bookFolderPath());
        QVERIFY(op->success);
        // Both the missing and the empty file are reported, beep.mp3 first, so an empty file
        // counts as missing or broken, like one that is not there at all.
        QCOMPARE(missing.size(), 2);
        QCOMPARE(missing.at(0).at(0).toString(), QString("beep.mp3"));
        QCOMPARE(missing.at(1).at(0).toString(), QString("on.mp3"));
        QVERIFY(logContains("System file missing or broken " + folder.filePath("on.mp3")));
        QVERIFY(logContains("Finished checking system files at " + mVolume->bookFolderPath()));
    }
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestFileManagerOperations, QCoreApplication)
#include "tst_filemanageroperations.moc"
