// The network manager on its own thread against the local book server: queue order, the
// status of every outcome, the hand-off of each request type, book deletion, suspend, reset
// and restart.
#include "cataloguelayout.h"
#include "networkfixture.h"
#include "networktesthelpers.h"
#include "penvolume.h"
#include "testenv.h"

#include <QtTest>

using namespace NetworkTest;

class TestNetworkManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void priorityOrder_data();
    void priorityOrder();
    void waitsWhileServerAway_data();
    void waitsWhileServerAway();
    void outcome_data();
    void outcome();
    void shorterDownloadEmptiesOldFile();
    void temporaryVolumeFull();
    void systemFileHandOff_data();
    void systemFileHandOff();
    void versionFiles_data();
    void versionFiles();
    void updateHandOff_data();
    void updateHandOff();
    void invalidUpdateLink_data();
    void invalidUpdateLink();
    void deleteBookDuringContainer();
    void suspendAndRestart();
    void resetAndRestart();
    void threadEndsMidDownload();

private:
    TNetworkManager::Config config() const;
    QString tempPath(const QString &name) const { return QDir(mTemp->path()).filePath(name); }
    static QByteArray readAll(const QString &path);

    QTemporaryDir mDir;
    std::unique_ptr<Catalogue> mCatalogue;
    std::unique_ptr<BookServer> mServer;
    std::unique_ptr<QTemporaryDir> mTemp;
};

void TestNetworkManager::initTestCase()
{
    QVERIFY(mDir.isValid());
    isolate(mDir);
    TCore::instance()->setSetting(TSettingKey::Serial, QStringLiteral("00:00:00:00:01:0A"));
    mCatalogue = std::make_unique<Catalogue>();
    QVERIFY(mCatalogue->isValid());
    mServer = std::make_unique<BookServer>(mCatalogue->path());
    QVERIFY2(mServer->listen(), qPrintable(mServer->errorString()));
}

void TestNetworkManager::init()
{
    TCore::instance()->setSetting(TSettingKey::Server, mServer->authority());
    TCore::instance()->setSetting(TSettingKey::URLScheme, QStringLiteral("http"));
    mServer->clearFailures();
    mServer->setBusyAnswer("NOTBUSY");
    mServer->resetCounts();
    mTemp = std::make_unique<QTemporaryDir>(mDir.filePath("downloads-XXXXXX"));
    QVERIFY(mTemp->isValid());
    // Threads, timers and sockets misused across threads show up as warnings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestNetworkManager::cleanup()
{
    mServer->clearFailures(); // releases stalled connections
}

TNetworkManager::Config TestNetworkManager::config() const
{
    TNetworkManager::Config c;
    c.probeIntervalMs = 60000; // no periodic probe unless a test asks for it
    c.probeTimeoutMs = 1000;
    c.idleLookMs = 100;
    c.stallTimeoutMs = 1000;
    c.reachabilityReports = false;
    c.tempFolderPath = mTemp->path();
    return c;
}

QByteArray TestNetworkManager::readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void TestNetworkManager::priorityOrder_data()
{
    QTest::addColumn<bool>("pausedFirst");
    QTest::addColumn<QStringList>("order");
    // The first request starts as soon as it is queued; the rest wait for it.
    QTest::newRow("two of priority 1, then one of priority 2")
        << false << QStringList{"BookContainer 12345", "BookThumbnail 222", "BookDescription 12345"};
    QTest::newRow("all queued while paused: level 2 first, first come first served")
        << true
        << QStringList{"BookThumbnail 222", "BookThumbnail 12345", "BookContainer 12345",
                       "BookDescription 12345", "BookScript 222"};
}

void TestNetworkManager::priorityOrder()
{
    QFETCH(bool, pausedFirst);
    QFETCH(QStringList, order);
    ManagerHarness h(config());
    const QList<std::shared_ptr<TNetworkRequest>> requests = {
        bookRequest(TRequestType::BookContainer, BookA, 1),
        bookRequest(TRequestType::BookDescription, BookA, 1),
        bookRequest(TRequestType::BookThumbnail, BookB, 2), bookRequest(TRequestType::BookScript, BookB, 0),
        bookRequest(TRequestType::BookThumbnail, BookA, 2)};
    const int count = pausedFirst ? 5 : 3;
    h.run([&requests, count, pausedFirst](TNetworkManager *m) {
        if (pausedFirst)
            m->suspend();
        for (int i = 0; i < count; ++i)
            m->appendRequest(requests.at(i));
        if (pausedFirst)
            m->restart();
    });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), count, 10000);
    QStringList started;
    for (const auto &r : h.recorder->started)
        started.append(requestTypeName(r->type) + " " +
                       QString::number(r->parameters.value(TRequestParameter::BookId).toInt()));
    QCOMPARE(started, order);
    // The server saw them in the same order, and each came back once.
    QStringList paths;
    for (const QString &path : mServer->requestedPaths())
        if (!path.startsWith("/public/"))
            paths.append(path);
    QStringList expectedPaths;
    for (const auto &r : h.recorder->started)
        expectedPaths.append(requestPath(r->type, r->parameters.value(TRequestParameter::BookId).toInt()));
    QCOMPARE(paths, expectedPaths);
    for (int i = 0; i < count; ++i)
        QCOMPARE(h.recorder->responses.at(i), h.recorder->started.at(i));
}

