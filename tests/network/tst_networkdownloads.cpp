// One download through the network manager against the local book server: the status of every
// outcome (a full temporary volume included), and the hand-off of each request type.
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "networkfixture.h"
#include "penvolume.h"
#include "testenv.h"

#include <QtTest>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

// Each test function builds its own ManagerHarness from mF.config(), so a manager and its thread
// last only for that function, while the server, catalogue and temporary folder in mF last for the
// whole run and are reset between functions by init() and cleanup().
class TestNetworkDownloads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mF.setUp(); }
    void init() { mF.prepareTest(); }
    // The stall rows leave connections held open on the server, so finishTest must run after every
    // function, passed or failed, before the next one starts.
    void cleanup() { mF.finishTest(); }

    void outcome_data();
    void outcome();
    void otherSuccessStatus_data();
    void otherSuccessStatus();
    void shorterDownloadEmptiesOldFile();
    void temporaryVolumeFull();
    void oversizedBody_data();
    void oversizedBody();
    void systemFileHandOff_data();
    void systemFileHandOff();
    void versionFiles_data();
    void versionFiles();
    void updateHandOff_data();
    void updateHandOff();
    void invalidUpdateLink_data();
    void invalidUpdateLink();

private:
    // Shared by every test: several tests change its server's failures or status overrides, and
    // each must undo them or leave that to finishTest.
    ServerFixture mF;
};

void TestNetworkDownloads::outcome_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("wholeFile");
    QTest::addColumn<QString>("logLine"); // %1 the request path, %2 the full URL
    QTest::addColumn<bool>("probe");      // a server probe started at once

    // The size of book A's container in the catalogue: a cut at exactly this offset still delivers
    // every byte, and a cut one byte earlier does not.
    const qint64 size = 3 * 1024 * 1024;
    QTest::newRow("success") << int(BookServer::None) << qint64(-1) << "Success" << true
                             << "Download ended successfully: %2" << false;
    QTest::newRow("closed after the full body, no length")
        << int(BookServer::CloseAfterBody) << qint64(-1) << "Success" << true
        << "Download ended successfully: %2" << false;
    // The connection drops only after the whole announced body was sent, so it ends as Success
    // just like a normal close.
    QTest::newRow("closed after the full announced length")
        << int(BookServer::DropMidBody) << size << "Success" << true << "Download ended successfully: %2"
        << false;
    // With cutAt -1 the server picks its own cut point inside the body; no whole file is left in
    // the temporary folder.
    QTest::newRow("closed mid-body") << int(BookServer::DropMidBody) << qint64(-1) << "ConnectionFailed"
                                     << false
                                     << "Could not connect to server for BookContainer from %1: " << false;
    // A body one byte short of its announced length counts as a failed connection, not as a file.
    QTest::newRow("closed one byte short")
        << int(BookServer::DropMidBody) << size - 1 << "ConnectionFailed" << false
        << "Could not connect to server for BookContainer from %1: " << false;
    QTest::newRow("404") << int(BookServer::NotFound) << qint64(-1) << "NotFound" << false
                         << "File not found on server BookContainer from %1" << false;
    QTest::newRow("405")
        << int(BookServer::MethodNotAllowed) << qint64(-1) << "NotPermitted" << false
        << "Network error occured for BookContainer from %1: ContentOperationNotPermittedError" << false;
    QTest::newRow("500") << int(BookServer::ServerError) << qint64(-1) << "ConnectionFailed" << false
                         << "Network error occured for BookContainer from %1: InternalServerError" << false;
    // Only the two stall rows expect the busy probe: a time-out starts a server probe at once,
    // while refusals, 404s and 500s do not.
    QTest::newRow("stall before the answer")
        << int(BookServer::Stall) << qint64(-1) << "ConnectionFailed" << false
        << "Network error occured for BookContainer from %1: TimeoutError" << true;
    QTest::newRow("stall mid-body") << int(BookServer::StallMidBody) << qint64(-1) << "ConnectionFailed"
                                    << false
                                    << "Could not connect to server for BookContainer from %1: " << true;
}

