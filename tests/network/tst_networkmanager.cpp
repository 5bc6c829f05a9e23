// The network manager's queue on its own thread against the local book server: priority order,
// waiting while the server is away, book deletion, suspend, reset and restart, and the end of
// its thread.
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "networkfixture.h"

#include <QtTest>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

// Drives a TNetworkManager through a ManagerHarness against the fixture's book server, then checks
// what it started, handed back, logged and left on disk. The ServerFixture is set up once and then
// prepared and finished around each test, and each test sets the server behaviour it needs with
// setFailure or setBusyAnswer. A test copies mF.config(), tightens a few limits, builds a harness,
// and queues requests either with h.append or inside h.run. Results arrive asynchronously, so the
// test polls the harness recorder's started, responses, events and systemFiles lists with timed
// QTRY macros before comparing their order.
class TestNetworkManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mF.setUp(); }
    // Qt Test calls init and cleanup around every test function and every data row, so work done
    // for each row belongs in prepareTest and finishTest.
    void init() { mF.prepareTest(); }
    void cleanup() { mF.finishTest(); }

    void priorityOrder_data();
    void priorityOrder();
    void waitsWhileServerAway_data();
    void waitsWhileServerAway();
    void deleteBookDuringContainer();
    void suspendAndRestart();
    void resetAndRestart();
    void threadEndsMidDownload();

private:
    // Shared by every test: the server, the base configuration, and the kept-download folder that
    // keptBytes and keptFolder read.
    ServerFixture mF;
};

void TestNetworkManager::priorityOrder_data()
{
    // When true, the whole queue is filled while the manager is suspended, so the first request
    // gets no head start.
    QTest::addColumn<bool>("pausedFirst");
    QTest::addColumn<QStringList>("order");
    // The first request starts as soon as it is queued; the rest wait for it.
    QTest::newRow("two of priority 1, then one of priority 2")
        << false << QStringList{"BookContainer 12345", "BookThumbnail 222", "BookDescription 12345"};
    // Traced through the request list below: the thumbnails of 222 and 12345 have priority 2 and
    // start in the order they were queued, then come the priority 1 container and description, and
    // last the priority 0 script.
    QTest::newRow("all queued while paused: level 2 first, first come first served")
        << true
        << QStringList{"BookThumbnail 222", "BookThumbnail 12345", "BookContainer 12345",
                       "BookDescription 12345", "BookScript 222"};
}

void TestNetworkManager::priorityOrder()
{
    QFETCH(bool, pausedFirst);
    QFETCH(QStringList, order);
    // The queue's own order, one transfer at a time (several at once: tst_transfers).
    TNetworkManager::Config c = mF.config();
    // With one transfer at a time, the start order is exactly the queue's pick order.
    c.maxTransfers = 1;
    ManagerHarness h(c);
    // The last argument is the priority that the row names refer to; BookA is 12345 and BookB is
    // 222, as the expected names show.
    const QList<std::shared_ptr<TNetworkRequest>> requests = {
        bookRequest(TRequestType::BookContainer, BookA, 1),
        bookRequest(TRequestType::BookDescription, BookA, 1),
        bookRequest(TRequestType::BookThumbnail, BookB, 2), bookRequest(TRequestType::BookScript, BookB, 0),
        bookRequest(TRequestType::BookThumbnail, BookA, 2)};
    // The first row queues only the first three entries, so the thumbnail of 12345 and the script
    // never exist in that row.
    const int count = pausedFirst ? 5 : 3;
    // Suspend, append and restart run in one call, so the manager cannot start any request until
    // all five are queued.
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
    // Each name is built in the same "type bookId" form as the data rows, so the start order is
    // compared directly.
    for (const auto &r : h.recorder->started)
        started.append(requestTypeName(r->type) + " " + QString::number(r->parameters.bookId));
    QCOMPARE(started, order);
    // The server saw them in the same order, and each came back once.
    QStringList paths;
    // Paths under /public/ are dropped so that only the download requests themselves are compared
    // with the start order.
    for (const QString &path : mF.server->requestedPaths())
        if (!path.startsWith("/public/"))
            paths.append(path);
    QStringList expectedPaths;
    for (const auto &r : h.recorder->started)
        expectedPaths.append(requestPath(r->type, r->parameters.bookId));
    QCOMPARE(paths, expectedPaths);
    // The same pointers come back in the order they started, which holds because each transfer
    // ends before the next begins.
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
    // The busy row makes the probe answer BUSY; the offline row makes the probe path fail with a
    // server error instead.
    if (busy)
        mF.server->setBusyAnswer("BUSY");
    else
        mF.server->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::ServerError);
    TNetworkManager::Config c = mF.config();
    // A 150 ms probe interval puts several probes inside the 800 ms wait below.
    c.probeIntervalMs = 150;
    ManagerHarness h(c);
    // The request is queued only after the away status has been reported, so it is queued against
    // a known status.
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->count("status " + awayStatus) > 0, 5000);

    // The log view is taken here, so the order check below only sees lines written after this
    // point.
    LogView log = processLog();
    const auto request = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(request);
    QTest::qWait(800); // several probes and idle looks
    // The server was never asked for the thumbnail, nothing started, and the request is still
    // queued.
    QCOMPARE(mF.server->requestCount(requestPath(TRequestType::BookThumbnail, BookA)), 0);
    QCOMPARE(h.recorder->started.size(), 0);
    QCOMPARE(h.queued(), 1);

    // With failures cleared and a NOTBUSY answer, the next probe should report the server online.
    mF.server->clearFailures();
    mF.server->setBusyAnswer("NOTBUSY");
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 5000);
    QCOMPARE(request->status, TRequestStatus::Success);
    const QStringList lines = log.lines();
    const int online = lines.indexOf("Network: New server status: Online");
    QVERIFY2(online >= 0, qPrintable(log.dump()));
    const QString downloading = "Network: Downloading BookThumbnail from http://" + mF.server->authority() +
                                requestPath(TRequestType::BookThumbnail, BookA);
    // The download line must come after the online line, which shows the manager waited for the
    // server instead of starting early.
    QVERIFY2(lines.indexOf(downloading) > online, qPrintable(log.dump()));
}

