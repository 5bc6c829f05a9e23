// Large downloads on a metered connection: what goes within the budget, the question before
// more would, what each answer lets go or holds, and a new connection undoing the answer. The
// sizes come from the book server on loopback, asked with HEAD requests.
#include "network/tmeteredgate.h"

#include "loopbackbooks.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

using namespace LoopbackTest;

namespace
{

constexpr qint64 Size = 30000; // each waiting container's
const QList<int> Books{11, 12, 13};

enum class Reply { None, NotNow, Download };
enum class Line { Same, Metered, NotMetered };

} // namespace

Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Line)

class TestMeteredGate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mBooks.setUp(); }
    void init();
    void cleanup();

    void decides_data();
    void decides();

private:
    // Starts every queued request the gate lets go, as the network manager does whenever it
    // looks at its queue.
    void admit();

    LoopbackBooks mBooks;
    std::unique_ptr<QNetworkAccessManager> mAccess;
    std::unique_ptr<TMeteredGate> mGate;
    QList<std::shared_ptr<TNetworkRequest>> mQueue;
    QList<int> mStarted;
};

void TestMeteredGate::init()
{
    mBooks.prepareTest();
    mAccess = std::make_unique<QNetworkAccessManager>();
    mQueue.clear();
    mStarted.clear();
    for (int book : Books) {
        const auto request = bookRequest(TRequestType::BookContainer, book);
        QVERIFY(mBooks.put(*request, pattern(Size, quint32(book))));
        mQueue << request;
    }
}

void TestMeteredGate::cleanup()
{
    mGate.reset();
    mAccess.reset();
    mBooks.finishTest();
}

void TestMeteredGate::admit()
{
    const QList<std::shared_ptr<TNetworkRequest>> queued = mQueue;
    for (const auto &request : queued) {
        if (mGate->mayStart(*request)) {
            mGate->started(*request);
            mQueue.removeOne(request);
            mStarted << request->parameters.bookId;
        }
    }
}

void TestMeteredGate::decides_data()
{
    QTest::addColumn<bool>("metered");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<int>("first");              // containers started before any answer
    QTest::addColumn<QList<qint64>>("question"); // its books and bytes; empty: none asked
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("afterReply"); // started in all once it is given
    QTest::addColumn<Line>("line");      // the connection then changes to
    QTest::addColumn<int>("afterLine");
    QTest::addColumn<int>("questions"); // asked in all

    const QList<qint64> none;
    const QList<qint64> both{2, 2 * Size};
    QTest::newRow("not metered: all go")
        << false << qint64(0) << 3 << none << Reply::None << 3 << Line::Same << 3 << 0;
    QTest::newRow("within the budget: all go unasked")
        << true << 3 * Size << 3 << none << Reply::None << 3 << Line::Same << 3 << 0;
    QTest::newRow("budget reached exactly: still goes")
        << true << 2 * Size << 2 << QList<qint64>{1, Size} << Reply::None << 2 << Line::Same << 2 << 1;
    QTest::newRow("a byte past the budget: asked, naming what waits")
        << true << 2 * Size - 1 << 1 << both << Reply::None << 1 << Line::Same << 1 << 1;
    QTest::newRow("download: the rest go")
        << true << 2 * Size - 1 << 1 << both << Reply::Download << 3 << Line::Same << 3 << 1;
    QTest::newRow("not now: the rest held")
        << true << 2 * Size - 1 << 1 << both << Reply::NotNow << 1 << Line::Same << 1 << 1;
    QTest::newRow("not now, then a line not metered: the rest go")
        << true << 2 * Size - 1 << 1 << both << Reply::NotNow << 1 << Line::NotMetered << 3 << 1;
    QTest::newRow("not now, then another metered line: asked again")
        << true << 2 * Size - 1 << 1 << both << Reply::NotNow << 1 << Line::Metered << 1 << 2;
}

// Three containers of Size bytes wait; the gate is asked for each whenever something changed,
// as the manager asks it. Which of the equal files goes first depends on whose size came back first: only how
// many go is compared. Each size is asked of the server once, with HEAD, whatever is decided.
void TestMeteredGate::decides()
{
    QFETCH(bool, metered);
    QFETCH(qint64, budget);
    QFETCH(int, first);
    QFETCH(QList<qint64>, question);
    QFETCH(Reply, reply);
    QFETCH(int, afterReply);
    QFETCH(Line, line);
    QFETCH(int, afterLine);
    QFETCH(int, questions);

    QSignalSpy asked(mBooks.server(), &BookServer::requestReceived);
    mGate = std::make_unique<TMeteredGate>(
        metered, budget, [this] { return mQueue; },
        [this](const TNetworkRequest &request) { return mBooks.url(request); }, nullptr);
    mGate->setAccess(mAccess.get());
    connect(mGate.get(), &TMeteredGate::changed, this, &TestMeteredGate::admit);
    QSignalSpy questionSpy(mGate.get(), &TMeteredGate::question);

    admit();
    // Settled: everything went, or the question is out (it waits for every size).
    QTRY_VERIFY_WITH_TIMEOUT(mStarted.size() == Books.size() || !questionSpy.isEmpty(), 30000);
    QCOMPARE(mStarted.size(), first);
    if (question.isEmpty()) {
        QCOMPARE(questionSpy.count(), 0);
    } else {
        QCOMPARE(questionSpy.count(), 1);
        QCOMPARE(questionSpy.first(), (QVariantList{int(question.at(0)), question.at(1)}));
    }

    if (reply != Reply::None)
        mGate->answer(reply == Reply::Download);
    admit(); // the queue is looked at again: an answer holds until the line changes
    QCOMPARE(mStarted.size(), afterReply);

    if (line != Line::Same)
        mGate->connectionChanged(line == Line::Metered);
    admit();
    QCOMPARE(mStarted.size(), afterLine);
    QCOMPARE(questionSpy.count(), questions);

    for (const QList<QVariant> &request : std::as_const(asked))
        QCOMPARE(request.at(0).toString(), QStringLiteral("HEAD"));
    for (int book : Books)
        QCOMPARE(mBooks.server()->requestCount(bookRequest(TRequestType::BookContainer, book)->url),
                 metered ? 1 : 0);
}

QTEST_GUILESS_MAIN(TestMeteredGate)
#include "tst_meteredgate.moc"