// Runs one BookContainer request of book A against the failure set for its path and checks the
// status, what is left on disk, the log line and whether a server probe followed.
void TestNetworkDownloads::outcome()
{
    QFETCH(int, failure);
    QFETCH(qint64, cutAt);
    QFETCH(QString, status);
    QFETCH(bool, wholeFile);
    QFETCH(QString, logLine);
    QFETCH(bool, probe);

    const QString path = requestPath(TRequestType::BookContainer, BookA);
    const QString url = "http://" + mF.server->authority() + path;
    // The failure is set before the harness exists, so the manager's first and only request
    // already meets it.
    mF.server->setFailure(path, BookServer::Failure(failure), cutAt);
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = bookRequest(TRequestType::BookContainer, BookA, 1);
    // Started just before the request is handed over, so the elapsed time covers the whole wait of
    // a stall row.
    QElapsedTimer clock;
    clock.start();
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(h.recorder->responses.first(), request);
    QCOMPARE(statusName(request->status), status);
    if (failure == BookServer::Stall || failure == BookServer::StallMidBody)
        QVERIFY(clock.elapsed() >= 900); // ended by the stall time-out, not earlier

    // The request's file lies in a folder of its own in the temporary folder, closed; what a
    // failed download left is removed.
    QVERIFY(request->file);
    QVERIFY(!request->file->isOpen());
    const QFileInfo stored(request->file->fileName());
    QCOMPARE(stored.fileName(), QStringLiteral("12345_en.ouf"));
    // The file's parent folder is one level below the temporary folder, for example
    // temp/<folder>/12345_en.ouf; the name of that middle folder is not checked.
    QCOMPARE(QFileInfo(stored.absolutePath()).absolutePath(), QFileInfo(mF.temp->path()).absoluteFilePath());
    if (wholeFile) {
        QVERIFY(ServerFixture::readAll(stored.absoluteFilePath()) == mF.catalogue->container);
        QVERIFY(!h.recorder->bookProgress.isEmpty());
        // Each progress entry holds the book id and then the bytes received; the last one for a
        // whole download must report all 3 MiB.
        QCOMPARE(h.recorder->bookProgress.last().at(0), qlonglong(BookA));
        QCOMPARE(h.recorder->bookProgress.last().at(1), qlonglong(mF.catalogue->container.size()));
    } else {
        QVERIFY(!stored.exists());
    }

    const QString expected = "Network: " + QString(logLine).replace("%1", path).replace("%2", url);
    bool found = false;
    // startsWith rather than equality, since the failure lines end in an error text from the
    // network layer that the rows do not fix.
    for (const QString &line : log.lines())
        found = found || line.startsWith(expected);
    QVERIFY2(found, qPrintable(expected + "\n--- log:\n" + log.dump()));
    // Waits up to 3 s for a probe to be counted; for the rows without one the count is 0 at once,
    // so this step alone would pass too early.
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->requestCount(CatalogueLayout::busyProbeRequestPath()), probe ? 1 : 0,
                              3000);
    if (!probe) {
        QTest::qWait(200);
        // After a further 200 ms with no probe, a late probe would still be caught here.
        QCOMPARE(mF.server->requestCount(CatalogueLayout::busyProbeRequestPath()), 0);
    }
}

void TestNetworkDownloads::otherSuccessStatus_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::newRow("description, 204") << int(TRequestType::BookDescription) << 204;
    QTest::newRow("description, 203") << int(TRequestType::BookDescription) << 203;
    QTest::newRow("container, 202") << int(TRequestType::BookContainer) << 202;
    QTest::newRow("container, 206 nobody asked for") << int(TRequestType::BookContainer) << 206;
}