void TestNetworkManager::waitsWhileServerAway_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("awayStatus");
    QTest::newRow("offline: the probe fails") << false << "Offline";
    QTest::newRow("busy") << true << "Busy";
}

void TestNetworkManager::waitsWhileServerAway()
{
    QFETCH(bool, busy);
    QFETCH(QString, awayStatus);
    if (busy)
        mServer->setBusyAnswer("BUSY");
    else
        mServer->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::ServerError);
    TNetworkManager::Config c = config();
    c.probeIntervalMs = 150;
    ManagerHarness h(c);
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->count("status " + awayStatus) > 0, 5000);

    LogView log;
    const auto request = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(request);
    QTest::qWait(800); // several probes and idle looks
    QCOMPARE(mServer->requestCount(requestPath(TRequestType::BookThumbnail, BookA)), 0);
    QCOMPARE(h.recorder->started.size(), 0);
    QCOMPARE(h.queued(), 1);

    mServer->clearFailures();
    mServer->setBusyAnswer("NOTBUSY");
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 5000);
    QCOMPARE(request->status, TRequestStatus::Success);
    const QStringList lines = log.lines();
    const int online = lines.indexOf("Network: New server status: Online");
    QVERIFY2(online >= 0, qPrintable(log.dump()));
    const QString downloading = "Network: Downloading BookThumbnail from http://" + mServer->authority() +
                                requestPath(TRequestType::BookThumbnail, BookA);
    QVERIFY2(lines.indexOf(downloading) > online, qPrintable(log.dump()));
}

void TestNetworkManager::outcome_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("wholeFile");
    QTest::addColumn<QString>("logLine"); // %1 the request path, %2 the full URL
    QTest::addColumn<bool>("probe");      // a server probe started at once

    const qint64 size = 3 * 1024 * 1024;
    QTest::newRow("success") << int(BookServer::None) << qint64(-1) << "Success" << true
                             << "Download ended successfully: %2" << false;
    QTest::newRow("closed after the full body, no length")
        << int(BookServer::CloseAfterBody) << qint64(-1) << "Success" << true
        << "Download ended successfully: %2" << false;
    QTest::newRow("closed after the full announced length")
        << int(BookServer::DropMidBody) << size << "Success" << true << "Download ended successfully: %2"
        << false;
    QTest::newRow("closed mid-body") << int(BookServer::DropMidBody) << qint64(-1) << "ConnectionFailed"
                                     << false
                                     << "Could not connect to server for BookContainer from %1: " << false;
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
    QTest::newRow("stall before the answer")
        << int(BookServer::Stall) << qint64(-1) << "ConnectionFailed" << false
        << "Network error occured for BookContainer from %1: TimeoutError" << true;
    QTest::newRow("stall mid-body") << int(BookServer::StallMidBody) << qint64(-1) << "ConnectionFailed"
                                    << false
                                    << "Could not connect to server for BookContainer from %1: " << true;
}

