// The main manager's own logic, with its workers constructed but their threads not started:
// the reset handshake, notifications, the busy state, version comparison and update offers.
// Also the GUI thread reading the book model while the library builds two thousand books.
#include "testground.h"
#include "ground/tlogger.h"
#include "filesystem/tfilemanager.h"
#include "isolatedprocess.h"
#include "library/tbookmodel.h"
#include "library/tbookproxymodel.h"
#include "library/tlibrary.h"
#include "syncfixture.h"
#include "testenv.h"
#include "view/tbookmodelmirror.h"
#include "warningcatcher.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardItem>
#include <QtTest>

// Each private slot is one QTest test, run in declaration order by qExec in main; a slot with a
// _data twin runs once per row that the twin adds. mWork stays alive for the whole run, because
// initTestCase isolates the process into it and cdfsOffer writes its per-row settings files there.
class TestMainManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void resetAnswersInAnyOrder_data();
    void resetAnswersInAnyOrder();
    void outOfSpaceNotifications();
    void busyState();
    void isNewerVersion_data();
    void isNewerVersion();
    void cdfsOffer_data();
    void cdfsOffer();
    void guiReadsWhileLibraryBuildsBooks();
    void bookFolderNameTakenByAFile();

private:
    QByteArray lastLogLine();
    QTemporaryDir mWork;
};

void TestMainManager::initTestCase()
{
    // This must succeed before any test runs, so that logs and settings land in mWork. The meta
    // types are registered before any spy is made, because spied arguments are read back with
    // value<>() as the project's own types.
    QVERIFY(TestSupport::isolateProcess(mWork.path()));
    registerMivoMetaTypes();
}

QByteArray TestMainManager::lastLogLine()
{
    // The whole process log is read from its start and only the final line is kept, trimmed and as
    // Latin-1 bytes, so it compares directly with the QByteArray logLine rows.
    return TestSupport::processLog(TestSupport::LogView::From::Start).lastLine().trimmed().toLatin1();
}

void TestMainManager::resetAnswersInAnyOrder_data()
{
    // Each row spells the order in which the three workers report that their reset is done: l for
    // the library, n for the network and f for the file manager.
    QTest::addColumn<QString>("order");
    QTest::newRow("library network files") << "lnf";
    QTest::newRow("files library network") << "fln";
    QTest::newRow("network files library") << "nfl";
    QTest::newRow("files network library") << "fnl";
}

void TestMainManager::resetAnswersInAnyOrder()
{
    QFETCH(QString, order);
    TMainManager manager(TestSupport::ground());
    QSignalSpy resets(&manager, &TMainManager::resetSignal);
    QSignalSpy restarts(&manager, &TMainManager::restartSignal);
    QSignalSpy checks(&manager, &TMainManager::checkSystemFiles);

    // The first call emits resetSignal once and raises the file manager's stop flag. The second
    // call falls inside the running cycle, so resets stays at 1.
    manager.resetManagers();
    manager.resetManagers(); // a second click while the cycle runs starts nothing
    QCOMPARE(resets.count(), 1);
    QVERIFY(manager.fileManager()->stopFlag());
    for (int i = 0; i < order.size(); ++i) {
        // This is checked before each letter, so it confirms that no restart happens after zero,
        // one or two distinct answers.
        QCOMPARE(restarts.count(), 0);
        // Each answer is sent twice. If a duplicate counted, "lnf" would reach three answers after
        // l, l, n and restart before the file manager answered.
        for (int repeat = 0; repeat < 2; ++repeat) { // a repeated answer changes nothing
            switch (order.at(i).toLatin1()) {
            case 'l':
                manager.libraryResetComplete();
                break;
            case 'n':
                manager.networkResetComplete();
                break;
            case 'f':
                manager.fileManagerResetComplete();
                break;
            }
        }
    }
    // All three answers produce exactly one restart and one system-file check, and the stop flag
    // drops again.
    QCOMPARE(restarts.count(), 1);
    QCOMPARE(checks.count(), 1);
    QVERIFY(!manager.fileManager()->stopFlag());
    // The cycle has ended, so this call is accepted and emits a second resetSignal.
    manager.resetManagers(); // after the cycle a new one starts
    QCOMPARE(resets.count(), 2);
}

