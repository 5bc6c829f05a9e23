// The server status inside the network manager: the probe's answers and time-out, one signal
// per probe, the log on a change only, reachability reports, and the URL scheme setting.
#include "testground.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "network/tserverprobe.h"
#include "networkfixture.h"

#include <QtTest>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

class TestServerStatus : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs once for the whole class, while init and cleanup wrap every test function
    // and every data row, so each row gets a freshly prepared server through the same fixture.
    void initTestCase() { mF.setUp(); }
    void init() { mF.prepareTest(); }
    void cleanup() { mF.finishTest(); }

    void probeAnswer_data();
    void probeAnswer();
    void longProbeAnswer();
    void probeTimeout();
    void signalEveryProbeLogOnChange();
    void reachabilityReports();
    void reachabilityBackendOptional();
    void urlScheme_data();
    void urlScheme();

private:
    // Rebuilds the probe URL exactly as the manager's log lines quote it, so the expected texts in
    // probeAnswer_data can have %1 replaced by it.
    QString probeUrl() const
    {
        return "http://" + mF.server->authority() + CatalogueLayout::busyProbeRequestPath();
    }
    // Counts what the test server itself received on the probe path, independent of what the
    // manager reports; signalEveryProbeLogOnChange compares the two counts.
    int probeCount() const { return mF.server->requestCount(CatalogueLayout::busyProbeRequestPath()); }

    ServerFixture mF;
};

void TestServerStatus::probeAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("serverError");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logText"); // %1 the probe URL; empty: no line but the change
    QTest::newRow("NOTBUSY") << QByteArray("NOTBUSY") << false << "Online"
                             << "";
    QTest::newRow("BUSY") << QByteArray("BUSY") << false << "Busy"
                          << "Server busy %1\r\n";
    // The answer is matched case-sensitively: "busy" is not BUSY, so it counts as unknown, and the
    // status stays Online.
    QTest::newRow("busy in lower case") << QByteArray("busy") << false << "Online"
                                        << "Unknown server response from %1:busy\r\n";
    // A trailing newline is not trimmed, so the logged answer keeps its "\n" before the log line's
    // own "\r\n".
    QTest::newRow("NOTBUSY with a line break") << QByteArray("NOTBUSY\n") << false << "Online"
                                               << "Unknown server response from %1:NOTBUSY\n\r\n";
    QTest::newRow("empty answer") << QByteArray() << false << "Online"
                                  << "Unknown server response from %1:\r\n";
    // A 500 on the probe gives Offline. Its expected text has no %1 and does not start with
    // "Unknown server response", so the last branch of probeAnswer applies: it is logged on every
    // probe.
    QTest::newRow("500 on the probe") << QByteArray("NOTBUSY") << true << "Offline"
                                      << "Unknown QNetwork error: ";
}

void TestServerStatus::probeAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, serverError);
    QFETCH(QString, status);
    QFETCH(QString, logText);
    mF.server->setBusyAnswer(answer);
    if (serverError)
        mF.server->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::ServerError);
    LogView log = processLog();
    // A short probe period, so two statuses arrive well inside the 5 s wait below.
    ManagerHarness h(mF.config(150));
    // Two statuses mean the same answer came at least twice, which the once-only and every-time
    // log checks below depend on.
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.size() >= 2, 5000);
    QCOMPARE(serverStatusName(h.recorder->statuses.last()), status);
    QCOMPARE(serverStatusName(h.status()), status);

    // The status starts Online: only a different one is logged as new, and only once.
    QCOMPARE(log.count("Network: New server status: "), status == "Online" ? 0 : 1);
    if (status != "Online")
        QVERIFY(log.hasLine("Network: New server status: " + status));
    if (logText.isEmpty()) {
        QVERIFY2(!log.contains("Unknown server response") && !log.contains("Server busy"),
                 qPrintable(log.dump()));
    } else if (logText.startsWith("Unknown server response")) {
        // Told once, however often the same answer comes.
        QVERIFY2(log.count(QString(logText).replace("%1", probeUrl())) == 1, qPrintable(log.dump()));
    } else {
        // Busy and network errors are logged on each probe, so two probes give at least two lines.
        QVERIFY2(log.count(QString(logText).replace("%1", probeUrl())) >= 2, qPrintable(log.dump()));
    }
}