void TestNetworkManager::outcome()
{
    QFETCH(int, failure);
    QFETCH(qint64, cutAt);
    QFETCH(QString, status);
    QFETCH(bool, wholeFile);
    QFETCH(QString, logLine);
    QFETCH(bool, probe);

    const QString path = requestPath(TRequestType::BookContainer, BookA);
    const QString url = "http://" + mServer->authority() + path;
    mServer->setFailure(path, BookServer::Failure(failure), cutAt);
    ManagerHarness h(config());
    LogView log;
    const auto request = bookRequest(TRequestType::BookContainer, BookA, 1);
    QElapsedTimer clock;
    clock.start();
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(h.recorder->responses.first(), request);
    QCOMPARE(statusName(request->status), status);
    if (failure == BookServer::Stall || failure == BookServer::StallMidBody)
        QVERIFY(clock.elapsed() >= 900); // ended by the stall time-out, not earlier

    // The request's file is the one in the temporary folder, closed.
    QVERIFY(request->file);
    QVERIFY(!request->file->isOpen());
    QCOMPARE(QFileInfo(request->file->fileName()).absoluteFilePath(),
             QFileInfo(tempPath("12345_en.ouf")).absoluteFilePath());
    const QByteArray stored = readAll(tempPath("12345_en.ouf"));
    if (wholeFile) {
        QVERIFY(stored == mCatalogue->container);
        QVERIFY(!h.recorder->bookProgress.isEmpty());
        QCOMPARE(h.recorder->bookProgress.last().at(0), qlonglong(BookA));
        QCOMPARE(h.recorder->bookProgress.last().at(1), qlonglong(mCatalogue->container.size()));
    } else {
        QVERIFY(stored != mCatalogue->container);
    }

    const QString expected = "Network: " + QString(logLine).replace("%1", path).replace("%2", url);
    bool found = false;
    for (const QString &line : log.lines())
        found = found || line.startsWith(expected);
    QVERIFY2(found, qPrintable(expected + "\n--- log:\n" + log.dump()));
    QTRY_COMPARE_WITH_TIMEOUT(mServer->requestCount(CatalogueLayout::busyProbeRequestPath()), probe ? 1 : 0,
                              3000);
    if (!probe) {
        QTest::qWait(200);
        QCOMPARE(mServer->requestCount(CatalogueLayout::busyProbeRequestPath()), 0);
    }
}

void TestNetworkManager::shorterDownloadEmptiesOldFile()
{
    // An earlier, longer file of the same name must not keep its tail.
    QVERIFY(TestSupport::writeFile(tempPath("12345_en.png"), QByteArray(1024 * 1024, 'x')));
    ManagerHarness h(config());
    const auto request = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(request->status, TRequestStatus::Success);
    QVERIFY(readAll(tempPath("12345_en.png")) == mCatalogue->thumbA);
}

void TestNetworkManager::temporaryVolumeFull()
{
    TestSupport::PenVolume volume;
    if (!volume.mount(1024 * 1024, false))
        QSKIP("needs root to mount a tmpfs");
    TNetworkManager::Config c = config();
    c.tempFolderPath = volume.rootPath();
    ManagerHarness h(c);
    LogView log;
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    h.append(container);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 10000);
    QCOMPARE(statusName(container->status), QStringLiteral("DeviceError"));
    const QString path = requestPath(TRequestType::BookContainer, BookA);
    QVERIFY2(log.hasLine("Network: Device error occured for BookContainer from " + path),
             qPrintable(log.dump()));
    QVERIFY2(log.hasLine("Network: Device error:No space left on device"), qPrintable(log.dump()));

    // The manager goes on with the next request once room is made.
    QVERIFY(QFile::remove(QDir(volume.rootPath()).filePath("12345_en.ouf")));
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(thumb->status, TRequestStatus::Success);
    QVERIFY(readAll(QDir(volume.rootPath()).filePath("12345_en.png")) == mCatalogue->thumbA);
}

void TestNetworkManager::systemFileHandOff_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("endLine"); // %1 the request path, %2 the full URL
    QTest::newRow("success") << int(BookServer::None) << "Download ended successfully: %2";
    QTest::newRow("404") << int(BookServer::NotFound) << "File not found on server SystemFile from %1";
    QTest::newRow("closed mid-body") << int(BookServer::DropMidBody)
                                     << "Could not connect to server for SystemFile from %1: ";
}

