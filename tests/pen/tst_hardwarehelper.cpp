// MivoHWA: its report lines, the helper on a simulated pen (answers, no pen, a pen that
// hangs), the shipped helper on this computer without a pen, and the desktop program reading
// it: TCore in this process, and the real mivo binary, whose requests to the book server
// carry the pen's serial number.
#include "testground.h"
#include "bookserver.h"
#include "fakehardwarehelper.h"
#include "hardwareinfo.h"
#include "logview.h"
#include "ground/tnetworkrequest.h"
#include "penvolume.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// One serial number in three forms: the six bytes the simulated pen answers, the text the report
// shows, and the number requests carry, first byte most significant.
const QByteArray kSerialHex = "0a1b2c3d4e5f";
const QString kSerialText = QStringLiteral("0A:1B:2C:3D:4E:5F");
const qint64 kSerialValue = 0x0a1b2c3d4e5f;

// Folder of the simulated helper, given to the test through its environment.
QString simulatedHelperDir()
{
    return qEnvironmentVariable("MIVO_SIMULATED_HWA_DIR");
}

// A run that timed out keeps exitCode -1, empty output and elapsedMs 0.
struct Run {
    QByteArray out;
    int exitCode = -1;
    qint64 elapsedMs = 0;
};

Run runHelper(const QString &program, const QHash<QString, QString> &env)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Given values override the system environment. An empty value is still set, and the simulated
    // helper takes an empty pen setting as a plain pen.
    for (auto it = env.begin(); it != env.end(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, QStringList());
    Run run;
    // The 15-second wait outlasts the stalled pen's 10-second hang, so a helper that fails to give
    // up is killed instead of blocking the run. The default Run it returns fails the exit code
    // check.
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.elapsedMs = timer.elapsed();
    run.out = process.readAllStandardOutput();
    // A crash counts as exit code -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

} // namespace

class TestHardwareHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(mHome.isValid());
        // Every test runs with its folders under mHome, and the simulated helper must already be
        // built.
        QVERIFY(TestSupport::isolateFolders(mHome.path()));
        QVERIFY(QFile::exists(simulatedHelperDir() + "/MivoHWA"));
    }

    void texts_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("hasSerial");
        QTest::addColumn<QByteArray>("report");

        QTest::newRow("both") << 106 << true << TestSupport::hardwareReport("1.0.6", kSerialText);
        QTest::newRow("version unread") << 0 << true << TestSupport::hardwareReport({}, kSerialText);
        QTest::newRow("serial unread") << 2103 << false << TestSupport::hardwareReport("2.1.0.3", {});
    }

    void texts()
    {
        QFETCH(int, version);
        QFETCH(bool, hasSerial);
        QFETCH(QByteArray, report);
        PenHardwareInfo info;
        info.present = true;
        info.version = version;
        info.hasSerial = hasSerial;
        const QByteArray serial = QByteArray::fromHex(kSerialHex);
        std::memcpy(info.serial, serial.constData(), kSerialNumberLength);
        QCOMPARE(QByteArray::fromStdString(hardwareInfoReport(info)), report);
        // A pen that is not present gives an empty report, whatever else is filled in.
        info.present = false;
        QCOMPARE(hardwareInfoReport(info), std::string());
    }

    void simulatedHelper_data()
    {
        // An empty pen setting means a plain pen. Exit codes: 0 with both answers, 1 without a
        // pen, 2 when one command fails but the other line is still printed, 3 with no output when
        // the pen hangs.
        QTest::addColumn<QString>("pen");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<int>("exitCode");

        const QByteArray both = TestSupport::hardwareReport("1.0.6", kSerialText);
        QTest::newRow("pen answers") << ""
                                     << "1.0.6" << QString(kSerialHex) << both << 0;
        QTest::newRow("no pen") << "absent"
                                << "1.0.6" << QString(kSerialHex) << QByteArray() << 1;
        QTest::newRow("version refused")
            << ""
            << "fail" << QString(kSerialHex) << TestSupport::hardwareReport({}, kSerialText) << 2;
        QTest::newRow("serial refused") << ""
                                        << "3.2.1"
                                        << "fail" << TestSupport::hardwareReport("3.2.1", {}) << 2;
        QTest::newRow("pen hangs: gives up in time") << "stalled"
                                                     << "1.0.6" << QString(kSerialHex) << QByteArray() << 3;
    }

    void simulatedHelper()
    {
        QFETCH(QString, pen);
        QFETCH(QString, version);
        QFETCH(QString, serial);
        QFETCH(QByteArray, out);
        QFETCH(int, exitCode);
        const Run run = runHelper(
            simulatedHelperDir() + "/MivoHWA",
            {{"MIVO_SIMULATED_PEN", pen}, {"MIVO_SIMULATED_FW", version}, {"MIVO_SIMULATED_SN", serial}});
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, exitCode);
        // The program stops waiting after 3 seconds.
        QVERIFY2(run.elapsedMs < 3000, QByteArray::number(run.elapsedMs));
    }

    void shippedHelperWithoutPen()
    {
        // This computer has no pen: the helper on the real backend prints nothing, at once.
        const Run run = runHelper(qEnvironmentVariable("MIVO_BIN_DIR") + "/MivoHWA", {});
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.elapsedMs < 3000, QByteArray::number(run.elapsedMs));
    }

    void coreReadsTheHelper()
    {
        // Set in this process so the helper that TCore starts inherits them.
        qputenv("MIVO_SIMULATED_FW", "2.0.7");
        qputenv("MIVO_SIMULATED_SN", kSerialHex);
        // TCore is shown no volumes.
        TestSupport::setVolumes([] { return QList<TVolume>(); });
        TGround &ground = TestSupport::ground();
        ground.settings().open(mHome.filePath("settings.ini"));
        // TCore looks for MivoHWA in the app folder, here the simulated helper's folder.
        ground.folders().setAppDirPath(simulatedHelperDir());

        QCOMPARE(ground.hardware().firmwareVersion(), QString("2.0.7"));
        QCOMPARE(ground.hardware().serialNumber(), kSerialText);
        QCOMPARE(ground.hardware().serialNumberValue(), kSerialValue);
        // Read once and kept: the helper is not asked again.
        qputenv("MIVO_SIMULATED_SN", "ffffffffffff");
        QCOMPARE(ground.hardware().serialNumber(), kSerialText);
        // The kept serial number goes into the book request as its decimal value.
        const TNetworkRequest request(TRequestType::BookDescription, TRequestParameters::book(1001, "de"), 2,
                                      ground.hardware().serialNumberValue());
        QCOMPARE(request.url,
                 "/book-files/get-description/id/1001/area/de/sn/" + QString::number(kSerialValue) + "/");
        qunsetenv("MIVO_SIMULATED_FW");
        qunsetenv("MIVO_SIMULATED_SN");
    }

    void programSendsTheSerialNumber()
    {
        TestSupport::PenVolume pen;
        // Mounting the tmpfs pen needs root; without it the test is skipped.
        if (!pen.mount(16 << 20))
            QSKIP("needs root to mount a tmpfs pen");
        // The program looks for the helper beside its own executable: a copy of mivo in a
        // folder of its own, with the simulated helper next to it.
        QTemporaryDir folder;
        const QString program = folder.filePath("program/mivo");
        QVERIFY(QDir().mkpath(folder.filePath("program")));
        QVERIFY(QFile::copy(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo", program));
        // A link, not a copy; the program finds the helper by its name beside itself.
        QVERIFY(QFile::link(simulatedHelperDir() + "/MivoHWA", folder.filePath("program/MivoHWA")));
        BookServer server(folder.filePath("catalogue"));
        QVERIFY(server.listen());

        QProcess mivo;
        QVERIFY(TestSupport::prepareMivoRun(mivo, folder.path(), server.authority()));
        mivo.setProgram(program);
        QProcessEnvironment env = mivo.processEnvironment();
        env.insert("MIVO_SIMULATED_FW", "1.0.6");
        env.insert("MIVO_SIMULATED_SN", kSerialHex);
        mivo.setProcessEnvironment(env);
        mivo.start();
        QVERIFY(mivo.waitForStarted(5000));

        const QString sn = "/sn/" + QString::number(kSerialValue);
        // Waits up to 20 seconds for any request carrying the serial number. After that, every
        // request with an sn part must carry this one.
        QTRY_VERIFY_WITH_TIMEOUT(server.requestedPaths().join('\n').contains(sn), 20000);
        for (const QString &path : server.requestedPaths()) {
            if (path.contains("/sn/"))
                QVERIFY2(path.contains(sn), qPrintable(path));
        }
        // The run's log must show that the helper's answer was read.
        QVERIFY(TestSupport::LogView::ofRun(folder.path()).contains("Core: MivoHWA returned hw info"));
        mivo.kill();
        mivo.waitForFinished(5000);
    }

private:
    // Home of the isolated folders and the settings file, removed with the test object.
    QTemporaryDir mHome;
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestHardwareHelper, QCoreApplication)
#include "tst_hardwarehelper.moc"
