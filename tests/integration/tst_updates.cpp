// Program and pen updates end to end: offer, download from the local book server, MD5 check,
// then the pen image copied to the pen or the installer started.
#include "testground.h"
#include "ground/tlogger.h"
#include "cataloguelayout.h"
#include "syncfixture.h"
#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// Runs the update checks against the fixture's local server. Pen images go through the fixture's
// running manager and program updates through a manager of their own. On Windows a program update
// goes through a child copy of this test binary, which main starts in update mode.
class TestUpdates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void penImage_data();
    void penImage();
#ifdef Q_OS_WIN
    void programUpdateStartsInstaller();
#else
    void programUpdateNotOffered();
#endif
    void programUpdateRefused_data();
    void programUpdateRefused();

private:
    QTemporaryDir mWork; // the working folder; settings.ini lands here until a pen is set up
    // Set up once per process in initTestCase and torn down by cleanup after every test function
    // and every data row, so penImage sets up its pen again for each row.
    SyncFixture mFix;
};

void TestUpdates::initTestCase()
{
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
}

void TestUpdates::cleanup()
{
    mFix.tearDown();
}

// Each row names the served image file, whether the checksum is clicked in capitals, the expected
// cdfsUpdateFinished result, the ActiveCDFS value expected on success, and whether the settings
// file is made unwritable. On success the active value follows the image number: 01 gives "1" and
// 00 gives "0", while 02 is refused.
void TestUpdates::penImage_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("upperCaseMD5");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("settingsBlocked");
    // The capital .ISO extension is still accepted as image 01.
    QTest::newRow("image 01 in capitals") << "mivo_cdfs_01.ISO" << false << true << "1" << false;
    QTest::newRow("image 00") << "mivo_cdfs_00.iso" << false << true << "0" << false;
    // Only the letter case differs from the announced checksum, yet the update must fail, so the
    // checksum comparison is case-sensitive.
    QTest::newRow("md5 differs only by case") << "mivo_cdfs_01.iso" << true << false << QString() << false;
    QTest::newRow("image 02 refused") << "mivo_cdfs_02.iso" << false << false << QString() << false;
    // The image is copied, but the pen cannot record it: that is no successful update.
    QTest::newRow("settings cannot be written") << "mivo_cdfs_01.iso" << false << false << QString() << true;
}

void TestUpdates::penImage()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QFETCH(QString, fileName);
    QFETCH(bool, upperCaseMD5);
    QFETCH(bool, success);
    QFETCH(QString, active);
    QFETCH(bool, settingsBlocked);
    QVERIFY(mFix.setUpPen());
    // A folder in the settings file's place: every write of the settings fails.
    if (settingsBlocked)
        QVERIFY(QDir(mFix.pen().bookFolderPath()).mkdir("settings.ini"));
    // The pen starts at version 305, which every failing row checks is left unchanged; a success
    // replaces it with the offered 3.6.
    TestSupport::ground().settings().setValue(TSettingKey::CDFSVersion, "305");
    // The features text holds a backslash followed by n, and the offer must carry a real line
    // break in its place; the image is announced as 2 MiB.
    SampleUpdate cdfs{"3.6", fileName, 2 * 1024 * 1024, "2026-12-01", "Faster\\nBetter"};
    QVERIFY(mFix.writeUpdates(CatalogueGenerator::defaultAppUpdate(), cdfs));

    mFix.startManager();
    TMainManager *manager = mFix.manager();
    QSignalSpy offers(manager, &TMainManager::updateAvailable);
    QSignalSpy finished(manager, &TMainManager::cdfsUpdateFinished);
    TVersionInfo info;
    // Scans every offer captured so far and keeps the last pen-image one in info, captured by
    // reference; QTRY repeats the scan until one appears or ten seconds pass.
    const auto penOffer = [&] {
        for (const auto &args : offers)
            if (args.at(0).value<TVersionInfo>().kind == TVersionKind::CDFSImage)
                info = args.at(0).value<TVersionInfo>();
        return info.kind == TVersionKind::CDFSImage;
    };
    QTRY_VERIFY_WITH_TIMEOUT(penOffer(), 10000);
    QCOMPARE(info.version, QStringLiteral("3.6"));
    QCOMPARE(info.features, QStringLiteral("Faster\nBetter"));
    // Kept before any change of case, since the copied image and the mismatch log line are checked
    // against it.
    const QString announced = info.md5Checksum;
    if (upperCaseMD5)
        info.md5Checksum = info.md5Checksum.toUpper();
    manager->updateClicked(info);

    // The download, MD5 check and copy must end within 20 seconds; the signal's first argument is
    // the overall result.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), success);
    // The image lands in the pen's root under its own file name.
    const QString onPen = QDir(mFix.pen().rootPath()).filePath(fileName);
    // With the settings blocked, the image is already copied and intact although the signal
    // reported failure. The log names the folder that occupies the settings file's path.
    if (settingsBlocked) {
        QCOMPARE(SyncFixture::md5Of(onPen), announced);
        QVERIFY(mFix.log().contains("Core: Could not record the pen update in the settings: " +
                                    QDir(mFix.pen().bookFolderPath()).filePath("settings.ini").toUtf8()));
        return;
    }
    if (success) {
        QCOMPARE(SyncFixture::md5Of(onPen), announced);
        QCOMPARE(TestSupport::ground().settings().value(TSettingKey::ActiveCDFS), active);
        QCOMPARE(TestSupport::ground().settings().value(TSettingKey::CDFSVersion), QStringLiteral("3.6"));
        QCOMPARE(TestSupport::ground().hardware().cdfsVersion(), QStringLiteral("3.6"));
    } else {
        QVERIFY(!QFile::exists(onPen));
        QCOMPARE(TestSupport::ground().settings().value(TSettingKey::CDFSVersion), QStringLiteral("305"));
        // Each download lies in a numbered folder of its own inside the temporary folder.
        const QByteArray expected =
            upperCaseMD5
                ? ("Core: CDFS update file md5 does not coincide with version_info: " + announced + "  " +
                   info.md5Checksum)
                      .toUtf8()
                : ("Core: Invalid file type for cdfs update: " + TestSupport::ground().folders().tempFolderPath() + "/")
                      .toUtf8();
        QVERIFY2(mFix.log().contains(expected), expected.constData());
        if (!upperCaseMD5)
            QVERIFY(mFix.log().contains(("/" + fileName).toUtf8()));
    }
}