// The status override makes the server answer the path with that code in place of 200.
void TestNetworkDownloads::otherSuccessStatus()
{
    // Only 200 brings a file: any other success ends the download as failed, and nothing of
    // its body stays, in the temporary folder or among the kept parts.
    QFETCH(int, type);
    QFETCH(int, status);
    const TRequestType requestType = TRequestType(type);
    const QString path = requestPath(requestType, BookA);
    mF.server->setStatusOverride(path, status);
    // The guard clears the override with 0 when the function ends, even on a failed check, because
    // the server is shared with the later tests.
    const auto clear = qScopeGuard([&] { mF.server->setStatusOverride(path, 0); });
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = bookRequest(requestType, BookA, 1);
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    // The request still names a file even though the download failed; the check is that nothing
    // exists at that name.
    QVERIFY(!QFileInfo::exists(request->file->fileName()));
    QCOMPARE(mF.keptBytes(), qint64(0));
    // The first arg() fills %1 with the status and the two-argument arg() fills %2 and %3 with the
    // type name and the path.
    QVERIFY2(log.hasLine(QStringLiteral("Network: Refused status %1 as %2 from %3")
                             .arg(status)
                             .arg(requestTypeName(requestType), path)),
             qPrintable(log.dump()));
}

void TestNetworkDownloads::shorterDownloadEmptiesOldFile()
{
    // A second download of the same file never touches the first one's file, which the file
    // manager may still be hashing or copying: here it stalls halfway while the first is read.
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto first = bookRequest(TRequestType::BookContainer, BookA, 1);
    h.append(first);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(first->status, TRequestStatus::Success);
    const QString firstPath = first->file->fileName();

    // The second download of the same book stalls partway through its body, so it is still running
    // while the first file is read below.
    mF.server->setFailure(requestPath(TRequestType::BookContainer, BookA), BookServer::StallMidBody);
    const auto second = bookRequest(TRequestType::BookContainer, BookA, 1);
    h.append(second);
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 1, 10000);
    // Some of the second body has reached the kept parts folder, so the second download writes
    // somewhere other than the first file.
    QTRY_VERIFY_WITH_TIMEOUT(mF.keptBytes() > 0, 5000);
    QVERIFY(second->file->fileName() != firstPath);
    QVERIFY(ServerFixture::readAll(firstPath) == mF.catalogue->container);
    // With the failures cleared, the second request is expected to finish whole; only its outcome
    // is compared, not how it gets past the stall.
    mF.server->clearFailures();
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QVERIFY2(second->status == TRequestStatus::Success, qPrintable(log.dump()));
    // Checked again after the second download ends, since the first file must stay intact through
    // the whole second transfer.
    QVERIFY(ServerFixture::readAll(firstPath) == mF.catalogue->container);
    QVERIFY(ServerFixture::readAll(second->file->fileName()) == mF.catalogue->container);
}

void TestNetworkDownloads::temporaryVolumeFull()
{
    TestSupport::PenVolume volume;
    // A 1 MiB tmpfs is smaller than the 3 MiB container, so the write must fail partway through.
    if (!volume.mount(1024 * 1024, false))
        QSKIP("needs root to mount a tmpfs");
    TNetworkManager::Config c = mF.config();
    c.tempFolderPath = volume.rootPath();
    // The kept parts are on the same full volume as well, so the container finds no room wherever
    // it is written.
    c.partialFolderPath = volume.rootPath() + "/kept";
    ManagerHarness h(c);
    LogView log = processLog();
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    h.append(container);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(statusName(container->status), QStringLiteral("DeviceError"));
    const QString path = requestPath(TRequestType::BookContainer, BookA);
    QVERIFY2(log.hasLine("Network: Device error occured for BookContainer from " + path),
             qPrintable(log.dump()));
    QVERIFY2(log.hasLine("Network: Device error:No space left on device"), qPrintable(log.dump()));

    // What the failed download wrote is removed, which makes room: the next request succeeds.
    QVERIFY(!QFileInfo::exists(container->file->fileName()));
    // The small thumbnail fits only because the failed container's bytes were removed from the 1
    // MiB volume.
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(thumb->status, TRequestStatus::Success);
    QVERIFY(ServerFixture::readAll(thumb->file->fileName()) == mF.catalogue->thumbA);
}