void TestNetworkManager::deleteBookDuringContainer()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    // The container sends its first mebibyte (1024 * 1024 bytes) and then holds back the rest.
    mF.server->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    TNetworkManager::Config c = mF.config();
    // The 30 s stall timeout keeps the manager from giving up on the held-back body before the
    // test acts.
    c.stallTimeoutMs = 30000;
    c.maxTransfers = 1; // one item in progress; several: tst_transfers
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
    // Streamed to disk as it arrives (into its kept part): the first mebibyte is there while the
    // rest is held back.
    QTRY_COMPARE_WITH_TIMEOUT(mF.keptBytes(), qint64(1024 * 1024), 10000);
    QCOMPARE(h.queued(), 4);

    LogView log = processLog();
    // Dropping book 12345 must cancel its running container and remove its queued thumbnail and
    // description.
    h.run([](TNetworkManager *m) { m->dropBook(BookA); });
    // Two book responses (the cancelled container and book 222's thumbnail) plus the system file,
    // which is reported on its own list.
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->systemFiles.size(), 1, 10000);
    QCOMPARE(h.recorder->responses.at(0), container);
    QCOMPARE(container->status, TRequestStatus::Cancelled);
    QCOMPARE(h.recorder->responses.at(1), thumbB);
    QCOMPARE(thumbB->status, TRequestStatus::Success);
    QCOMPARE(h.recorder->started.size(), 3); // container, book B's thumbnail, the system file
    QCOMPARE(h.recorder->started.at(1), thumbB);
    QCOMPARE(h.recorder->started.at(2)->type, TRequestType::SystemFile);
    // The server never saw the dropped book's queued requests.
    QCOMPARE(mF.server->requestCount(requestPath(TRequestType::BookThumbnail, BookA)), 0);
    QCOMPARE(mF.server->requestCount(requestPath(TRequestType::BookDescription, BookA)), 0);
    QCOMPARE(h.queued(), 0);
    QVERIFY2(log.hasLine("Network: Deleting book from queues 12345"), qPrintable(log.dump()));
    QVERIFY2(
        log.text().contains("Network: Download cancelled for BookContainer from " + containerPath + ": "),
        qPrintable(log.dump()));
}

