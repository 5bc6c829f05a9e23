// Pen capacity on a real volume, MivoHWA with a fake program, and the hardware caches.
//
// TCore is a process singleton whose two caches are filled once per run, so every cache case
// runs in a fresh child process of this same executable (MIVO_HW_CHILD set), which prints
// what it saw; the parent checks the output and the child's log.
#include "ground/brenaini.h"
#include "testground.h"
#include "ground/tlogger.h"
#include "fakehardwarehelper.h"
#include "isolatedprocess.h"
#include "penvolume.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>
#include <thread>

using TestSupport::writeScript;

namespace
{

// The helper's file name in the app folder; tests write, replace or remove the script at this
// path.
const QString Program = QStringLiteral("MivoHWA");

// The child side: set up TCore from the environment, use the caches, print the results.
int runChild()
{
    // Each variable carries one caches_data row. MIVO_HW_SETTINGS is a settings file in the run
    // folder, and MIVO_HW_FW and MIVO_HW_SERIAL are stored before the first read, so they act as
    // values a pen already held.
    const QString appDir = qEnvironmentVariable("MIVO_HW_APPDIR");
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    TGround &ground = TestSupport::ground();
    ground.settings().open(qEnvironmentVariable("MIVO_HW_SETTINGS"));
    ground.folders().setAppDirPath(appDir);
    if (qEnvironmentVariableIsSet("MIVO_HW_FW"))
        ground.settings().setValue(TSettingKey::FW, qEnvironmentVariable("MIVO_HW_FW"));
    if (qEnvironmentVariableIsSet("MIVO_HW_SERIAL"))
        ground.settings().setValue(TSettingKey::Serial, qEnvironmentVariable("MIVO_HW_SERIAL"));
    QStringList out;
    // fw1 is the first firmware read and may start the helper; fw2 and sn2 repeat reads after the
    // script may have been swapped, so equal pairs show the value came from the cache.
    out << "fw1=" + ground.hardware().firmwareVersion();
    // A different program from now on: filled caches must not ask it again.
    if (qEnvironmentVariableIsSet("MIVO_HW_SECOND_SCRIPT"))
        writeScript(QDir(appDir).filePath(Program), qEnvironmentVariable("MIVO_HW_SECOND_SCRIPT"));
    out << "fw2=" + ground.hardware().firmwareVersion();
    // Each cache fills on its own first read. In the first row the serial is first asked for after
    // the swap, so it comes from the second script ("ff:ff:ff:ff:ff:ff"), and two helper starts
    // are counted.
    out << "sn=" + ground.hardware().serialNumber();
    // The serial's hex digits as one number: "0a:1b:2c:3d:4e:5f" gives 0x0a1b2c3d4e5f, and the
    // data rows expect 0 for a non-hex serial such as "zz:11:22".
    out << "snv=" + QString::number(ground.hardware().serialNumberValue());
    out << "sn2=" + ground.hardware().serialNumber();
    out << "fwstored=" + ground.settings().value(TSettingKey::FW);
    // One key=value pair per line; caches() splits each line at its first '='.
    std::fputs(qPrintable(out.join('\n') + '\n'), stdout);
    return 0;
}

// The child side of readRunningWhenAnotherPenComes: a serial-number read of pen A is still
// running (MivoHWA takes a second) when pen B, with its serial number in its settings, is
// adopted. The read must not fill the cache with pen A's number afterwards.
int runAdoptChild()
{
    // penRoot is static because the lambda given to setVolumes captures nothing. Assigning it
    // later makes the next detectPen see pen B instead of pen A.
    const QString work = qEnvironmentVariable("MIVO_HW_WORK");
    static QString penRoot = QDir(work).filePath("penA");
    TestSupport::setVolumes([] { return QList<TVolume>{{penRoot, QStringLiteral("MIVO"), true}}; });
    TGround &ground = TestSupport::ground();
    ground.folders().setAppDirPath(QDir(work).filePath("app"));
    // A nonzero exit makes the parent's exit-code check fail.
    if (!ground.pen().detectPen())
        return 2;
    ground.settings().open();
    QString first;
    // The read of pen A's serial runs on its own thread. The 300 ms sleep lets it start the
    // helper, which takes a second, so pen B is detected and adopted while that read is still
    // running.
    std::thread reader([&] { first = ground.hardware().serialNumber(); });
    QThread::msleep(300);
    penRoot = QDir(work).filePath("penB");
    ground.pen().detectPen();
    const bool adopted = ground.settings().adoptPen();
    // Joining before the final read ensures pen A's read has ended. The serial reported must still
    // be the one stored in pen B's settings.
    reader.join();
    QStringList out;
    out << "adopted=" + QString::number(adopted);
    out << "sn=" + ground.hardware().serialNumber();
    std::fputs(qPrintable(out.join('\n') + '\n'), stdout);
    return 0;
}

// Runs this executable as a child with env in folder; its standard output goes to output.
void runChildProcess(const QProcessEnvironment &env, const QString &folder, QString *output)
{
    // The child is this same executable with no arguments; MIVO_HW_CHILD in env sends main to a
    // child branch. QVERIFY and QCOMPARE here only leave this helper, so callers check
    // QTest::currentTestFailed() before reading the output.
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    *output = QString::fromUtf8(child.readAllStandardOutput());
}

} // namespace