void TestNetworkDownloads::oversizedBody_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("success");
    const qint64 limit = TNetworkManager::sizeLimit(TRequestType::BookDescription);
    // The rows below rely on this limit; if it changed, their sizes and the logged "1048576" would
    // no longer match.
    QCOMPARE(limit, qint64(1048576));
    // A body of exactly the limit is allowed: the bound is "more than", not "at least".
    QTest::newRow("description of exactly 1 MiB") << int(BookServer::None) << limit << true;
    // The announced length is already one byte over the limit, so the request fails without the
    // body being kept.
    QTest::newRow("description announced past 1 MiB") << int(BookServer::None) << limit + 1 << false;
    // Without a length the body is cut off at the description's limit.
    QTest::newRow("description without length past 1 MiB")
        << int(BookServer::CloseAfterBody) << 4 * limit << false;
}

// A broken or hostile server cannot fill memory or the temporary folder with a description.
void TestNetworkDownloads::oversizedBody()
{
    QFETCH(int, failure);
    QFETCH(qint64, size);
    QFETCH(bool, success);
    // A book of its own, written into the catalogue for each row and removed at the end, so book A
    // and book B stay unchanged.
    constexpr int Book = 777;
    const QString file = QDir(mF.catalogue->path())
                             .filePath(CatalogueLayout::booksFolder() + "/" +
                                       CatalogueLayout::bookFileName(Book, "en", "txt"));
    QVERIFY(TestSupport::writeFile(file, QByteArray(size, 'd')));
    // Built with the fixture's SerialNumber, so it is the same path the manager asks for and
    // setFailure applies to it.
    const QString path = CatalogueLayout::descriptionRequestPath(Book, "en", SerialNumber);
    if (failure != BookServer::None)
        mF.server->setFailure(path, BookServer::Failure(failure));
    ManagerHarness h(mF.config());
    LogView log = processLog();
    const auto request = bookRequest(TRequestType::BookDescription, Book, 2);
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(request->status == TRequestStatus::Success, success);
    if (success) {
        QCOMPARE(QFileInfo(request->file->fileName()).size(), size);
    } else {
        QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
        QVERIFY(!QFileInfo::exists(request->file->fileName()));
        QVERIFY2(log.hasLine("Network: Download too large for BookDescription from " + path +
                             ", more than 1048576 bytes"),
                 qPrintable(log.dump()));
    }
    // The catalogue folder outlives this function, so the 4 MiB file would otherwise stay there
    // for the tests that run after it.
    QFile::remove(file);
}

void TestNetworkDownloads::systemFileHandOff_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("endLine"); // %1 the request path, %2 the full URL
    QTest::newRow("success") << int(BookServer::None) << "Download ended successfully: %2";
    QTest::newRow("404") << int(BookServer::NotFound) << "File not found on server SystemFile from %1";
    QTest::newRow("closed mid-body") << int(BookServer::DropMidBody)
                                     << "Could not connect to server for SystemFile from %1: ";
}

void TestNetworkDownloads::systemFileHandOff()
{
    QFETCH(int, failure);
    QFETCH(QString, endLine);
    const QString path = systemPath("ding.wav");
    mF.server->setFailure(path, BookServer::Failure(failure));
    ManagerHarness h(mF.config());
    LogView log = processLog();
    // downloadSystemFile is called on the manager's own thread through run(), not from the test
    // thread.
    h.run([](TNetworkManager *m) { m->downloadSystemFile("ding.wav"); });
    const QString end =
        "Network: " +
        QString(endLine).replace("%1", path).replace("%2", "http://" + mF.server->authority() + path);
    // A system file never produces a response, so the end of the download is recognised by its log
    // line.
    QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(end), 10000);
    // The hand-off reaches the recorder through a queued connection, so it may arrive just after
    // the log line.
    QTest::qWait(100); // let any hand-off arrive
    QVERIFY(h.recorder->responses.isEmpty());
    if (failure != BookServer::None) {
        // What a failed download left must never be copied to the pen.
        QCOMPARE(h.recorder->systemFiles.size(), 0);
        return;
    }
    QCOMPARE(h.recorder->systemFiles.size(), 1);
    const QString fetched = h.recorder->systemFiles.first();
    // A system file is saved straight into the temporary folder under its own name, not in a
    // subfolder as a book file is.
    QCOMPARE(fetched, QFileInfo(mF.tempPath("ding.wav")).absoluteFilePath());
    QVERIFY(ServerFixture::readAll(fetched) == mF.catalogue->systemFile);
    QVERIFY(!h.recorder->systemProgress.isEmpty());
    // The final progress pair is the received and total bytes, both equal to the system file's
    // size.
    QCOMPARE(h.recorder->systemProgress.last(),
             (QList<qlonglong>{mF.catalogue->systemFile.size(), mF.catalogue->systemFile.size()}));
    QVERIFY(h.recorder->bookProgress.isEmpty());
}