void TestServerStatus::longProbeAnswer()
{
    // A portal's page on the probe path: a few KB of it are read, 200 characters of it are
    // logged once; another unknown answer is logged again.
    QByteArray page = BookServer::portalPage();
    // Doubles the page until it holds at least 20000 bytes. For example, a 3000-byte page grows to
    // 6000, 12000 and then 24000.
    while (page.size() < 20000)
        page += page;
    mF.server->setBusyAnswer(page);
    LogView log = processLog();
    ManagerHarness h(mF.config(100));
    // At least four statuses, so the same long answer came back three more times, yet the log
    // check below still expects a single line.
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.size() >= 4, 5000);
    QCOMPARE(serverStatusName(h.recorder->statuses.last()), QStringLiteral("Online"));
    const QString prefix = "Network: Unknown server response from " + probeUrl() + ":";
    QCOMPARE(log.count(prefix), 1);
    const QString text = log.text();
    const qsizetype at = text.indexOf(prefix) + prefix.size();
    // LogChars characters after the prefix plus two for the "\r\n": the check fails if more or
    // fewer than LogChars characters of the page were logged.
    QCOMPARE(text.mid(at, TServerProbe::LogChars + 2),
             QString::fromUtf8(page.left(TServerProbe::LogChars)) + "\r\n");

    // A different unknown answer is logged again. Three further probes of it still leave only two
    // lines in total, so logging repeats on a change of answer, not once per probe.
    mF.server->setBusyAnswer("MAINTENANCE");
    QTRY_VERIFY_WITH_TIMEOUT(log.count(prefix + "MAINTENANCE\r\n") == 1, 5000);
    const int probes = h.recorder->statuses.size();
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.size() >= probes + 3, 5000);
    QCOMPARE(log.count(prefix), 2);
}

void TestServerStatus::probeTimeout()
{
    mF.server->setFailure(CatalogueLayout::busyProbeRequestPath(), BookServer::Stall);
    TNetworkManager::Config c = mF.config(300);
    c.probeTimeoutMs = TNetworkManager::Config().probeTimeoutMs; // the real 2 s
    // Pins the default so that the 1950–3000 ms window checked below stays tied to it.
    QCOMPARE(c.probeTimeoutMs, 2000);
    LogView log = processLog();
    ManagerHarness h(c);
    QList<qint64> probeTimes;
    // Stamps each probe request as the server receives it, on the recorder's own clock, so it can
    // be subtracted from statusTimes.
    connect(mF.server.get(), &BookServer::requestReceived, h.recorder,
            [&](const QString &, const QString &path) {
                if (path == CatalogueLayout::busyProbeRequestPath())
                    probeTimes.append(h.recorder->clock.elapsed());
            });
    QTRY_VERIFY_WITH_TIMEOUT(!h.recorder->statuses.isEmpty(), 5000);
    QCOMPARE(h.recorder->statuses.first(), TServerStatus::Offline);
    QCOMPARE(probeTimes.size(), 1); // later starts were dropped while the probe ran
    // For example, a probe received at 120 ms and Offline recorded at 2135 ms give 2015, which is
    // inside the window.
    const qint64 waited = h.recorder->statusTimes.first() - probeTimes.first();
    QVERIFY2(waited >= 1950 && waited <= 3000, qPrintable(QString::number(waited)));
    QVERIFY(log.hasLine("Network: Server request timed out."));
    QVERIFY(log.hasLine("Network: New server status: Offline"));
}

void TestServerStatus::signalEveryProbeLogOnChange()
{
    LogView log = processLog();
    ManagerHarness h(mF.config(200));
    // At a 200 ms period, 2100 ms allows about ten probes; the bounds 6..11 tolerate slow timers.
    QTest::qWait(2100);
    const int emitted = h.recorder->statuses.size();
    QVERIFY2(emitted >= 6 && emitted <= 11, qPrintable(QString::number(emitted)));
    // One probe may already be received by the server but not yet answered, hence a difference of
    // one is allowed.
    QVERIFY(qAbs(emitted - probeCount()) <= 1);
    QCOMPARE(h.recorder->statuses.count(TServerStatus::Online), emitted);
    // The status never changed from its starting Online, so nothing is logged.
    QCOMPARE(log.count("New server status: "), 0);

    mF.server->setBusyAnswer("BUSY");
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.last() == TServerStatus::Busy, 3000);
    const int busyFrom = h.recorder->statuses.size();
    // Three more Busy statuses must arrive before the count, so any repeated "new status" line
    // would show up.
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.size() >= busyFrom + 3, 3000);
    QCOMPARE(log.count("Network: New server status: Busy"), 1);

    mF.server->setBusyAnswer("NOTBUSY");
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.last() == TServerStatus::Online, 3000);
    const int onlineFrom = h.recorder->statuses.size();
    QTRY_VERIFY_WITH_TIMEOUT(h.recorder->statuses.size() >= onlineFrom + 3, 3000);
    QCOMPARE(log.count("Network: New server status: Online"), 1);
    // Over the whole test only the two real changes were logged.
    QCOMPARE(log.count("New server status: "), 2);
}

