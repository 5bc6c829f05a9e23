// The workers' three-level queue: the order items are served in, priorities outside the levels,
// and removing, finding, counting and clearing.
#include "ground/tpriorityqueue.h"

#include <QtTest>

namespace
{

// Appends "name:priority" items in their order.
TPriorityQueue<QString> queueOf(const QStringList &items)
{
    // "a:1" queues "a" at priority 1. An item with no colon, or with text after it, gets priority
    // 0 from toInt.
    TPriorityQueue<QString> queue;
    for (const QString &item : items)
        queue.append(item.section(QLatin1Char(':'), 0, 0), item.section(QLatin1Char(':'), 1).toInt());
    return queue;
}

QStringList drain(TPriorityQueue<QString> &queue)
{
    // Returns the items in the order takeNext serves them, leaving the queue empty.
    QStringList served;
    while (!queue.isEmpty())
        served << queue.takeNext();
    return served;
}

} // namespace

class TestPriorityQueue : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void emptyQueue();
    void removeIf();
};

void TestPriorityQueue::order_data()
{
    QTest::addColumn<QStringList>("appended");
    QTest::addColumn<QStringList>("served");

    // Valid levels are 0 to 2. A higher level is served first, and within a level items are served
    // in arrival order.
    QTest::newRow("one level, first come first served")
        << QStringList{"a:1", "b:1", "c:1"} << QStringList{"a", "b", "c"};
    QTest::newRow("a later higher level goes ahead")
        << QStringList{"a:1", "b:1", "c:2"} << QStringList{"c", "a", "b"};
    QTest::newRow("three levels interleaved")
        << QStringList{"a:0", "b:1", "c:2", "d:0", "e:2", "f:1"} << QStringList{"c", "e", "b", "f", "a", "d"};
    // d is served first at level 1. Then a (-1), b (0) and c (-100) all sit at level 0 and are
    // served in arrival order.
    QTest::newRow("below the levels is served at 0")
        << QStringList{"a:-1", "b:0", "c:-100", "d:1"} << QStringList{"d", "a", "b", "c"};
    QTest::newRow("above the levels is served at 2, in arrival order")
        << QStringList{"a:1", "b:2", "c:3", "d:99", "e:2"} << QStringList{"b", "c", "d", "e", "a"};
}

void TestPriorityQueue::order()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, served);
    TPriorityQueue<QString> queue = queueOf(appended);
    QCOMPARE(queue.size(), appended.size());
    QCOMPARE(drain(queue), served);
    QCOMPARE(queue.size(), 0);
}

void TestPriorityQueue::emptyQueue()
{
    // shared_ptr items let an empty queue's takeNext be checked as a null pointer.
    TPriorityQueue<std::shared_ptr<int>> queue;
    QVERIFY(queue.isEmpty());
    QVERIFY(!queue.takeNext()); // nothing queued: a null item, not a crash

    queue.append(std::make_shared<int>(7), 0);
    const std::shared_ptr<int> taken = queue.takeNext();
    QVERIFY(taken);
    QCOMPARE(*taken, 7);
    QVERIFY(!queue.takeNext());

    // Clearing empties every level.
    for (int priority = 0; priority < 3; ++priority)
        queue.append(std::make_shared<int>(priority), priority);
    QCOMPARE(queue.size(), 3);
    queue.clear();
    QVERIFY(queue.isEmpty());
    QVERIFY(!queue.takeNext());
}

void TestPriorityQueue::removeIf()
{
    // Levels here hold 0: x1, y3; 1: y2, x3; 2: y1, x2.
    TPriorityQueue<QString> queue = queueOf({"x1:0", "y1:2", "x2:2", "y2:1", "x3:1", "y3:0"});
    QVERIFY(queue.anyOf([](const QString &item) { return item == QLatin1String("x3"); }));

    QStringList asked;
    const qsizetype removed = queue.removeIf([&asked](const QString &item) {
        asked << item;
        return item.startsWith(QLatin1Char('x'));
    });
    QCOMPARE(removed, 3);
    // Each item is asked about once, lowest level first.
    QCOMPARE(asked, QStringList({"x1", "y3", "y2", "x3", "y1", "x2"}));
    QVERIFY(!queue.anyOf([](const QString &item) { return item.startsWith(QLatin1Char('x')); }));
    // What stays keeps its order.
    QCOMPARE(drain(queue), QStringList({"y1", "y2", "y3"}));

    // The queue was drained above, so there is nothing to remove and the count is 0.
    QCOMPARE(queue.removeIf([](const QString &) { return true; }), 0);
}

QTEST_APPLESS_MAIN(TestPriorityQueue)
#include "tst_priorityqueue.moc"
