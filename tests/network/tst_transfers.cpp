// Several transfers at once: the limits of four transfers and two large ones, the queue's order
// when slots free up, one at a time on a busy or failing server, and the kept parts of
// transfers that run side by side.
#include "cataloguelayout.h"
#include "network/tmeteredsource.h"
#include "networkfixture.h"

#include <QtTest>

using namespace NetworkTest;

namespace
{

constexpr int FirstBook = 501;
constexpr int Books = 8;

QString describe(const std::shared_ptr<TNetworkRequest> &request)
{
    return requestTypeName(request->type) + QLatin1Char(' ') + QString::number(request->parameters.bookId);
}

QStringList described(const QList<std::shared_ptr<TNetworkRequest>> &requests)
{
    QStringList names;
    for (const auto &request : requests)
        names << describe(request);
    return names;
}

int slotsOf(ManagerHarness &h)
{
    int count = 0;
    TNetworkManager *m = h.manager;
    QMetaObject::invokeMethod(
        m, [m, &count] { count = m->transferSlots(); }, Qt::BlockingQueuedConnection);
    return count;
}

} // namespace

class TestTransfers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { mF.prepareTest(); }
    void cleanup() { mF.finishTest(); }

    void limitsAndOrder();
    void oneAtATimeOnTrouble_data();
    void oneAtATimeOnTrouble();
    void keptPartsBoundedTogether();
    void deleteAndSuspendWithSeveral();
    void meteredAsksOnce_data();
    void meteredAsksOnce();

private:
    void hold(const std::shared_ptr<TNetworkRequest> &request);
    void release(const std::shared_ptr<TNetworkRequest> &request);
    bool writeBookFile(int id, const QString &suffix, const QByteArray &data);

    ServerFixture mF;
    QHash<int, QByteArray> mContainers;
};

bool TestTransfers::writeBookFile(int id, const QString &suffix, const QByteArray &data)
{
    const QString path =
        QDir(mF.catalogue->path())
            .filePath(CatalogueLayout::booksFolder() + "/" + CatalogueLayout::bookFileName(id, "en", suffix));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void TestTransfers::initTestCase()
{
    mF.setUp();
    for (int id = FirstBook; id < FirstBook + Books; ++id) {
        mContainers.insert(id, pattern(2 * 1024 * 1024 + id, id));
        QVERIFY(writeBookFile(id, "ouf", mContainers.value(id)));
        QVERIFY(writeBookFile(id, "png", pattern(20 * 1024, id + 1000)));
        QVERIFY(writeBookFile(id, "txt", "Book Name=Book " + QByteArray::number(id) + "\r\n"));
    }
}

void TestTransfers::hold(const std::shared_ptr<TNetworkRequest> &request)
{
    mF.server->setFailure(requestPath(request->type, request->parameters.bookId), BookServer::Stall);
}

void TestTransfers::release(const std::shared_ptr<TNetworkRequest> &request)
{
    mF.server->clearFailure(requestPath(request->type, request->parameters.bookId));
}

// The server holds every answer, and they are let go one by one: each freed slot takes the next
// request in the queue's order that it may take.
void TestTransfers::limitsAndOrder()
{
    const auto c1 = bookRequest(TRequestType::BookContainer, FirstBook, 1);
    const auto t1 = bookRequest(TRequestType::BookThumbnail, FirstBook, 1);
    const auto c2 = bookRequest(TRequestType::BookContainer, FirstBook + 1, 1);
    const auto c3 = bookRequest(TRequestType::BookContainer, FirstBook + 2, 1);
    const auto t2 = bookRequest(TRequestType::BookThumbnail, FirstBook + 1, 1);
    const auto d1 = bookRequest(TRequestType::BookDescription, FirstBook, 2);
    const auto t3 = bookRequest(TRequestType::BookThumbnail, FirstBook + 2, 0);
    const QList<std::shared_ptr<TNetworkRequest>> all{c1, t1, c2, c3, t2, d1, t3};
    for (const auto &request : all)
        hold(request);

    ManagerHarness h(mF.config());
    h.run([&all](TNetworkManager *m) {
        m->suspend(); // everything queued before the first starts
        for (const auto &request : all)
            m->appendRequest(request);
        m->restart();
    });
    // Level 2 first, then level 1 in arrival order: four at once, two of them large.
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 4, 5000);
    QTest::qWait(300);
    QCOMPARE(described(h.recorder->started), described({d1, c1, t1, c2}));
    QCOMPARE(mF.server->stalledConnections(), 4);

    // A small slot frees: the third container waits for a large one; the thumbnail passes it.
    release(d1);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->started.size(), 5, 5000);
    QCOMPARE(describe(h.recorder->started.last()), describe(t2));
    release(t1);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->started.size(), 6, 5000);
    QCOMPARE(describe(h.recorder->started.last()), describe(t3));
    QTest::qWait(300);
    QCOMPARE(h.recorder->started.size(), 6); // the container still waits with a small slot free
    // A large slot frees: the container that waited goes.
    release(c1);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->started.size(), 7, 5000);
    QCOMPARE(describe(h.recorder->started.last()), describe(c3));

    for (const auto &request : all)
        release(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), all.size(), 10000);
    for (const auto &request : all) {
        QCOMPARE(statusName(request->status), QStringLiteral("Success"));
        if (request->type == TRequestType::BookContainer) {
            const QByteArray &bytes = mContainers.value(request->parameters.bookId);
            QCOMPARE(request->parameters.md5,
                     QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
            QVERIFY(ServerFixture::readAll(request->file->fileName()) == bytes);
        }
    }
    // The server never had more than four answers at once (no probe runs here), over
    // connections that were kept and reused.
    QVERIFY2(mF.server->peakAnswers() <= 4, qPrintable(QString::number(mF.server->peakAnswers())));
    QVERIFY2(mF.server->peakOpenConnections() <= 6,
             qPrintable(QString::number(mF.server->peakOpenConnections())));
    QVERIFY2(mF.server->connectionCount() <= 6, qPrintable(QString::number(mF.server->connectionCount())));
}

