// The MD5 taken beside the receiving: blocks of any size handed over faster than they are
// hashed come out as the MD5 of the bytes in their order, whether the digest is waited for or
// taken at once; a new digest leaves the old blocks behind.
#include "network/thashpipe.h"
#include "networkfixture.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

class TestHashPipe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mPool.setMaxThreadCount(1); }
    void digestOfTheBytesInOrder_data();
    void digestOfTheBytesInOrder();
    void resetLeavesOldBlocks();
    void drainedWhenCaughtUp();

private:
    QThreadPool mPool;
};

void TestHashPipe::digestOfTheBytesInOrder_data()
{
    QTest::addColumn<bool>("waited");
    QTest::newRow("waited for on the receiver's thread") << true;
    QTest::newRow("taken at once") << false;
}

void TestHashPipe::digestOfTheBytesInOrder()
{
    QFETCH(bool, waited);
    const QByteArray bytes = NetworkTest::pattern(24 * 1024 * 1024 + 12345, 7);
    THashPipe pipe(&mPool);
    pipe.addNow(QByteArrayView(bytes).first(1000)); // held bytes of a kept part
    // The pool's one thread is kept busy until everything is handed over: the blocks queue up.
    QSemaphore busy;
    mPool.start([&busy] { busy.acquire(); });
    bool released = false;
    auto release = qScopeGuard([&busy, &released] {
        if (!released)
            busy.release();
        released = true;
    });
    // Blocks of every size, smaller and larger than a hashing block, as a reply hands them over.
    qsizetype at = 1000;
    for (int i = 0; at < bytes.size(); ++i) {
        const qsizetype n = qMin<qsizetype>(bytes.size() - at, (i % 5 + 1) * 300 * 1024 + i);
        pipe.add(bytes.mid(at, n));
        at += n;
    }
    // Everything waits, in order (but the last bytes short of a whole batch).
    QVERIFY(pipe.pending() > bytes.size() - 1000 - THashPipe::BlockBytes);
    busy.release();
    released = true;
    const QByteArray expected = QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
    if (waited) {
        QByteArray digest;
        QObject receiver;
        pipe.finish(&receiver, [&digest](const QByteArray &result) { digest = result; });
        QTRY_VERIFY_WITH_TIMEOUT(!digest.isEmpty(), 10000);
        QCOMPARE(digest.toHex(), expected.toHex());
    } else {
        QCOMPARE(pipe.resultNow().toHex(), expected.toHex());
    }
}

void TestHashPipe::resetLeavesOldBlocks()
{
    THashPipe pipe(&mPool);
    for (int i = 0; i < 8; ++i)
        pipe.add(NetworkTest::pattern(1024 * 1024, i));
    pipe.reset();
    const QByteArray fresh = NetworkTest::pattern(3 * 1024 * 1024, 99);
    pipe.add(fresh);
    QCOMPARE(pipe.resultNow().toHex(), QCryptographicHash::hash(fresh, QCryptographicHash::Md5).toHex());
}

void TestHashPipe::drainedWhenCaughtUp()
{
    THashPipe pipe(&mPool);
    const QByteArray block = NetworkTest::pattern(THashPipe::BlockBytes, 3);
    while (pipe.pending() <= THashPipe::MaxPendingBytes)
        pipe.add(block);
    bool drained = false;
    QObject receiver;
    pipe.notifyWhenDrained(&receiver, [&drained] { drained = true; });
    QTRY_VERIFY_WITH_TIMEOUT(drained, 10000);
    QVERIFY(pipe.pending() <= THashPipe::MaxPendingBytes / 2);
}

QTEST_GUILESS_MAIN(TestHashPipe)
#include "tst_hashpipe.moc"