void TestNetworkManager::systemFileHandOff()
{
    QFETCH(int, failure);
    QFETCH(QString, endLine);
    const QString path = systemPath("ding.wav");
    mServer->setFailure(path, BookServer::Failure(failure));
    ManagerHarness h(config());
    LogView log;
    h.run([](TNetworkManager *m) { m->downloadSystemFile("ding.wav"); });
    const QString end =
        "Network: " +
        QString(endLine).replace("%1", path).replace("%2", "http://" + mServer->authority() + path);
    QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(end), 10000);
    QTest::qWait(100); // let any hand-off arrive
    QVERIFY(h.recorder->responses.isEmpty());
    if (failure != BookServer::None) {
        // What a failed download left must never be copied to the pen.
        QCOMPARE(h.recorder->operations.size(), 0);
        return;
    }
    QCOMPARE(h.recorder->operations.size(), 1);
    const auto op = h.recorder->operations.first();
    QCOMPARE(op->kind, TFileOperationType::CopySystemFile);
    QCOMPARE(op->priority, 2);
    QCOMPARE(op->path, QFileInfo(tempPath("ding.wav")).absoluteFilePath());
    QVERIFY(readAll(op->path) == mCatalogue->systemFile);
    QVERIFY(!h.recorder->systemProgress.isEmpty());
    QCOMPARE(h.recorder->systemProgress.last(),
             (QList<qlonglong>{mCatalogue->systemFile.size(), mCatalogue->systemFile.size()}));
    QVERIFY(h.recorder->bookProgress.isEmpty());
}

void TestNetworkManager::versionFiles_data()
{
    QTest::addColumn<bool>("served");
    QTest::newRow("both files served") << true;
    QTest::newRow("both missing on the server") << false;
}

void TestNetworkManager::versionFiles()
{
    QFETCH(bool, served);
    if (!served)
        mServer->setFailurePrefix("/system-files/", BookServer::NotFound);
    ManagerHarness h(config());
    h.run([](TNetworkManager *m) {
        m->downloadVersionInfo();
        m->downloadCDFSInfo();
    });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->versions.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->cdfsVersions.size(), 1, 10000);
    QCOMPARE(h.recorder->events.indexOf("versionInfo") < h.recorder->events.indexOf("cdfsInfo"), true);
    QCOMPARE(mServer->requestCount(systemPath("mivo_version_win.txt")), 1);
    QCOMPARE(mServer->requestCount(systemPath("cdfs_version.txt")), 1);

    TVersionInfo app;
    app.kind = 0;
    TVersionInfo cdfs;
    cdfs.kind = 2;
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

void TestNetworkManager::updateHandOff_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("link"); // relative to the server's base
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("type");
    QTest::newRow("program") << 0 << "/updates/mivo_setup.exe"
                             << "mivo_setup.exe"
                             << "AppUpdate";
    QTest::newRow("pen image, encoded name") << 2 << "/updates/pen%2001.iso"
                                             << "pen 01.iso"
                                             << "CDFSUpdate";
}