void TestTransfers::oneAtATimeOnTrouble_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("the server answers busy") << true;
    QTest::newRow("a connection fails") << false;
}

// A busy server, or one that fails a request, gets one request at a time; each success asks for
// one more.
void TestTransfers::oneAtATimeOnTrouble()
{
    QFETCH(bool, busy);
    QList<std::shared_ptr<TNetworkRequest>> thumbs;
    for (int id = FirstBook; id < FirstBook + Books; ++id)
        thumbs << bookRequest(TRequestType::BookThumbnail, id, 2);
    TNetworkManager::Config c = mF.config(150);
    ManagerHarness h(c);
    QCOMPARE(slotsOf(h), 4);

    if (busy) {
        mF.server->setBusyAnswer("BUSY");
        QTRY_VERIFY_WITH_TIMEOUT(h.recorder->count("status Busy") > 0, 5000);
    } else {
        const auto failing = bookRequest(TRequestType::BookDescription, FirstBook, 2);
        mF.server->setFailure(requestPath(failing->type, failing->parameters.bookId),
                              BookServer::DropMidBody);
        h.append(failing);
        QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 5000);
        QCOMPARE(failing->status, TRequestStatus::ConnectionFailed);
        h.recorder->responses.clear();
        h.recorder->started.clear();
    }
    QCOMPARE(slotsOf(h), 1);

    for (const auto &request : thumbs)
        hold(request);
    h.run([&thumbs](TNetworkManager *m) {
        for (const auto &request : thumbs)
            m->appendRequest(request);
    });
    if (busy) {
        QTest::qWait(400); // nothing starts while the server is busy
        QCOMPARE(h.recorder->started.size(), 0);
        mF.server->setBusyAnswer("NOTBUSY");
    }
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 1, 5000);
    QTest::qWait(400);
    QCOMPARE(mF.server->stalledConnections(), 1); // one at a time
    QCOMPARE(h.recorder->started.size(), 1);

    // Each success opens one slot more, up to four.
    release(thumbs.at(0));
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 2, 5000);
    release(thumbs.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 3, 5000);
    release(thumbs.at(2));
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 4, 5000);
    QTest::qWait(300);
    QCOMPARE(mF.server->stalledConnections(), 4);
    for (const auto &request : thumbs)
        release(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), thumbs.size(), 10000);
    QCOMPARE(described(h.recorder->started), described(thumbs));
    QCOMPARE(slotsOf(h), 4);
}

// Two containers break off side by side with room for one part only: the kept parts never
// pass their bound together, and the one that was kept is resumed.
void TestTransfers::keptPartsBoundedTogether()
{
    const auto c1 = bookRequest(TRequestType::BookContainer, FirstBook, 1);
    const auto c2 = bookRequest(TRequestType::BookContainer, FirstBook + 1, 1);
    for (const auto &request : {c1, c2})
        mF.server->setFailure(requestPath(request->type, request->parameters.bookId), BookServer::DropMidBody,
                              1024 * 1024);
    TNetworkManager::Config c = mF.config();
    c.partialMaxBytes = 3 * 1024 * 1024; // one 2 MiB container fits, two do not
    ManagerHarness h(c);
    h.run([&](TNetworkManager *m) {
        m->suspend();
        m->appendRequest(c1);
        m->appendRequest(c2);
        m->restart();
    });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    QCOMPARE(h.recorder->started.size(), 2);
    QCOMPARE(c1->status, TRequestStatus::ConnectionFailed);
    QCOMPARE(c2->status, TRequestStatus::ConnectionFailed);
    QVERIFY(mF.keptBytes() <= c.partialMaxBytes);
    QCOMPARE(mF.keptBytes(), qint64(1024 * 1024));

    mF.server->clearFailures();
    const auto again1 = bookRequest(TRequestType::BookContainer, FirstBook, 1);
    const auto again2 = bookRequest(TRequestType::BookContainer, FirstBook + 1, 1);
    h.append(again1);
    h.append(again2);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 4, 10000);
    for (const auto &request : {again1, again2}) {
        QCOMPARE(request->status, TRequestStatus::Success);
        QVERIFY(ServerFixture::readAll(request->file->fileName()) ==
                mContainers.value(request->parameters.bookId));
    }
    QCOMPARE(mF.keptBytes(), qint64(0));
}