void TestNetworkDownloads::versionFiles_data()
{
    QTest::addColumn<bool>("served");
    QTest::newRow("both files served") << true;
    QTest::newRow("both missing on the server") << false;
}

void TestNetworkDownloads::versionFiles()
{
    QFETCH(bool, served);
    if (!served)
        mF.server->setFailurePrefix("/system-files/", BookServer::NotFound);
    // In the order asked, one at a time (side by side they come back as each ends).
    TNetworkManager::Config c = mF.config();
    // With one transfer at a time, the version file asked for first ends first, so the order of
    // the two events below is fixed.
    c.maxTransfers = 1;
    ManagerHarness h(c);
    h.run([](TNetworkManager *m) {
        m->downloadVersionInfo();
        m->downloadCDFSInfo();
    });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->versions.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->cdfsVersions.size(), 1, 10000);
    QCOMPARE(h.recorder->events.indexOf("versionInfo") < h.recorder->events.indexOf("cdfsInfo"), true);
    // Each file is asked for once; a 404 is not retried within this function.
    QCOMPARE(mF.server->requestCount(systemPath("mivo_version_win.txt")), 1);
    QCOMPARE(mF.server->requestCount(systemPath("cdfs_version.txt")), 1);

    TVersionInfo app;
    app.kind = TVersionKind::Program;
    TVersionInfo cdfs;
    cdfs.kind = TVersionKind::CDFSImage;
    // The expected values are what the two served version files are parsed into; when the files
    // are missing, both stay default apart from their kind.
    if (served) {
        app.version = "3.1.0";
        app.releaseDate = "2024-05-01";
        app.features = "Faster\nSmaller";
        app.size = "300 KB";
        app.downloadLink = "http://127.0.0.1/updates/mivo_setup.exe";
        app.md5Checksum = "0123456789abcdef0123456789abcdef";
        cdfs.version = "3.6";
        cdfs.md5Checksum = "fedcba9876543210fedcba9876543210";
        cdfs.downloadLink = "x";
    }
    // A refused download announces nothing, whatever its error page says.
    QCOMPARE(h.recorder->versions.first(), app);
    QCOMPARE(h.recorder->cdfsVersions.first(), cdfs);
}

void TestNetworkDownloads::updateHandOff_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("link"); // relative to the server's base
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    // kind is cast to TVersionKind in updateHandOff; 0 and 2 are the values these two rows use for
    // a program and a pen image.
    QTest::newRow("program") << 0 << "/updates/mivo_setup.exe"
                             << "mivo_setup.exe"
                             << "AppUpdate";
    // The %20 in the link is decoded, so the file is saved as "pen 01.iso" with a space.
    QTest::newRow("pen image, encoded name") << 2 << "/updates/pen%2001.iso"
                                             << "pen 01.iso"
                                             << "CDFSUpdate";
}

