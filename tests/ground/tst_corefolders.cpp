// What the core removes of earlier runs: only its own temporary folders of runs that are gone,
// and only the names an interrupted settings write leaves on the pen.
#include "testground.h"

#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

// Uses the single process-wide ground: initTestCase points TMPDIR and the volume list at two
// private temporary folders. Each data row then plants one folder or file, calls a cleanup
// function, and checks both the returned list of removed paths and what is left on disk.
class TestCoreFolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void temporaryFolders_data();
    void temporaryFolders();
    void settingsLeftovers_data();
    void settingsLeftovers();

private:
    QTemporaryDir mTmp; // this process's TMPDIR
    QTemporaryDir mPen; // a pen's root, with its book folder
};

// TMPDIR is set before TestSupport::ground() is first asked for here. The last check confirms this
// run's own temporary folder was made inside mTmp, named "mivo-" plus a suffix. The pen root needs
// its "$mivo" folder for the single listed volume to give that book folder path.
void TestCoreFolders::initTestCase()
{
    QVERIFY(mTmp.isValid() && mPen.isValid());
    qputenv("TMPDIR", QFile::encodeName(mTmp.path()));
    QVERIFY(QDir(mPen.path()).mkdir("$mivo"));
    const QString root = mPen.path();
    TestSupport::setVolumes([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    QVERIFY(QDir::setCurrent(mTmp.path()));
    TGround &ground = TestSupport::ground();
    QCOMPARE(ground.pen().bookFolderPath(), QDir(root).filePath("$mivo"));
    QVERIFY(ground.folders().tempFolderPath().startsWith(mTmp.path() + "/mivo-"));
}

void TestCoreFolders::temporaryFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("lock"); // "dead", "live" or "none"
    QTest::addColumn<bool>("removed");
    // Only "mivo-" plus six letters holding the lock of an ended process is removed; each other
    // row changes one of those three things and expects the folder kept.
    QTest::newRow("run that is gone") << "mivo-AbcDef" << "dead" << true;
    QTest::newRow("run that is alive") << "mivo-GhiJkl" << "live" << false;
    // Not ours: no run lock in it, however old and however it is named.
    QTest::newRow("owner's folder, six letters") << "mivo-backup" << "none" << false;
    QTest::newRow("other suffix with a lock") << "mivo-abc123" << "dead" << false;
    QTest::newRow("longer suffix with a lock") << "mivo-backups" << "dead" << false;
}

void TestCoreFolders::temporaryFolders()
{
    QFETCH(QString, name);
    QFETCH(QString, lock);
    QFETCH(bool, removed);
    const QString folder = QDir(mTmp.path()).filePath(name);
    QVERIFY(QDir().mkpath(folder + "/sub"));
    QFile keep(folder + "/sub/file");
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("x") == 1);
    keep.close();
    // The lock sits directly in the candidate folder; the "sub/file" written above checks that
    // removal takes the whole tree.
    const QString lockPath = QDir(folder).filePath(QLatin1String(TRunFolders::RunLockName));
    std::unique_ptr<QLockFile> held;
    // Starting "true" and waiting for it to end yields a process id known to be gone. The file
    // holds that id, a name and the host name, one per line, so the cleanup finds a stale lock
    // rather than none.
    if (lock == "dead") {
        // The lock of a process that has ended, as a killed run leaves it.
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForStarted(5000));
        const qint64 pid = gone.processId();
        QVERIFY(gone.waitForFinished(5000));
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(pid) + "\nmivo\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    } else if (lock == "live") {
        // The lock is held by this running process and released only after the checks.
        held = std::make_unique<QLockFile>(lockPath);
        QVERIFY(held->tryLock(0));
    }
    // Old enough for any age rule.
    const QByteArray path = QFile::encodeName(folder);
    // Zero times set both access and modification time to the Unix epoch.
    utimbuf old{0, 0};
    QVERIFY(::utime(path.constData(), &old) == 0);

    // The returned list holds full paths, so it is matched against the folder's absolute path.
    const QStringList gone = TestSupport::ground().folders().removeAbandonedTempFolders();
    QCOMPARE(gone.contains(folder), removed);
    QCOMPARE(QFileInfo::exists(folder), !removed);
    QVERIFY(QFileInfo::exists(TestSupport::ground().folders().tempFolderPath())); // this run's own
    // The live lock is released before removeRecursively, so every row leaves mTmp without its
    // planted folder whatever the outcome.
    held.reset();
    QDir(folder).removeRecursively();
}

void TestCoreFolders::settingsLeftovers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("removed");
    // Only the ".lock" name and a six-letter mixed-case suffix are expected to go. The six-letter
    // "backup" in either case, a seventh letter, a digit or no suffix at all keep the file.
    QTest::newRow("lock") << "settings.ini.lock" << true;
    QTest::newRow("toolkit's temporary file") << "settings.ini.QxTrEw" << true;
    QTest::newRow("owner's backup") << "settings.ini.backup" << false;
    QTest::newRow("owner's backup in capitals") << "settings.ini.BACKUP" << false;
    QTest::newRow("seven letters") << "settings.ini.QxTrEwq" << false;
    QTest::newRow("digits") << "settings.ini.Qx1rEw" << false;
    QTest::newRow("the file itself") << "settings.ini" << false;
}

void TestCoreFolders::settingsLeftovers()
{
    QFETCH(QString, name);
    QFETCH(bool, removed);
    // Leftovers are looked for in the pen's book folder, the same folder initTestCase checked.
    const QString path = QDir(TestSupport::ground().pen().bookFolderPath()).filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
    file.close();
    QCOMPARE(TestSupport::ground().settings().removeLeftovers().contains(path), removed);
    QCOMPARE(QFileInfo::exists(path), !removed);
    // Removed here too, so a kept file does not show up in the next row.
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(TestCoreFolders)
#include "tst_corefolders.moc"
