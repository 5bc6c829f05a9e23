// The time a sync still needs: a smoothed rate for the bytes, a fixed cost for every file, and
// the edge of nothing to do. Samples are "seconds:bytes:files" totals, as the window takes them
// once a second.
#include "view/tsyncestimate.h"

#include <QtTest>

class TestSyncEstimate : public QObject
{
    Q_OBJECT
private slots:
    void estimate_data();
    void estimate();
};

namespace
{
constexpr qint64 KB = 1000;
constexpr qint64 MB = 1000 * KB;

// "0:0:0 1:1000000:0" from rows of (seconds, bytes, files).
QString samples(const QList<std::tuple<double, qint64, int>> &rows)
{
    QStringList out;
    for (const auto &[s, b, f] : rows)
        out << QStringLiteral("%1:%2:%3").arg(s).arg(b).arg(f);
    return out.join(u' ');
}

// A steady stream of one big file: rate bytes a second for seconds seconds.
QList<std::tuple<double, qint64, int>> stream(qint64 rate, int seconds, double start = 0, qint64 from = 0,
                                              int files = 0)
{
    QList<std::tuple<double, qint64, int>> rows;
    for (int i = 0; i <= seconds; ++i)
        rows.append({start + i, from + rate * i, files});
    return rows;
}
} // namespace

void TestSyncEstimate::estimate_data()
{
    QTest::addColumn<QString>("samples");
    QTest::addColumn<qint64>("bytesLeft");
    QTest::addColumn<int>("filesLeft");
    QTest::addColumn<qint64>("secondsLeft"); // -1: not known yet
    QTest::addColumn<double>("rate");        // bytes a second; -1: not known yet
    QTest::addColumn<double>("perFile");     // seconds; -1: not known yet

    QTest::newRow("steady stream: bytes left at the rate")
        << samples(stream(MB, 5)) << 30 * MB << 0 << qint64(30) << double(MB) << -1.0;
    // One fast second after four steady ones moves the rate by the smoothing weight only.
    auto jump = stream(MB, 4);
    jump.append({5, 4 * MB + 4 * MB, 0});
    QTest::newRow("smoothing: a burst moves the rate a little")
        << samples(jump) << 19 * MB << 0 << qint64(10) << 1.9 * MB << -1.0;
    // A big file at 10 MB/s, then small files of 10 KB, five a second: each costs about 0.2 s
    // besides its bytes. 200 more of them take 40 s, not the 0.2 s their bytes alone would.
    auto small = stream(10 * MB, 3);
    small.append({3, 30 * MB, 1}); // the big file ends
    for (int i = 1; i <= 4; ++i)
        small.append({3.0 + i, 30 * MB + i * 5 * 10 * KB, 1 + i * 5});
    QTest::newRow("fixed cost: 200 small files are not 0.2 s")
        << samples(small) << 200 * 10 * KB << 200 << qint64(40) << 10.0 * MB << 0.199;
    QList<std::tuple<double, qint64, int>> onlySmall;
    for (int i = 0; i <= 4; ++i)
        onlySmall.append({double(i), i * 5 * 10 * KB, i * 5});
    QTest::newRow("small files only: their cost holds their bytes")
        << samples(onlySmall) << 100 * 10 * KB << 100 << qint64(20) << -1.0 << 0.2;
    // No byte for three seconds, then a megabyte: one interval of four seconds.
    auto stall = stream(MB, 2);
    stall.append({3, 2 * MB, 0});
    stall.append({4, 2 * MB, 0});
    stall.append({5, 2 * MB, 0});
    stall.append({6, 3 * MB, 0});
    QTest::newRow("stall: counted into the next progress")
        << samples(stall) << 4 * MB << 0 << qint64(5) << 0.775 * MB << -1.0;
    QTest::newRow("nothing learnt yet") << samples({{0, 0, 0}}) << 5 * MB << 3 << qint64(-1) << -1.0 << -1.0;
    QTest::newRow("nothing wanted") << samples({{0, 0, 0}, {1, 0, 0}}) << qint64(0) << 0 << qint64(0) << -1.0
                                    << -1.0;
    QTest::newRow("all done") << samples(stream(MB, 3)) << qint64(0) << 0 << qint64(0) << double(MB) << -1.0;
    // A pen away for minutes: the next progress starts a new interval instead of a slow one.
    auto away = stream(MB, 2);
    away.append({200, 3 * MB, 0});
    away.append({201, 4 * MB, 0});
    QTest::newRow("long pause starts afresh")
        << samples(away) << 10 * MB << 0 << qint64(10) << double(MB) << -1.0;
}

void TestSyncEstimate::estimate()
{
    QFETCH(QString, samples);
    QFETCH(qint64, bytesLeft);
    QFETCH(int, filesLeft);
    QFETCH(qint64, secondsLeft);
    QFETCH(double, rate);
    QFETCH(double, perFile);

    TSyncEstimate estimate;
    for (const QString &sample : samples.split(u' ')) {
        const QStringList v = sample.split(u':');
        estimate.sample(v.at(0).toDouble(), v.at(1).toLongLong(), v.at(2).toInt());
    }
    estimate.setRemaining(bytesLeft, filesLeft);
    if (rate < 0)
        QCOMPARE(estimate.bytesPerSecond(), -1.0);
    else
        QVERIFY2(qAbs(estimate.bytesPerSecond() - rate) < rate * 0.001,
                 qPrintable(QString::number(estimate.bytesPerSecond())));
    if (perFile < 0)
        QCOMPARE(estimate.secondsPerFile(), -1.0);
    else
        QVERIFY2(qAbs(estimate.secondsPerFile() - perFile) < 0.002,
                 qPrintable(QString::number(estimate.secondsPerFile())));
    QCOMPARE(estimate.secondsLeft(), secondsLeft);
}

QTEST_GUILESS_MAIN(TestSyncEstimate)
#include "tst_syncestimate.moc"