void TestMainManager::outOfSpaceNotifications()
{
    TMainManager manager(TestSupport::ground());
    QSignalSpy notices(&manager, &TMainManager::notification);
    QSignalSpy panel(&manager, &TMainManager::updateControlPanel);
    // Repeating the same free-space value 12 raises no second notice, and -1 raises none. The
    // single notice carries its type plus the value as the string "12".
    manager.outOfSpace(12);
    manager.outOfSpace(12);
    manager.outOfSpace(-1);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).value<TMainManagerNotificationType>(),
             TMainManagerNotificationType::OutOfSpace);
    QCOMPARE(notices.at(0).at(1).toString(), QStringLiteral("12"));
    // A failed deletion of book 7 is reported as DeleteFailed with the id as text.
    manager.deleteBookFinished(7, false);
    QCOMPARE(notices.count(), 2);
    QCOMPARE(notices.at(1).at(0).value<TMainManagerNotificationType>(),
             TMainManagerNotificationType::DeleteFailed);
    QCOMPARE(notices.at(1).at(1).toString(), QStringLiteral("7"));
    manager.outOfSpace(12);
    QCOMPARE(notices.count(), 2); // a failed deletion frees nothing
    // Only after a successful deletion does a further shortage (here 13) produce the third notice.
    // Across the whole sequence the control panel is asked to update exactly twice.
    manager.deleteBookFinished(7, true);
    manager.outOfSpace(13);
    QCOMPARE(notices.count(), 3);
    QCOMPARE(panel.count(), 2);
}

void TestMainManager::busyState()
{
    TMainManager manager(TestSupport::ground());
    QSignalSpy sync(&manager, &TMainManager::isSynchronising);
    // isSynchronising is emitted on every call, even when the result does not change. Traced
    // through the rows: true+false gives false, false again gives false, true+true gives true, and
    // false+true gives false. The rows therefore match network busy AND file system busy.
    manager.setNetworkBusy(true);
    manager.setFileSystemBusy(false);
    manager.setFileSystemBusy(true);
    manager.setNetworkBusy(false);
    QCOMPARE(sync.count(), 4);
    QCOMPARE(sync.at(0).at(0).toBool(), false);
    QCOMPARE(sync.at(1).at(0).toBool(), false);
    QCOMPARE(sync.at(2).at(0).toBool(), true);
    QCOMPARE(sync.at(3).at(0).toBool(), false);
}

void TestMainManager::isNewerVersion_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("newer");
    // An empty logLine means the comparison must write nothing to the log.
    QTest::addColumn<QByteArray>("logLine");
    // Missing parts count as zero on both sides, and parts compare as numbers, so 3.10 beats 3.9.
    // A malformed server version answers false and logs it with the text appended directly. An
    // empty local version answers true after logging.
    QTest::newRow("patch newer") << "3.0.0"
                                 << "3.0.1" << true << QByteArray();
    QTest::newRow("missing part is zero") << "3.0.0"
                                          << "3.0" << false << QByteArray();
    QTest::newRow("missing local part") << "3.0"
                                        << "3.0.0" << false << QByteArray();
    QTest::newRow("numeric not text") << "3.10"
                                      << "3.9" << false << QByteArray();
    QTest::newRow("older major") << "3.0.0"
                                 << "2.99.99" << false << QByteArray();
    QTest::newRow("malformed server")
        << "3.0.0"
        << "3.0.0a" << false << QByteArray("Core: Server version has invalid format3.0.0a");
    QTest::newRow("empty local") << ""
                                 << "1.0" << true << QByteArray("Core: Local version has invalid format");
}

void TestMainManager::isNewerVersion()
{
    QFETCH(QString, local);
    QFETCH(QString, server);
    QFETCH(bool, newer);
    QFETCH(QByteArray, logLine);
    // A pure comparison: no manager, no workers.
    TLogger::instance()->core("marker");
    // The marker is written first. If the comparison logs nothing, the last line is then the
    // marker, and a stale line from an earlier row cannot pass as the expected one.
    QCOMPARE(TMainManager::isNewerVersion(local, server), newer);
    QCOMPARE(lastLogLine(), logLine.isEmpty() ? QByteArray("Core: marker") : logLine);
}

void TestMainManager::cdfsOffer_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("offered");
    QTest::newRow("305 is 3.5: same version") << "305"
                                              << "3.5" << false;
    QTest::newRow("305 is 3.5: 3.6 is newer") << "305"
                                              << "3.6" << true;
    QTest::newRow("no stored version") << QString() << "1.0" << true;
}

void TestMainManager::cdfsOffer()
{
    QFETCH(QString, stored);
    QFETCH(QString, server);
    QFETCH(bool, offered);
    // Every row opens its own ini file named after its data tag, so a CDFSVersion stored by one
    // row cannot leak into the "no stored version" row.
    TestSupport::ground().settings().open(
        mWork.filePath(QStringLiteral("cdfs-%1.ini").arg(QTest::currentDataTag())));
    // The check is isNull, not isEmpty: only the null row leaves the key unwritten.
    if (!stored.isNull())
        TestSupport::ground().settings().setValue(TSettingKey::CDFSVersion, stored);
    TMainManager manager(TestSupport::ground());
    QSignalSpy offers(&manager, &TMainManager::updateAvailable);
    TVersionInfo info;
    info.kind = TVersionKind::CDFSImage;
    info.version = server;
    manager.receiveCDFSInfo(info);
    // An offer is made only when the server's version is newer. The received info is stored either
    // way, as the next check shows.
    QCOMPARE(offers.count(), offered ? 1 : 0);
    QCOMPARE(manager.cdfsVersionInfo().version, server);
}

