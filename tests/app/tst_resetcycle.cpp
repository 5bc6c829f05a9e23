// The workers' reset cycle: which answers end it, and which starts and answers change nothing.
#include "app/tresetcycle.h"

#include <QtTest>

// Drives one TResetCycle through scripted begin() and complete() calls and checks each return
// value and running() after every step.
class TestResetCycle : public QObject
{
    Q_OBJECT
private slots:
    void cycle_data();
    void cycle();
};

void TestResetCycle::cycle_data()
{
    // Steps: "begin", or a worker's answer ("library", "network", "files"). Outcomes, one per
    // step: what begin() or complete() returned ("1"/"0"), then whether a cycle runs after it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("outcomes");
    QTest::newRow("the last of three answers ends the cycle")
        << QStringList{"begin", "library", "network", "files"}
        << QStringList{"1 running", "0 running", "0 running", "1 idle"};
    QTest::newRow("answers in any order")
        << QStringList{"begin", "files", "library", "network"}
        << QStringList{"1 running", "0 running", "0 running", "1 idle"};
    QTest::newRow("a second start while one runs is refused")
        << QStringList{"begin", "library", "begin", "network", "files"}
        << QStringList{"1 running", "0 running", "0 running", "0 running", "1 idle"};
    // After the second "library" and "network" the files answer is still missing, so the cycle
    // stays running with every complete() answering 0.
    QTest::newRow("a worker answering twice does not stand in for another")
        << QStringList{"begin", "library", "library", "network"}
        << QStringList{"1 running", "0 running", "0 running", "0 running"};
    QTest::newRow("answers outside a cycle change nothing")
        << QStringList{"files", "library", "network", "begin"}
        << QStringList{"0 idle", "0 idle", "0 idle", "1 running"};
    // Once a cycle has ended, begin() is accepted again and the new cycle waits for all three
    // answers afresh.
    QTest::newRow("a cycle after the last one ended")
        << QStringList{"begin", "library", "network", "files", "begin", "files"}
        << QStringList{"1 running", "0 running", "0 running", "1 idle", "1 running", "0 running"};
}

void TestResetCycle::cycle()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outcomes);
    // A row with lists of different lengths fails here instead of indexing outcomes out of range.
    QCOMPARE(steps.size(), outcomes.size());
    // Every step in the rows other than "begin" is one of these three keys.
    const QHash<QString, TResetCycle::Worker> workers{{"library", TResetCycle::Worker::Library},
                                                      {"network", TResetCycle::Worker::Network},
                                                      {"files", TResetCycle::Worker::Files}};
    TResetCycle reset;
    // A freshly built cycle must start idle for the first outcomes to mean anything.
    QVERIFY(!reset.running());
    for (int i = 0; i < steps.size(); ++i) {
        // running() is read after the call, so each outcome records the state the step left
        // behind.
        const bool result = steps[i] == "begin" ? reset.begin() : reset.complete(workers.value(steps[i]));
        const QString seen =
            QStringLiteral("%1 %2").arg(result ? "1" : "0", reset.running() ? "running" : "idle");
        // The message names the step's index and name with the seen and expected outcome, so a
        // failing row points at its step.
        QVERIFY2(seen == outcomes[i], qPrintable(QStringLiteral("step %1 (%2): %3, expected %4")
                                                    .arg(i)
                                                    .arg(steps[i], seen, outcomes[i])));
    }
}

QTEST_GUILESS_MAIN(TestResetCycle)
#include "tst_resetcycle.moc"