#ifndef Q_OS_WIN
// The server's program update is a Windows installer: here it is logged and offered nowhere,
// and not even a forced click downloads it.
void TestUpdates::programUpdateNotOffered()
{
    // Version 3.0.1 gives the expected log line a known version.
    SampleUpdate app = CatalogueGenerator::defaultAppUpdate();
    app.version = QStringLiteral("3.0.1");
    QVERIFY(mFix.writeUpdates(app, CatalogueGenerator::defaultCdfsUpdate()));
    TestSupport::ground().settings().setValue(TSettingKey::Server, mFix.server()->authority());
    // A manager of its own, built with the short config and pointed at the fixture's server
    // through the Server setting set just above.
    TMainManager manager(TestSupport::ground(), SyncFixture::shortConfig());
    QSignalSpy offers(&manager, &TMainManager::updateAvailable);
    manager.start();
    const QByteArray line = "Core: Program update 3.0.1 is a Windows installer; not offered on this platform";
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains(line), 10000);
    // The program version info is still recorded from the server even though it is never offered.
    QCOMPARE(manager.appVersionInfo().version, QStringLiteral("3.0.1"));
    for (const auto &args : std::as_const(offers))
        QVERIFY(args.at(0).value<TVersionInfo>().kind != TVersionKind::Program);

    // A forced click must not reach the server: within half a second the update path gets no
    // request, and the click logs the same refusal line once more.
    const int before = mFix.log().count(line);
    manager.updateClicked(manager.appVersionInfo());
    QTest::qWait(500);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::updateRequestPath(app.fileName)), 0);
    QCOMPARE(mFix.log().count(line), before + 1);
}
#endif