// Deleting a book cancels its own transfers only; suspending cancels the rest, and every
// cancelled one is handed on before the manager says it stopped.
void TestTransfers::deleteAndSuspendWithSeveral()
{
    const auto c1 = bookRequest(TRequestType::BookContainer, FirstBook, 1);
    const auto d1 = bookRequest(TRequestType::BookDescription, FirstBook, 1);
    const auto t2 = bookRequest(TRequestType::BookThumbnail, FirstBook + 1, 1);
    const auto t3 = bookRequest(TRequestType::BookThumbnail, FirstBook + 2, 1);
    mF.server->setFailure(requestPath(c1->type, FirstBook), BookServer::StallMidBody, 1024 * 1024);
    for (const auto &request : {d1, t2, t3})
        hold(request);
    TNetworkManager::Config c = mF.config();
    c.stallTimeoutMs = 30000;
    ManagerHarness h(c);
    h.run([&](TNetworkManager *m) {
        for (const auto &request : {c1, d1, t2, t3})
            m->appendRequest(request);
    });
    QTRY_COMPARE_WITH_TIMEOUT(mF.server->stalledConnections(), 4, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(mF.keptBytes(), qint64(1024 * 1024), 5000);

    h.run([](TNetworkManager *m) { m->dropBook(FirstBook); });
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 5000);
    QCOMPARE(c1->status, TRequestStatus::Cancelled);
    QCOMPARE(d1->status, TRequestStatus::Cancelled);
    QCOMPARE(mF.keptBytes(), qint64(0)); // nobody will ask for the rest
    QCOMPARE(t2->status, TRequestStatus::Pending);

    h.run([](TNetworkManager *m) { m->suspend(); });
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->events.contains("stopped"), 5000);
    QCOMPARE(h.recorder->responses.size(), 4);
    QCOMPARE(t2->status, TRequestStatus::Cancelled);
    QCOMPARE(t3->status, TRequestStatus::Cancelled);
    QVERIFY(h.recorder->events.indexOf("response BookThumbnail 503 Cancelled") <
            h.recorder->events.indexOf("stopped"));
}

void TestTransfers::meteredAsksOnce_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("not now") << false;
    QTest::newRow("download") << true;
}

// On a metered connection the first large files go up to the budget; before more would, the
// question comes once, naming what waits, and small files keep coming whatever the answer.
void TestTransfers::meteredAsksOnce()
{
    QFETCH(bool, download);
    TManualMeteredSource source;
    source.setConnection(true);
    TNetworkManager::Config c = mF.config();
    c.meteredSource = &source;
    c.meteredBudgetBytes = 3 * 1024 * 1024; // one container fits, two do not
    ManagerHarness h(c);
    QList<QPair<int, qlonglong>> questions;
    QObject::connect(
        h.manager, &TNetworkManager::meteredQuestion, h.recorder,
        [&questions](int books, qlonglong bytes) {
            questions.append({books, bytes});
        },
        Qt::QueuedConnection);

    QList<std::shared_ptr<TNetworkRequest>> containers, thumbs;
    for (int id = FirstBook; id < FirstBook + 3; ++id) {
        containers << bookRequest(TRequestType::BookContainer, id, 1);
        thumbs << bookRequest(TRequestType::BookThumbnail, id, 1);
    }
    h.run([&](TNetworkManager *m) {
        for (int i = 0; i < 3; ++i) {
            m->appendRequest(containers.at(i));
            m->appendRequest(thumbs.at(i));
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 5000);
    // The first container went within the budget; the other two are named in the question.
    const qlonglong waiting =
        mContainers.value(FirstBook + 1).size() + mContainers.value(FirstBook + 2).size();
    QCOMPARE(questions.first(), qMakePair(2, waiting));
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 4, 5000);
    for (const auto &request : {containers.at(0), thumbs.at(0), thumbs.at(1), thumbs.at(2)})
        QCOMPARE(statusName(request->status), QStringLiteral("Success"));

    h.run([download](TNetworkManager *m) { m->answerMetered(download); });
    const auto late = bookRequest(TRequestType::BookThumbnail, BookB, 1);
    h.append(late);
    if (download) {
        QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 7, 10000);
    } else {
        // Nothing large, the small files still.
        QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 5, 5000);
        QTest::qWait(500);
        QCOMPARE(h.recorder->responses.size(), 5);
        QCOMPARE(h.queued(), 2);
        QVERIFY(!described(h.recorder->started).contains(describe(containers.at(1))));
        // Another connection: the answer was about the old one, and this one is not metered.
        source.setConnection(false);
        QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 7, 10000);
    }
    QCOMPARE(late->status, TRequestStatus::Success);
    for (const auto &request : containers)
        QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(questions.size(), 1);
}

QTEST_GUILESS_MAIN(TestTransfers)
#include "tst_transfers.moc"