// All slots share one process and one ground, set up by initTestCase. The capacity tests mount
// tmpfs volumes and skip without root. The read tests rewrite the helper script in mAppDir. The
// cache tests run in child processes, each with its own run folder.
class TestHardwareInfo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void capacityBelowReserve();
    void capacityAboveReserve();
    void readHardwareInfo_data();
    void readHardwareInfo();
    void missingOrUnstartableProgram();
    void programRunningTooLong();
    void caches_data();
    void caches();
    void readRunningWhenAnotherPenComes();

private:
    QTemporaryDir mHome;
    QString mAppDir;
};

// The process is isolated into mHome, and the log's path must lie under it, so log checks read
// this test's log only.
void TestHardwareInfo::initTestCase()
{
    QVERIFY(mHome.isValid());
    QVERIFY(TestSupport::isolateProcess(mHome.path()));
    mAppDir = mHome.filePath("app");
    QVERIFY(QDir().mkpath(mAppDir));
    TestSupport::ground().folders().setAppDirPath(mAppDir);
    TLogger::instance()->core("test start");
    QVERIFY(TLogger::instance()->filePath().startsWith(mHome.path()));
}

void TestHardwareInfo::capacityBelowReserve()
{
    // Worked figures: a 64 MiB volume (67,108,864 bytes) with 8 MiB written leaves 56 MiB free,
    // below the 200,000,000-byte reserve. Available is therefore 0 and used is 8,388,608 +
    // 200,000,000 = 208,388,608. Both the root and the book folder must report the same figures.
    TestSupport::PenVolume volume;
    if (!volume.mount(64 << 20))
        QSKIP("needs root to mount a tmpfs volume");
    QVERIFY(TestSupport::writeFile(QDir(volume.bookFolderPath()).filePath("00001_en.ouf"),
                                   QByteArray(8 << 20, 'o')));
    // 56 MiB free, all of it inside the reserve: nothing is available, and the used bytes
    // (written bytes plus the reserve) exceed the volume's size.
    for (const QString &path : {volume.rootPath(), volume.bookFolderPath()}) {
        QCOMPARE(TPenLocation::totalBytes(path), qint64(64 << 20));
        QCOMPARE(TPenLocation::availableBytes(path), qint64(0));
        QCOMPARE(TPenLocation::usedBytes(path), qint64(8 << 20) + 200000000);
        QVERIFY(TPenLocation::usedBytes(path) > TPenLocation::totalBytes(path));
    }
}

