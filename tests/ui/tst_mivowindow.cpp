// The real mivo binary in a real X server (xvfb-run) on a tmpfs pen against the local book
// server: its info bar shows the pen's real capacity and "Connected". The window's widget tree
// is read through the mivoprobe plugin, which Qt loads into the program from QT_PLUGIN_PATH.
#include "testground.h"
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "penvolume.h"
#include "testenv.h"
#include "ui/tmainwidget.h"
#include "widgetprobefile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QtTest>
#include <csignal>

class TestMivoWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void infoBarShowsPenAndServer();

private:
    QTemporaryDir mWork;
    TestSupport::WidgetProbeFile mProbe{mWork.filePath("probe.txt")};
    QTemporaryDir mCatalogue;
    std::unique_ptr<BookServer> mServer;
    TestSupport::PenVolume mPen;
    QProcess mMivo;
};

void TestMivoWindow::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private tmpfs pen");
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        QSKIP("xvfb-run is not installed (scripts/setup.sh installs it)");
    mServer = std::make_unique<BookServer>(mCatalogue.path());
    QVERIFY(mServer->listen());
    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    QVERIFY(generator.writeSystemFiles());
    QVERIFY(mPen.mount(300 * 1024 * 1024));
}

void TestMivoWindow::cleanup()
{
    if (mMivo.state() != QProcess::NotRunning) {
        // mivo runs under xvfb-run; ending mivo ends xvfb-run and its X server.
        if (const qint64 pid = mProbe.pid())
            ::kill(pid_t(pid), SIGTERM);
        if (!mMivo.waitForFinished(10000)) {
            mMivo.kill();
            mMivo.waitForFinished(5000);
        }
    }
}

void TestMivoWindow::infoBarShowsPenAndServer()
{
    QVERIFY(TestSupport::prepareMivoRun(mMivo, mWork.path(), mServer->authority()));
    QProcessEnvironment env = mMivo.processEnvironment();
    env.remove("QT_QPA_PLATFORM"); // a real X server this time
    mMivo.setProcessEnvironment(env);
    mProbe.attachTo(mMivo);
    mMivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo.setArguments({"-a", "-s", "-screen 0 1600x1000x24", mMivo.program()});
    mMivo.setProgram("xvfb-run");
    mMivo.start();
    QVERIFY(mMivo.waitForStarted(10000));

    QTRY_VERIFY_WITH_TIMEOUT(mProbe.widget("mConnectionLabel").visible, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(mProbe.widget("mConnectionLabel").text, QStringLiteral("Connected"), 30000);
    QVERIFY(mProbe.widget("TMainWidget").visible);

    // The pen's real figures, formatted as the program does in the same locale.
    const QStorageInfo volume(mPen.rootPath());
    QCOMPARE(mProbe.widget("mCapacitySize").text, TMainWidget::formatCapacity(volume.bytesTotal()));
    QCOMPARE(mProbe.widget("mCapacitySize").text, QStringLiteral("300.0 MB"));
    QTRY_COMPARE(mProbe.widget("mFreeSize").text,
                 TMainWidget::formatCapacity(TPenLocation::availableBytes(mPen.rootPath())));
    QTRY_COMPARE(mProbe.widget("mCapacityUsed").text,
                 TMainWidget::formatCapacity(TPenLocation::usedBytes(mPen.rootPath())));
    QCOMPARE(mProbe.widget("mCapacityLabel").text, QStringLiteral("Used"));
    QCOMPARE(mProbe.widget("languageLabel").text, QStringLiteral("English"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestMivoWindow, QCoreApplication)
#include "tst_mivowindow.moc"