void TestNetworkManager::suspendAndRestart()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mF.server->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    TNetworkManager::Config c = mF.config();
    c.stallTimeoutMs = 30000;
    c.maxTransfers = 1; // one item in progress; several: tst_transfers
    ManagerHarness h(c);
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    // Priority 0 keeps the thumbnail waiting behind the container until it ends.
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookB, 0);
    h.append(container);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(mF.keptBytes(), qint64(1024 * 1024), 10000);

    // Suspending aborts the running container, which then comes back as Cancelled.
    h.run([](TNetworkManager *m) { m->suspend(); });
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->events.contains("stopped"), 5000);
    QCOMPARE(container->status, TRequestStatus::Cancelled);
    // The aborted download is handed on before the manager reports that it stopped.
    QVERIFY(h.recorder->events.indexOf("response BookContainer 12345 Cancelled") <
            h.recorder->events.indexOf("stopped"));
    QTest::qWait(500); // several idle looks: nothing starts while suspended
    // Only the container ever started, and the thumbnail is still queued.
    QCOMPARE(h.recorder->started.size(), 1);
    QCOMPARE(h.queued(), 1);

    h.run([](TNetworkManager *m) { m->restart(); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(h.recorder->responses.at(1), thumb);
    QCOMPARE(thumb->status, TRequestStatus::Success);
    // The thumbnail starts only after the manager reports that it resumed.
    QVERIFY(h.recorder->events.indexOf("resumed") < h.recorder->events.indexOf("started BookThumbnail 222"));
    QCOMPARE(mF.server->requestCount(containerPath), 1); // no retry inside the manager
}

void TestNetworkManager::resetAndRestart()
{
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    // Stall sends no body at all, so the test waits until the server has seen the request before
    // resetting.
    mF.server->setFailure(containerPath, BookServer::Stall);
    TNetworkManager::Config c = mF.config();
    c.stallTimeoutMs = 30000;
    c.maxTransfers = 1; // one item in progress; several: tst_transfers
    ManagerHarness h(c);
    const auto container = bookRequest(TRequestType::BookContainer, BookA, 1);
    const auto thumb = bookRequest(TRequestType::BookThumbnail, BookB, 1);
    h.append(container);
    h.append(thumb);
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->requestCount(containerPath), 1, 10000);

    LogView log = processLog();
    h.run([](TNetworkManager *m) { m->reset(); });
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->events.contains("resetComplete"), 5000);
    QVERIFY(log.hasLine("Network: Reset!"));
    // From the cancelled container onward, the events must be exactly the response, then stopped,
    // then resetComplete, with nothing after them.
    const QStringList tail =
        h.recorder->events.mid(h.recorder->events.indexOf("response BookContainer 12345 Cancelled"));
    QCOMPARE(tail, (QStringList{"response BookContainer 12345 Cancelled", "stopped", "resetComplete"}));
    QTest::qWait(500);
    QCOMPARE(h.queued(), 1); // the queue is kept

    // After a reset nothing starts until restart is called, and then the kept thumbnail completes.
    h.run([](TNetworkManager *m) { m->restart(); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(thumb->status, TRequestStatus::Success);
}

void TestNetworkManager::threadEndsMidDownload()
{
    // The owner quits the thread and deletes the manager while a download and a probe are
    // under way: nothing may be left to another thread (any warning fails the test).
    const QString containerPath = requestPath(TRequestType::BookContainer, BookA);
    mF.server->setFailure(containerPath, BookServer::StallMidBody, 1024 * 1024);
    // The probe stalls too, so a probe is in flight when the manager goes away.
    mF.server->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::Stall);
    TNetworkManager::Config c = mF.config();
    // A 50 ms probe interval makes a probe start soon after the manager does.
    c.probeIntervalMs = 50;
    c.stallTimeoutMs = 30000;
    // Declared outside the block so the request outlives the harness and can be inspected
    // afterwards.
    std::shared_ptr<TNetworkRequest> container = bookRequest(TRequestType::BookContainer, BookA, 1);
    {
        // The harness is destroyed at the closing brace, which ends the thread and deletes the
        // manager mid-transfer.
        ManagerHarness h(c);
        h.append(container);
        QTRY_COMPARE_WITH_TIMEOUT(mF.keptBytes(), qint64(1024 * 1024), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(mF.server->requestCount(CatalogueLayout::busyProbeRequestPath()) > 0, 5000);
    }
    QVERIFY(container->file);
    // The download file still exists but has been closed.
    QVERIFY(!container->file->isOpen());
    QCOMPARE(container->status, TRequestStatus::Pending); // never handed back
    // What arrived is kept, with its length, for the next run.
    QCOMPARE(mF.keptBytes(), qint64(1024 * 1024));
    // One .meta file sits beside the kept part and holds its length.
    QCOMPARE(QDir(mF.keptFolder()).entryList({"*.meta"}, QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestNetworkManager)
#include "tst_networkmanager.moc"