void TestNetworkManager::updateHandOff()
{
    QFETCH(int, kind);
    QFETCH(QString, link);
    QFETCH(QString, fileName);
    QFETCH(QString, type);
    ManagerHarness h(config());
    LogView log;
    TVersionInfo info;
    info.kind = kind;
    info.version = "9.9";
    info.md5Checksum = "0123456789abcdef0123456789abcdef";
    info.downloadLink = mServer->baseUrl().toString() + link;
    h.run([info](TNetworkManager *m) { m->downloadUpdate(info); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->operations.size(), 1, 10000);

    QCOMPARE(h.recorder->started.size(), 1);
    const auto request = h.recorder->started.first();
    QCOMPARE(requestTypeName(request->type), type);
    QCOMPARE(request->priority, 2);
    QCOMPARE(request->url, info.downloadLink);
    QCOMPARE(request->status, TRequestStatus::Success);

    const auto op = h.recorder->operations.first();
    QCOMPARE(op->kind, TFileOperationType::UpdateMD5);
    QCOMPARE(op->priority, 2);
    QCOMPARE(op->path, tempPath(fileName));
    QCOMPARE(op->parameters.value(TFileOperationParameter::VersionInfo).value<TVersionInfo>(), info);
    QVERIFY(readAll(op->path) == (kind == 2 ? mCatalogue->cdfsUpdate : mCatalogue->appUpdate));
    QVERIFY2(log.hasLine("Network: Sending md5 calculation request for update " + op->path),
             qPrintable(log.dump()));
    QVERIFY(!h.recorder->updateProgress.isEmpty());
    QCOMPARE(h.recorder->updateProgress.last().at(0), qlonglong(QFileInfo(op->path).size()));
    QVERIFY(h.recorder->responses.isEmpty());
}

void TestNetworkManager::invalidUpdateLink_data()
{
    QTest::addColumn<QString>("link"); // "BASE" is the server's base URL
    QTest::newRow("relative") << "updates/mivo_setup.exe";
    QTest::newRow("name leaving the folder") << "BASE/updates/..%2Fescaped.exe";
    QTest::newRow("name with a backslash") << "BASE/updates/..%5Cescaped.exe";
    QTest::newRow("dot-dot name") << "BASE/updates/%2E%2E";
    QTest::newRow("no file name") << "BASE/updates/";
    QTest::newRow("not a web link") << "file:///etc/hostname";
    QTest::newRow("empty") << "";
}

void TestNetworkManager::invalidUpdateLink()
{
    QFETCH(QString, link);
    link.replace("BASE", mServer->baseUrl().toString());
    ManagerHarness h(config());
    LogView log;
    TVersionInfo info;
    info.kind = 0;
    info.md5Checksum = "0123456789abcdef0123456789abcdef";
    info.downloadLink = link;
    h.run([info](TNetworkManager *m) { m->downloadUpdate(info); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->operations.size(), 1, 10000);

    QVERIFY2(log.hasLine("Network: Invalid update URL:" + link), qPrintable(log.dump()));
    // Nothing was fetched and nothing was written outside (or inside) the temporary folder.
    QCOMPARE(h.recorder->started.size(), 0);
    for (const QString &path : mServer->requestedPaths())
        QVERIFY2(!path.startsWith("/updates/"), qPrintable(path));
    QVERIFY(!QFileInfo::exists(QDir(mTemp->path()).filePath("../escaped.exe")));
    QCOMPARE(QDir(mTemp->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // The failed-update path still runs for the announced kind: an MD5 that cannot match.
    const auto op = h.recorder->operations.first();
    QCOMPARE(op->kind, TFileOperationType::UpdateMD5);
    QCOMPARE(QFileInfo(op->path).absoluteFilePath(), QFileInfo(mTemp->path()).absoluteFilePath());
    QCOMPARE(op->parameters.value(TFileOperationParameter::VersionInfo).value<TVersionInfo>(), info);
}

void TestNetworkManager::deleteBookDuringContainer()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mServer->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    TNetworkManager::Config c = config();
    c.stallTimeoutMs = 30000;
    ManagerHarness h(c);
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    const auto thumbA = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    const auto descriptionA = bookRequest(TRequestType::BookDescription, BookA, 1);
    const auto thumbB = bookRequest(TRequestType::BookThumbnail, BookB, 2);
    h.run([=](TNetworkManager *m) {
        m->appendRequest(container);
        m->appendRequest(thumbA);
        m->appendRequest(descriptionA);
        m->appendRequest(thumbB);
        m->downloadSystemFile("ding.wav");
    });
    // Streamed to disk as it arrives: the first mebibyte is in the file while the rest is held back.
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(tempPath("12345_en.ouf")).size(), qint64(1024 * 1024), 10000);
    QCOMPARE(h.queued(), 4);

    LogView log;
    h.run([](TNetworkManager *m) { m->deleteBook(BookA); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->operations.size(), 1, 10000);
    QCOMPARE(h.recorder->responses.at(0), container);
    QCOMPARE(container->status, TRequestStatus::Cancelled);
    QCOMPARE(h.recorder->responses.at(1), thumbB);
    QCOMPARE(thumbB->status, TRequestStatus::Success);
    QCOMPARE(h.recorder->started.size(), 3); // container, book B's thumbnail, the system file
    QCOMPARE(h.recorder->started.at(1), thumbB);
    QCOMPARE(h.recorder->started.at(2)->type, TRequestType::SystemFile);
    QCOMPARE(mServer->requestCount(requestPath(TRequestType::BookThumbnail, BookA)), 0);
    QCOMPARE(mServer->requestCount(requestPath(TRequestType::BookDescription, BookA)), 0);
    QCOMPARE(h.queued(), 0);
    QVERIFY2(log.hasLine("Network: Deleting book from queues 12345"), qPrintable(log.dump()));
    QVERIFY2(
        log.text().contains("Network: Download cancelled for BookContainer from " + containerPath + ": "),
        qPrintable(log.dump()));
}

void TestNetworkManager::suspendAndRestart()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mServer->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    TNetworkManager::Config c = config();
    c.stallTimeoutMs = 30000;
    ManagerHarness h(c);
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookB, 0);
    h.append(container);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(tempPath("12345_en.ouf")).size(), qint64(1024 * 1024), 10000);

    h.run([](TNetworkManager *m) { m->suspend(); });
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->events.contains("stopped"), 5000);
    QCOMPARE(container->status, TRequestStatus::Cancelled);
    // The aborted download is handed on before the manager reports that it stopped.
    QVERIFY(h.recorder->events.indexOf("response BookContainer 12345 Cancelled") <
            h.recorder->events.indexOf("stopped"));
    QTest::qWait(500); // several idle looks: nothing starts while suspended
    QCOMPARE(h.recorder->started.size(), 1);
    QCOMPARE(h.queued(), 1);

    h.run([](TNetworkManager *m) { m->restart(); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(h.recorder->responses.at(1), thumb);
    QCOMPARE(thumb->status, TRequestStatus::Success);
    QVERIFY(h.recorder->events.indexOf("resumed") < h.recorder->events.indexOf("started BookThumbnail 222"));
    QCOMPARE(mServer->requestCount(containerPath), 1); // no retry inside the manager
}

void TestNetworkManager::resetAndRestart()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mServer->setFailure(containerPath, BookServer::Stall);
    TNetworkManager::Config c = config();
    c.stallTimeoutMs = 30000;
    ManagerHarness h(c);
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookB, 1);
    h.append(container);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(mServer->requestCount(containerPath), 1, 10000);

    LogView log;
    h.run([](TNetworkManager *m) { m->reset(); });
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->events.contains("resetComplete"), 5000);
    QVERIFY(log.hasLine("Network: Reset!"));
    const QStringList tail =
        h.recorder->events.mid(h.recorder->events.indexOf("response BookContainer 12345 Cancelled"));
    QCOMPARE(tail, (QStringList{"response BookContainer 12345 Cancelled", "stopped", "resetComplete"}));
    QTest::qWait(500);
    QCOMPARE(h.queued(), 1); // the queue is kept

    h.run([](TNetworkManager *m) { m->restart(); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(thumb->status, TRequestStatus::Success);
}

void TestNetworkManager::threadEndsMidDownload()
{
    // The owner quits the thread and deletes the manager while a download and a probe are
    // under way: nothing may be left to another thread (any warning fails the test).
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mServer->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    mServer->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::Stall);
    TNetworkManager::Config c = config();
    c.probeIntervalMs = 50;
    c.stallTimeoutMs = 30000;
    std::shared_ptr<TNetworkRequest> container = bookRequest(TRequestType::BookContainer, BookA, 1);
    {
        ManagerHarness h(c);
        h.append(container);
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(tempPath("12345_en.ouf")).size(), qint64(1024 * 1024), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mServer->requestCount(CatalogueLayout::busyProbeRequestPath()) > 0, 5000);
    }
    QVERIFY(container->file);
    QVERIFY(!container->file->isOpen());
    QCOMPARE(container->status, TRequestStatus::Pending); // never handed back
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestNetworkManager, QCoreApplication)
#include "tst_networkmanager.moc"
