// The real program on a pen whose settings hold every key: an idle start writes nothing into
// the pen's book folder. The folder is watched with inotify for the whole run; should a lock or
// temporary file of a settings write appear, the program is stopped at once and killed, as a
// pull or a crash at that moment would end it, and what it left is reported.
#include "ground/brenaini.h"
#include "testground.h"
#include "logview.h"
#include "penvolume.h"
#include "testenv.h"

#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

class TestSettingsWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void idleStartWritesNothing();

private:
    QTemporaryDir mEnv;
    TestSupport::LogView mLog;
    TestSupport::PenVolume mPen;
    QProcess mMivo;
};

void TestSettingsWrites::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(QFileInfo(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo").isExecutable());
    QVERIFY(mEnv.isValid());
    mLog = TestSupport::LogView::ofRun(mEnv.path());
    QVERIFY(mPen.mount(64 * 1024 * 1024));
}

void TestSettingsWrites::cleanupTestCase()
{
    if (mMivo.state() != QProcess::NotRunning) {
        mMivo.kill();
        mMivo.waitForFinished(5000);
    }
    mPen.unmount();
}

void TestSettingsWrites::idleStartWritesNothing()
{
    // Nothing listens on the discard port: the run has no server, and nothing to fetch.
    const QString server = QStringLiteral("127.0.0.1:9");
    const QString folder = mPen.bookFolderPath();
    QSettings::SettingsMap full;
    for (int k = 0; k <= int(TSettingKey::ActiveCDFS); ++k)
        full.insert(TPenSettings::keyName(TSettingKey(k)), TPenSettings::defaultValue(TSettingKey(k)));
    full.insert("server", server);
    full.insert("alternative_server", server);
    full.insert("book", "12");
    full.insert("serial", "00:00:00:00:04:0D");
    full.insert("locale", "de_DE");
    full.insert("language", "Deutsch");
    const QString path = QDir(folder).filePath("settings.ini");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && BrenaIni::write(file, full));
    }
    const auto bytesOf = [](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytesOf(path);
    const QDateTime changed = QFileInfo(path).metadataChangeTime();

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder).constData(),
                              IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) >= 0);
    QStringList events;
    QStringList leftovers;
    QSocketNotifier notifier(watch, QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, [&] {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t size = ::read(watch, buffer, sizeof buffer);
            if (size <= 0)
                break;
            for (ssize_t at = 0; at < size;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                const QString name = event->len ? QString::fromLocal8Bit(event->name) : QString();
                events << QStringLiteral("%1 (mask %2)").arg(name).arg(event->mask, 0, 16);
                if ((event->mask & IN_CREATE) && name.startsWith("settings.ini.") &&
                    mMivo.state() == QProcess::Running) {
                    // Stopped here and killed: what a pull at this moment would leave.
                    ::kill(pid_t(mMivo.processId()), SIGSTOP);
                    ::kill(pid_t(mMivo.processId()), SIGKILL);
                    mMivo.waitForFinished(5000);
                    leftovers = QDir(folder).entryList({"settings.ini.*"}, QDir::Files | QDir::Hidden);
                }
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    });

    QVERIFY(TestSupport::prepareMivoRun(mMivo, mEnv.path(), server));
    mMivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo.setStandardOutputFile(QProcess::nullDevice());
    mMivo.start();
    QVERIFY(mMivo.waitForStarted(10000));
    // Started, the pen found, its books scanned and its system files checked.
    QTRY_VERIFY_WITH_TIMEOUT(mLog.contains("FileSystem: Checking system files at ") || !events.isEmpty(), 20000);
    QTest::qWait(2000);
    if (mMivo.state() == QProcess::Running) {
        mMivo.kill();
        mMivo.waitForFinished(5000);
    }
    ::close(watch);

    QVERIFY2(leftovers.isEmpty(), qPrintable("a kill at that moment left: " + leftovers.join(", ")));
    QVERIFY2(events.isEmpty(), qPrintable("written into the book folder: " + events.join(", ")));
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(QFileInfo(path).metadataChangeTime(), changed);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestSettingsWrites, QCoreApplication)
#include "tst_settingswrites.moc"