#ifdef Q_OS_WIN
void TestUpdates::programUpdateStartsInstaller()
{
    // The installer run quits the application, so a child process of this test plays the
    // program: it downloads, verifies and starts setup.EXE, which leaves a marker.
    QTemporaryDir markerDir;
    // The served setup.EXE is a script that creates this marker, so its running can be seen from
    // outside the child.
    const QString marker = markerDir.filePath("installer-ran");
    const QByteArray script = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n";
    QFile update(QDir(mFix.catalogueDir()).filePath("updates/setup.EXE"));
    QVERIFY(QDir().mkpath(QFileInfo(update).absolutePath()));
    QVERIFY(update.open(QIODevice::WriteOnly));
    update.write(script);
    update.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // These variables reach the child: main sees MIVO_UPDATE_CHILD_LINK and takes its child
    // branch, with the download link, the expected MD5 of the served file and the server.
    env.insert("MIVO_UPDATE_CHILD_LINK", mFix.server()->baseUrl().toString() + "/updates/setup.EXE");
    env.insert("MIVO_UPDATE_CHILD_MD5", SyncFixture::md5Of(update.fileName()));
    env.insert("MIVO_SERVER", mFix.server()->authority());
    QTemporaryDir childTemp; // the installer is kept below TMPDIR after the run
    env.insert("TMPDIR", childTemp.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Starts this same test binary with no arguments.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The server lives on this thread: keep its event loop turning while the child works.
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 30000);
    // In main the child exits with 3 when appUpdateFailed fires and with 4 after 20 seconds, so a
    // normal exit with code 0 rules out both.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    // The marker may appear only after the child has ended, hence a short wait.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    // Exactly one mivo-update-* folder must remain under the child's TMPDIR, and it must hold the
    // downloaded setup.EXE.
    const QStringList kept = QDir(childTemp.path()).entryList({"mivo-update-*"}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    QVERIFY(QFile::exists(childTemp.filePath(kept.first() + "/setup.EXE")));
}
#endif

// Each row gives the file to check, whether it is written to disk, and a log line expected after
// the refusal. On other platforms the expected line has two spaces where a version would stand,
// since the version info built in programUpdateRefused sets none.
void TestUpdates::programUpdateRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("logLine");
#ifdef Q_OS_WIN
    QTest::newRow("msi") << "setup.msi" << true
                         << QByteArray("Core: Downloaded update file is not an executable");
    QTest::newRow("missing file") << "gone.exe" << false
                                  << QByteArray("Core: Downloaded update file is not an executable");
#else
    // A verified installer is never started here either.
    QTest::newRow("verified installer")
        << "setup.exe" << true << QByteArray("Core: Program update  is a Windows installer; not offered");
#endif
    QTest::newRow("md5 differs") << "setup.exe" << true
                                 << QByteArray(
                                        "Core: App update file md5 does not coincide with version_info: ");
}

void TestUpdates::programUpdateRefused()
{
    QFETCH(QString, fileName);
    QFETCH(bool, exists);
    QFETCH(QByteArray, logLine);
    // When written, the file is a short shell script; the missing-file row leaves no file at the
    // path.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    if (exists)
        QVERIFY(TestSupport::writeFile(path, "#!/bin/sh\nexit 0\n"));
    // The manager is never started; checkUpdateMD5 is called directly with a hand-made operation.
    TMainManager manager(TestSupport::ground());
    QSignalSpy failed(&manager, &TMainManager::appUpdateFailed);
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::UpdateMD5, 2);
    TVersionInfo info;
    info.kind = TVersionKind::Program;
    info.md5Checksum = QStringLiteral("0123456789abcdef0123456789abcdef");
    // Only the md5 differs row gives the operation an MD5 of 32 f characters, unlike the version
    // info's. Every other row passes the same checksum, so its refusal must come from the file
    // itself.
    const bool mismatch = QByteArray(QTest::currentDataTag()) == "md5 differs";
    operation->parameters.md5 = mismatch ? QString(32, 'f') : info.md5Checksum;
    operation->parameters.versionInfo = info;
    manager.checkUpdateMD5(operation);
    // The failure signal must already have fired exactly once when checkUpdateMD5 returns.
    QCOMPARE(failed.count(), 1);
    QVERIFY(mFix.log().contains(logLine));
}

int main(int argc, char *argv[])
{
    // Child mode, entered only when the Windows test starts this binary with the link variable
    // set.
    if (qEnvironmentVariableIsSet("MIVO_UPDATE_CHILD_LINK")) {
        QTemporaryDir work;
        // Works in a fresh temporary folder that is also the app folder, and reports no volumes,
        // so no pen is seen.
        QDir::setCurrent(work.path());
        QCoreApplication app(argc, argv);
        TestSupport::setVolumes([] { return QList<TVolume>(); });
        TestSupport::ground().folders().setAppDirPath(work.path());
        TMainManager manager(TestSupport::ground(), SyncFixture::shortConfig());
        manager.start();
        TVersionInfo info;
        info.kind = TVersionKind::Program;
        info.version = QStringLiteral("9.9.9");
        info.downloadLink = qEnvironmentVariable("MIVO_UPDATE_CHILD_LINK");
        info.md5Checksum = qEnvironmentVariable("MIVO_UPDATE_CHILD_MD5");
        // Exit code 3 marks a failed update and 4 a run still going after 20 seconds; the event
        // loop below runs until one of these or the started installer ends the process.
        QObject::connect(&manager, &TMainManager::appUpdateFailed, &app, [] { QCoreApplication::exit(3); });
        QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(4); });
        manager.updateClicked(info);
        return app.exec();
    }
    // Test mode: the private mount namespace and the isolated folders are set up before the
    // application object and the tests are created.
    TestSupport::enterPrivateMountNamespace();
    QTemporaryDir data;
    TestSupport::isolateFolders(data.path());
    QCoreApplication app(argc, argv);
    TestUpdates test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updates.moc"