// Fetches an update from a full link and checks the request started for it, the saved file, the
// update entry and the log line.
void TestNetworkDownloads::updateHandOff()
{
    QFETCH(int, kind);
    QFETCH(QString, link);
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    ManagerHarness h(mF.config());
    LogView log = processLog();
    TVersionInfo info;
    info.kind = static_cast<TVersionKind>(kind);
    info.version = "9.9";
    info.md5Checksum = "0123456789abcdef0123456789abcdef";
    info.downloadLink = mF.server->baseUrl().toString() + link;
    h.run([info](TNetworkManager *m) { m->downloadUpdate(info); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->updates.size(), 1, 10000);

    QCOMPARE(h.recorder->started.size(), 1);
    const auto request = h.recorder->started.first();
    QCOMPARE(requestTypeName(request->type), type);
    // Update downloads are expected to run at priority 2.
    QCOMPARE(request->priority, 2);
    QCOMPARE(request->url, info.downloadLink);
    QCOMPARE(request->status, TRequestStatus::Success);

    // Each update entry pairs the saved path with the TVersionInfo given to downloadUpdate; it
    // must come back unchanged.
    const auto [fetched, announced] = h.recorder->updates.first();
    QCOMPARE(fetched, mF.tempPath(fileName));
    QCOMPARE(announced, info);
    QVERIFY(ServerFixture::readAll(fetched) ==
            (kind == 2 ? mF.catalogue->cdfsUpdate : mF.catalogue->appUpdate));
    QVERIFY2(log.hasLine("Network: Update download ended: " + fetched), qPrintable(log.dump()));
    QVERIFY(!h.recorder->updateProgress.isEmpty());
    // The first value of the last update progress entry must equal the size of the saved file.
    QCOMPARE(h.recorder->updateProgress.last().at(0), qlonglong(QFileInfo(fetched).size()));
    // An update is reported only in the updates list; it never produces a request response.
    QVERIFY(h.recorder->responses.isEmpty());
}

void TestNetworkDownloads::invalidUpdateLink_data()
{
    QTest::addColumn<QString>("link"); // "BASE" is the server's base URL
    QTest::newRow("relative") << "updates/mivo_setup.exe";
    // %2F and %5C decode to a slash and a backslash, and %2E%2E to "..", so these rows try to name
    // a file outside the temporary folder or no usable file at all.
    QTest::newRow("name leaving the folder") << "BASE/updates/..%2Fescaped.exe";
    QTest::newRow("name with a backslash") << "BASE/updates/..%5Cescaped.exe";
    QTest::newRow("dot-dot name") << "BASE/updates/%2E%2E";
    QTest::newRow("no file name") << "BASE/updates/";
    QTest::newRow("not a web link") << "file:///etc/hostname";
    QTest::newRow("empty") << "";
}

void TestNetworkDownloads::invalidUpdateLink()
{
    QFETCH(QString, link);
    // Replaced here, at run time, because the server's base URL is only known once it is running.
    link.replace("BASE", mF.server->baseUrl().toString());
    ManagerHarness h(mF.config());
    LogView log = processLog();
    TVersionInfo info;
    info.kind = TVersionKind::Program;
    info.md5Checksum = "0123456789abcdef0123456789abcdef";
    info.downloadLink = link;
    h.run([info](TNetworkManager *m) { m->downloadUpdate(info); });
    // Even a refused link ends with exactly one update entry, so the wait relies on that entry and
    // not on a response.
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->updates.size(), 1, 10000);

    QVERIFY2(log.hasLine("Network: Invalid update URL:" + link), qPrintable(log.dump()));
    // Nothing was fetched and nothing was written outside (or inside) the temporary folder.
    QCOMPARE(h.recorder->started.size(), 0);
    // No request under /updates/ reached the server, so the link was refused before any network
    // access.
    for (const QString &path : mF.server->requestedPaths())
        QVERIFY2(!path.startsWith("/updates/"), qPrintable(path));
    QVERIFY(!QFileInfo::exists(QDir(mF.temp->path()).filePath("../escaped.exe")));
    // The temporary folder must be completely empty: no file and no subfolder was made for the
    // refused update.
    QCOMPARE(QDir(mF.temp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // The failed-update path still runs for the announced kind: an MD5 that cannot match.
    const auto [fetched, announced] = h.recorder->updates.first();
    // The reported path is the temporary folder itself, with no file name, since none could be
    // taken from the link.
    QCOMPARE(QFileInfo(fetched).absoluteFilePath(), QFileInfo(mF.temp->path()).absoluteFilePath());
    QCOMPARE(announced, info);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestNetworkDownloads, QCoreApplication)
#include "tst_networkdownloads.moc"