void TestHardwareInfo::capacityAboveReserve()
{
    TestSupport::PenVolume volume;
    // A 512 MiB volume is 536,870,912 bytes, so empty it shows 336,870,912 available and exactly
    // the reserve as used.
    const qint64 size = qint64(512) << 20;
    if (!volume.mount(size))
        QSKIP("needs root to mount a tmpfs volume");
    const QString root = volume.rootPath();
    QCOMPARE(TPenLocation::totalBytes(root), size);
    QCOMPARE(TPenLocation::availableBytes(root), size - 200000000);
    QCOMPARE(TPenLocation::usedBytes(root), qint64(200000000));

    const QByteArray block(1 << 20, 'b');
    QFile file(QDir(volume.bookFolderPath()).filePath("00001_en.ouf"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Sixteen 1 MiB blocks, each checked for a full write. Available then drops by 16,777,216 and
    // used rises by the same amount, so their sum stays the volume's total.
    for (int i = 0; i < 16; ++i)
        QCOMPARE(file.write(block), qint64(block.size()));
    file.close();
    QCOMPARE(TPenLocation::availableBytes(root), size - 200000000 - (16 << 20));
    QCOMPARE(TPenLocation::usedBytes(root), qint64(200000000) + (16 << 20));
    QCOMPARE(TPenLocation::availableBytes(root) + TPenLocation::usedBytes(root), TPenLocation::totalBytes(root));
}

using HwMap = QHash<QString, QString>;

void TestHardwareInfo::readHardwareInfo_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<HwMap>("expected");
    QTest::newRow("both keys") << TestSupport::hardwareHelperScript("2.3.4", "0a:1b:2c:3d:4e:5f")
                               << HwMap{{"FWVersion", "2.3.4"}, {"SN", "0a:1b:2c:3d:4e:5f"}};
    QTest::newRow("missing key") << TestSupport::hardwareHelperScript("2.3.4", {})
                                 << HwMap{{"FWVersion", "2.3.4"}};
    // Lines whose key part holds blanks ("  Model ", "prefix FWVersion") or has no colon are
    // dropped, and an empty "SN:" is not stored. A trailing "\r" and spaces are trimmed from
    // "7.7", "Key:value: more" splits at the first colon only, and standard error and exit code 3
    // are ignored.
    QTest::newRow("line rules")
        << "printf '  Model : X\\nnoise\\n\\nprefix FWVersion: 1.2 \\nFWVersion:   7.7\\r\\nSN:\\n"
           "Key:value: more\\n'\necho 'SN: from stderr' >&2\nexit 3"
        << HwMap{{"FWVersion", "7.7"}, {"Key", "value: more"}};
    // A helper that prints nothing still gives a result, an empty map, not a missing one.
    QTest::newRow("no output") << "exit 1" << HwMap{};
}

void TestHardwareInfo::readHardwareInfo()
{
    QFETCH(QString, script);
    QFETCH(HwMap, expected);
    QVERIFY(!writeScript(QDir(mAppDir).filePath(Program), script).isEmpty());
    // The view starts at the log's current end (or its latest mark), so each check sees only lines
    // from this call.
    const TestSupport::LogView log = TestSupport::processLog();
    const auto info = TestSupport::ground().hardware().readHardwareInfo();
    QVERIFY(info.has_value());
    QCOMPARE(*info, expected);
    QVERIFY(log.contains("Core: Starting MivoHWA to get hw info\r\n"));
    QVERIFY(log.contains("Core: MivoHWA returned hw info\r\n"));
}

// Three ways to have no usable helper: no file, a folder of that name, and a file without execute
// permission. Only the last gets as far as logging a start.
void TestHardwareInfo::missingOrUnstartableProgram()
{
    const QString path = QDir(mAppDir).filePath(Program);
    QFile::remove(path);
    TestSupport::LogView log = TestSupport::processLog();
    QVERIFY(!TestSupport::ground().hardware().readHardwareInfo().has_value());
    QVERIFY(log.contains("Core: MivoHWA not found: " + path + "\r\n"));
    QVERIFY(!log.contains("Starting MivoHWA"));

    // A folder by that name is no program either.
    QVERIFY(QDir(mAppDir).mkdir(Program));
    log.mark();
    QVERIFY(!TestSupport::ground().hardware().readHardwareInfo().has_value());
    QVERIFY(log.contains("Core: MivoHWA not found: " + path + "\r\n"));
    QVERIFY(QDir(mAppDir).rmdir(Program));

    // A file without execute permission exists but cannot be started, even by root.
    QVERIFY(TestSupport::writeFile(path, "#!/bin/sh\necho 'FWVersion: 1'\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    log.mark();
    QVERIFY(!TestSupport::ground().hardware().readHardwareInfo().has_value());
    QVERIFY(log.contains("Core: Starting MivoHWA to get hw info\r\n"));
    QVERIFY2(log.contains("Core: Failed to start MivoHWA: "), qPrintable(log.dump()));
    QVERIFY(!log.contains("returned hw info"));
    QFile::remove(path);
}

void TestHardwareInfo::programRunningTooLong()
{
    // exec makes the 20-second sleep the helper's process itself. The elapsed window then shows
    // the read gives up after about three seconds rather than waiting for it.
    QVERIFY(!writeScript(QDir(mAppDir).filePath(Program),
                         TestSupport::hardwareHelperScript("2.3.4", {}) + "exec sleep 20")
                 .isEmpty());
    const TestSupport::LogView log = TestSupport::processLog();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!TestSupport::ground().hardware().readHardwareInfo().has_value());
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(elapsed >= 2900 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(log.contains("Core: MivoHWA failed to finish in time\r\n"));
    QVERIFY(!log.contains("returned hw info"));
}

void TestHardwareInfo::caches_data()
{
    QTest::addColumn<QString>("firstScript");  // empty: no program
    QTest::addColumn<QString>("secondScript"); // empty: unchanged
    QTest::addColumn<QStringList>("settings"); // fw, serial; "-" leaves the key unset
    QTest::addColumn<QStringList>("expected"); // fw, serial, serial value
    QTest::addColumn<int>("starts");           // MivoHWA starts in the run

    // "Stored defaults" rows treat 1.0.0 and a zero serial as unset, so the helper still runs
    // twice. Rows with real stored values never start it. A missing helper gives the defaults, and
    // its not-found line is logged once per cache, twice in all.
    const QString both = TestSupport::hardwareHelperScript("2.3.4", "0a:1b:2c:3d:4e:5f");
    const QString other = TestSupport::hardwareHelperScript("9.9.9", "ff:ff:ff:ff:ff:ff");
    QTest::newRow("each cache asks once, then never again")
        << both << other << QStringList{"-", "-"}
        << QStringList{"2.3.4", "ff:ff:ff:ff:ff:ff", QString::number(0xffffffffffffLL)} << 2;
    QTest::newRow("stored defaults count as nothing")
        << both << QString() << QStringList{"1.0.0", "00:00:00:00:00:00"}
        << QStringList{"2.3.4", "0a:1b:2c:3d:4e:5f", QString::number(0x0a1b2c3d4e5fLL)} << 2;
    QTest::newRow("stored values without MivoHWA, non-hex serial")
        << both << QString() << QStringList{"4.5.6", "zz:11:22"} << QStringList{"4.5.6", "zz:11:22", "0"}
        << 0;
    QTest::newRow("stored hex serial")
        << both << QString() << QStringList{"4.5.6", "01:23:45:67:89:AB"}
        << QStringList{"4.5.6", "01:23:45:67:89:AB", QString::number(0x0123456789abLL)} << 0;
    QTest::newRow("missing key gives the default")
        << TestSupport::hardwareHelperScript("3.0", {}) << QString() << QStringList{"-", "-"}
        << QStringList{"3.0", "00:00:00:00:00:00", "0"} << 2;
    QTest::newRow("missing program gives the defaults")
        << QString() << QString() << QStringList{"-", "-"} << QStringList{"1.0.0", "00:00:00:00:00:00", "0"}
        << 0;
}

void TestHardwareInfo::caches()
{
    QFETCH(QString, firstScript);
    QFETCH(QString, secondScript);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, expected);
    QFETCH(int, starts);

    QTemporaryDir run;
    QVERIFY(run.isValid());
    const QString appDir = run.filePath("app");
    QVERIFY(QDir().mkpath(appDir));
    if (!firstScript.isEmpty())
        QVERIFY(!writeScript(QDir(appDir).filePath(Program), firstScript).isEmpty());

    // XDG_DATA_HOME inside the run folder puts the child's log where LogView::ofRun reads it
    // afterwards.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIVO_HW_CHILD", "1");
    env.insert("XDG_DATA_HOME", run.filePath("data"));
    env.insert("MIVO_HW_APPDIR", appDir);
    env.insert("MIVO_HW_SETTINGS", run.filePath("settings.ini"));
    if (settings.at(0) != "-")
        env.insert("MIVO_HW_FW", settings.at(0));
    if (settings.at(1) != "-")
        env.insert("MIVO_HW_SERIAL", settings.at(1));
    if (!secondScript.isEmpty())
        env.insert("MIVO_HW_SECOND_SCRIPT", secondScript);
    QString output;
    runChildProcess(env, run.path(), &output);
    if (QTest::currentTestFailed())
        return;

    QHash<QString, QString> seen;
    for (const QString &line : output.split('\n', Qt::SkipEmptyParts))
        seen.insert(line.section('=', 0, 0), line.section('=', 1));
    QCOMPARE(seen.value("fw1"), expected.at(0));
    QCOMPARE(seen.value("fw2"), expected.at(0));
    QCOMPARE(seen.value("sn"), expected.at(1));
    QCOMPARE(seen.value("sn2"), expected.at(1));
    QCOMPARE(seen.value("snv"), expected.at(2));
    // Values from MivoHWA are kept in the run only, never stored.
    QCOMPARE(seen.value("fwstored"), settings.at(0) == "-" ? QString("1.0.0") : settings.at(0));

    const QString childName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The child's log is named after this executable's file name.
    const TestSupport::LogView log = TestSupport::LogView::ofRun(run.path(), childName);
    QCOMPARE(log.count("Core: Starting MivoHWA to get hw info\r\n"), starts);
    QCOMPARE(log.count("Core: MivoHWA returned hw info\r\n"), starts);
    if (firstScript.isEmpty())
        QCOMPARE(log.count("Core: MivoHWA not found: " + QDir(appDir).filePath(Program) + "\r\n"), 2);
}

void TestHardwareInfo::readRunningWhenAnotherPenComes()
{
    QTemporaryDir run;
    QVERIFY(run.isValid());
    QVERIFY(QDir().mkpath(run.filePath("app")));
    // The third argument makes the helper take a second, long enough to still be running when pen
    // B is adopted.
    QVERIFY(!writeScript(run.filePath("app/" + Program),
                         TestSupport::hardwareHelperScript("2.3.4", "0a:1b:2c:3d:4e:5f", 1))
                 .isEmpty());
    QVERIFY(QDir().mkpath(run.filePath("penA/$mivo")));
    QVERIFY(QDir().mkpath(run.filePath("penB/$mivo")));
    QFile settingsB(run.filePath("penB/$mivo/settings.ini"));
    QVERIFY(settingsB.open(QIODevice::WriteOnly));
    // Pen B's stored serial is what the child must report at the end, not the serial pen A's
    // helper prints.
    QVERIFY(BrenaIni::write(settingsB, {{"serial", "00:00:00:00:02:0B"}}));
    settingsB.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIVO_HW_CHILD", "adopt");
    env.insert("MIVO_HW_WORK", run.path());
    env.insert("XDG_DATA_HOME", run.filePath("data"));
    // TMPDIR inside the run folder keeps the child's temporary folders there, removed with it.
    env.insert("TMPDIR", run.path());
    QString out;
    runChildProcess(env, run.path(), &out);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(out.contains("adopted=1\n"), qPrintable(out));
    QVERIFY2(out.contains("sn=00:00:00:00:02:0B\n"), qPrintable(out));
}

int main(int argc, char *argv[])
{
    // A child only prints its key=value lines and never runs the QTest slots; only the parent
    // enters the private mount namespace, before its QCoreApplication exists.
    if (qEnvironmentVariableIsSet("MIVO_HW_CHILD")) {
        QCoreApplication app(argc, argv);
        if (qEnvironmentVariable("MIVO_HW_CHILD") == QLatin1String("adopt"))
            return runAdoptChild();
        return runChild();
    }
    TestSupport::enterPrivateMountNamespace();
    QCoreApplication app(argc, argv);
    TestHardwareInfo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hardwareinfo.moc"