void TestServerStatus::reachabilityReports()
{
    // A 60 s period keeps periodic probes out of this test; any probe seen must come from a
    // reachability report.
    ManagerHarness h(mF.config(60000));
    LogView log = processLog();
    // Calls the slot through the meta-object on the event loop, as a backend report would;
    // invokeMethod returns false if no such slot exists, hence the QVERIFY.
    QVERIFY(QMetaObject::invokeMethod(
        h.manager, "updateReachability", Qt::QueuedConnection,
        Q_ARG(QNetworkInformation::Reachability, QNetworkInformation::Reachability::Disconnected)));
    QTRY_COMPARE_WITH_TIMEOUT(h.status(), TServerStatus::Offline, 2000);
    // Downloads stop at once; the window learns of it only from the next probe.
    const auto request = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(request);
    QTest::qWait(500);
    QCOMPARE(h.recorder->started.size(), 0);
    QCOMPARE(h.recorder->statuses.size(), 0);
    QCOMPARE(log.count("New server status: "), 0);
    // Being offline also stops probing, not just downloads.
    QCOMPARE(probeCount(), 0);

    // Back online: a probe at once, long before the next periodic one.
    QVERIFY(QMetaObject::invokeMethod(
        h.manager, "updateReachability", Qt::QueuedConnection,
        Q_ARG(QNetworkInformation::Reachability, QNetworkInformation::Reachability::Online)));
    // The Online report alone triggers one probe, and its answer is the only status emitted.
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->statuses.size(), 1, 2000);
    QCOMPARE(h.recorder->statuses.first(), TServerStatus::Online);
    QCOMPARE(probeCount(), 1);
    QVERIFY(log.hasLine("Network: New server status: Online"));
    // The request appended while offline was kept and now runs to success.
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 5000);
    QCOMPARE(request->status, TRequestStatus::Success);
}

void TestServerStatus::reachabilityBackendOptional()
{
    // With or without a reachability backend on this system the manager works.
    TNetworkManager::Config c = mF.config(60000);
    // Reports are turned on here, so whatever QNetworkInformation backend loads, or none, the
    // download must still succeed.
    c.reachabilityReports = true;
    ManagerHarness h(c);
    const auto request = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    h.append(request);
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 1, 5000);
    QCOMPARE(request->status, TRequestStatus::Success);
}

void TestServerStatus::urlScheme_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("refused");
    QTest::newRow("http") << "http"
                          << "http" << false;
    // The setting is lowercased before use, and the lowered form is accepted without a warning.
    QTest::newRow("upper case") << "HTTP"
                                << "http" << false;
    // Schemes other than http and https fall back to http with a warning; the warning quotes the
    // lowercased setting.
    QTest::newRow("ftp replaced") << "ftp"
                                  << "http" << true;
    QTest::newRow("file replaced") << "file"
                                   << "http" << true;
    QTest::newRow("empty uses the built-in scheme quietly") << ""
                                                            << "http" << false;
    QTest::newRow("https kept") << "https"
                                << "https" << false;
}

void TestServerStatus::urlScheme()
{
    QFETCH(QString, setting);
    QFETCH(QString, scheme);
    QFETCH(bool, refused);
    // Written before the harness is built, so the manager created below finds this row's value.
    TestSupport::ground().settings().setValue(TSettingKey::URLScheme, setting);
    LogView log = processLog();
    ManagerHarness h(mF.config(60000));
    const auto first = bookRequest(TRequestType::BookThumbnail, BookA, 2);
    const auto second = bookRequest(TRequestType::BookThumbnail, BookB, 2);
    h.append(first);
    h.append(second);
    // Both downloads must end, including the failed https ones, before the log and statuses are
    // checked.
    QTRY_COMPARE_WITH_TIMEOUT(h.recorder->responses.size(), 2, 10000);
    const QString url =
        scheme + "://" + mF.server->authority() + requestPath(TRequestType::BookThumbnail, BookA);
    QVERIFY2(log.hasLine("Network: Downloading BookThumbnail from " + url), qPrintable(log.dump()));
    // The plain-HTTP test server cannot speak TLS: an https download fails, every other one succeeds.
    QCOMPARE(first->status, scheme == "https" ? TRequestStatus::ConnectionFailed : TRequestStatus::Success);
    // Exactly one warning although two downloads ran, so a refused scheme is reported once per
    // manager, not once per request.
    QCOMPARE(
        log.count("Network: Unsupported URL scheme \"" + setting.toLower() + "\" in settings, using http"),
        refused ? 1 : 0);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestServerStatus)
#include "tst_serverstatus.moc"