// The library works on its thread while the GUI thread keeps reading the mirror; any Qt
// warning (threads, pixmaps) fails the test.
void TestMainManager::guiReadsWhileLibraryBuildsBooks()
{
    QTemporaryDir pen;
    // The wanted list $mivo/tbd.txt holds ids 1 to 2000, one per line, so the library has 2000
    // books to build.
    QDir(pen.path()).mkdir("$mivo");
    QByteArray wanted;
    for (int id = 1; id <= 2000; ++id)
        wanted += QByteArray::number(id) + "\n";
    QFile list(QDir(pen.path()).filePath("$mivo/tbd.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(wanted);
    list.close();
    const QString root = pen.path();
    TestSupport::setVolumes([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    QVERIFY(TestSupport::ground().pen().detectPen());

    // The library is created with new and freed by deleteLater when the thread finishes, after its
    // event loop stops, rather than by this function's scope.
    TLibrary *library = new TLibrary(TestSupport::ground());
    QThread thread;
    library->moveToThread(&thread);
    TBookModelMirror mirror;
    mirror.attach(library->publisher());
    // Sorting is enabled before the thread starts, so rows are sorted as they arrive.
    mirror.proxyModel().sort(0);
    // The library has been moved to the thread, so startup runs on that thread once it starts.
    connect(&thread, &QThread::started, library, &TLibrary::startup);
    connect(&thread, &QThread::finished, library, &QObject::deleteLater);

    auto warnings = std::make_unique<TestSupport::WarningCatcher>();
    thread.start();
    QElapsedTimer timer;
    timer.start();
    int reads = 0;
    // For up to 60 s, events are processed so that the mirror receives updates, and every seventh
    // row is read in the display, decoration and book roles. The loop ends early once all 2000
    // rows exist and book 2000's thumbnail has been requested.
    while (timer.elapsed() < 60000) {
        QCoreApplication::processEvents();
        const int rows = mirror.proxyModel().rowCount();
        for (int row = 0; row < rows; row += 7) {
            const QModelIndex index = mirror.proxyModel().index(row, 0);
            // The bool adds 0 or 1, so only non-empty titles count as reads.
            reads += index.data(Qt::DisplayRole).toString().size() > 0;
            index.data(Qt::DecorationRole);
            index.data(TBookModel::BookRole).value<std::shared_ptr<TBook>>();
        }
        if (rows == 2000) {
            const auto book = TBookModel::book(mirror.model().bookItem(2000));
            if (book && book->files[TBookFileType::Thumbnail].state == TBookState::Requested)
                break;
        }
    }
    // The thread is stopped and joined before the warnings are read, so nothing from the library
    // can arrive after the check.
    thread.quit();
    thread.wait();
    const QStringList messages = warnings->messages();
    warnings.reset();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(mirror.proxyModel().rowCount(), 2000);
    QVERIFY(reads > 0);
    // Sorted by id, and book 0 is not a row.
    QCOMPARE(mirror.proxyModel().index(0, 0).data(TBookModel::BookIdRole).toInt(), 1);
    QCOMPARE(mirror.proxyModel().index(1999, 0).data(TBookModel::BookIdRole).toInt(), 2000);
    TestSupport::setVolumes([] { return QList<TVolume>(); });
}

// A regular file named like the book folder is no book folder, and nothing may replace it:
// the pen is found but unusable, and nothing counts as being on it.
void TestMainManager::bookFolderNameTakenByAFile()
{
    QTemporaryDir pen;
    QFile file(QDir(pen.path()).filePath("$mivo"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a folder");
    file.close();
    const QString root = pen.path();
    TestSupport::setVolumes([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    // Detection fails even though the root path is still recorded, and isOnPen rejects the root
    // itself. The final check shows that the file was not replaced by a folder.
    QVERIFY(!TestSupport::ground().pen().detectPen());
    QCOMPARE(TestSupport::ground().pen().penRootPath(), root);
    QVERIFY(!TestSupport::ground().pen().isOnPen(root));
    QVERIFY(QFileInfo(file.fileName()).isFile());
    TestSupport::setVolumes([] { return QList<TVolume>(); });
}

int main(int argc, char *argv[])
{
    // The folders are isolated before the application object exists. data outlives qExec because
    // it is destroyed only when main returns.
    QTemporaryDir data;
    TestSupport::isolateFolders(data.path());
    QGuiApplication app(argc, argv);
    TestMainManager test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainmanager.moc"
