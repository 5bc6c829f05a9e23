// The real mivo binary in a real X server (xvfb-run) on a tmpfs pen against the local book
// server: its info bar shows the pen's real capacity and "Connected". The window's widget tree
// is read through the mivoprobe plugin, which Qt loads into the program from QT_PLUGIN_PATH.
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "penvolume.h"
#include "app/core/tcore.h"
#include "ui/tmainwidget.h"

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
    // Object name → (text, visible) from the probe file; empty while there is none.
    QHash<QString, QPair<QString, bool>> probe() const;

    QTemporaryDir mWork;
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
        const QString pid = probe().value(QStringLiteral("pid")).first;
        if (!pid.isEmpty())
            ::kill(pid.toInt(), SIGTERM);
        if (!mMivo.waitForFinished(10000)) {
            mMivo.kill();
            mMivo.waitForFinished(5000);
        }
    }
}

QHash<QString, QPair<QString, bool>> TestMivoWindow::probe() const
{
    QHash<QString, QPair<QString, bool>> widgets;
    QFile file(mWork.filePath("probe.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return widgets;
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith("pid ")) {
            widgets.insert("pid", {line.mid(4), true});
            continue;
        }
        const QStringList fields = line.split('\t');
        if (fields.size() >= 5)
            widgets.insert(fields.at(0), {fields.at(4), fields.at(2) == "1"});
    }
    return widgets;
}

void TestMivoWindow::infoBarShowsPenAndServer()
{
    const QString bin = qEnvironmentVariable("MIVO_BIN_DIR");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // a real X server this time
    env.insert("HOME", mWork.path());
    env.insert("XDG_DATA_HOME", mWork.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", mWork.path());
    env.insert("TMPDIR", mWork.path());
    env.insert("MIVO_SERVER", mServer->authority());
    env.insert("QT_PLUGIN_PATH", qEnvironmentVariable("MIVO_PROBE_DIR"));
    env.insert("QT_QPA_GENERIC_PLUGINS", "mivoprobe");
    env.insert("MIVO_PROBE_FILE", mWork.filePath("probe.txt"));
    mMivo.setProcessEnvironment(env);
    mMivo.setWorkingDirectory(mWork.path());
    mMivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo.start("xvfb-run", {"-a", "-s", "-screen 0 1600x1000x24", bin + "/mivo"});
    QVERIFY(mMivo.waitForStarted(10000));

    QTRY_VERIFY_WITH_TIMEOUT(probe().value("mConnectionLabel").second, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(probe().value("mConnectionLabel").first, QStringLiteral("Connected"), 30000);
    QVERIFY(probe().value("TMainWidget").second);

    // The pen's real figures, formatted as the program does in the same locale.
    const QStorageInfo volume(mPen.rootPath());
    QCOMPARE(probe().value("mCapacitySize").first, TMainWidget::formatCapacity(volume.bytesTotal()));
    QCOMPARE(probe().value("mCapacitySize").first, QStringLiteral("300.0 MB"));
    QTRY_COMPARE(probe().value("mFreeSize").first,
                 TMainWidget::formatCapacity(TCore::availableBytes(mPen.rootPath())));
    QTRY_COMPARE(probe().value("mCapacityUsed").first,
                 TMainWidget::formatCapacity(TCore::usedBytes(mPen.rootPath())));
    QCOMPARE(probe().value("mCapacityLabel").first, QStringLiteral("Used"));
    QCOMPARE(probe().value("languageLabel").first, QStringLiteral("English"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestMivoWindow, QCoreApplication)
#include "tst_mivowindow.moc"
