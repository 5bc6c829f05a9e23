// A real owner's day, end to end on real threads, the local book server and a real pen
// volume: the pen plugged in after the start, a new edition that never arrives, completion
// made durable in order, and a delete racing a result that is already on its way.
#include "ground/brenaini.h"
#include "testground.h"
#include "cataloguelayout.h"
#include "filesystem/tfilemanager.h"
#include "ground/tpartialfile.h"
#include "library/tbookmodel.h"
#include "library/tlibrary.h"
#include "syncfixture.h"
#include "syncsetup.h"
#include "testenv.h"

#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QtTest>
#include <atomic>

class TestPenDay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void settingsFollowThePen();
    void twoPensAtOneFolder();
    void samePenAtAnotherFolder();
    void newEditionThatNeverArrives();
    void completionDurableInOrder();
    void deleteWhileCopyResultQueued();

private:
    static QString settingsText(const QString &path);
    // Writes a pen's own settings file, as a pen that was used before holds it.
    static bool plantSettings(const QString &bookFolder, const QString &serial, const QString &locale,
                              const QString &language);
    // Mounts the fixture's pen with the given settings and points the core at it.
    bool setUpPenWith(const QString &serial, const QString &locale, const QString &language);
    QTemporaryDir mWork; // the working folder: the settings store lives here until a pen is found
    SyncFixture mFix;
};

void TestPenDay::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
    // A store opened on a pen found later gets the built-in host, as at every start.
    qputenv("MIVO_SERVER", mFix.server()->authority().toUtf8());
}

void TestPenDay::cleanup()
{
    TPartialFile::setSyncObserver({});
    mFix.tearDown();
}

QString TestPenDay::settingsText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decode(QStringConverter::Utf16BE);
    return QString(decode(file.readAll())).remove(QChar(0xFEFF));
}

bool TestPenDay::plantSettings(const QString &bookFolder, const QString &serial, const QString &locale,
                               const QString &language)
{
    QSettings::SettingsMap values;
    values.insert("serial", serial);
    values.insert("locale", locale);
    values.insert("language", language);
    values.insert("server", TPenSettings::defaultValue(TSettingKey::Server));
    QFile file(QDir(bookFolder).filePath("settings.ini"));
    return file.open(QIODevice::WriteOnly) && BrenaIni::write(file, values) && file.flush();
}

bool TestPenDay::setUpPenWith(const QString &serial, const QString &locale, const QString &language)
{
    if (!TestSupport::mountDetectedPen(mFix.pen(), 64 * 1024 * 1024) ||
        !plantSettings(mFix.pen().bookFolderPath(), serial, locale, language))
        return false;
    TestSupport::openPenSettings(mFix.pen());
    return true;
}

void TestPenDay::twoPensAtOneFolder()
{
    // Pen A syncs its book and is pulled; pen B, with the same label, is mounted at the same
    // folder. B is another pen: its own serial number in every request, its own language, and
    // nothing of A's written into B's file nor of B's into A's.
    QVERIFY(setUpPenWith("00:00:00:00:01:0A", "de_DE", "Deutsch"));
    mFix.addToCatalogue(SyncFixture::sampleBook(931, 32 * 1024, false));
    mFix.addToCatalogue(SyncFixture::sampleBook(932, 32 * 1024, false));
    QVERIFY(mFix.writeWantedList("931\r\n"));
    mFix.startManager();
    TMainManager *manager = mFix.manager();
    QSignalSpy connected(manager, &TMainManager::isDriveConnected);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(931), 20000);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(931, "en", 0x10A)), 1);
    const QString folder = mFix.pen().rootPath();
    const QString settingsA = QDir(mFix.pen().contentPath()).filePath("$mivo/settings.ini");
    QTest::qWait(300); // a write the sync asked for is done
    const QString textA = settingsText(settingsA);
    QVERIFY(textA.contains("locale=de_DE"));

    QVERIFY(mFix.pen().unplug());
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && !connected.last().at(0).toBool(), 5000);
    TestSupport::PenVolume penB;
    QVERIFY(penB.mount(64 * 1024 * 1024));
    QVERIFY(plantSettings(penB.bookFolderPath(), "00:00:00:00:02:0B", "it_IT", "Italiano"));
    {
        QFile tbd(QDir(penB.bookFolderPath()).filePath("tbd.txt"));
        QVERIFY(tbd.open(QIODevice::WriteOnly) && tbd.write("932\r\n") == 5);
    }
    QVERIFY(penB.unplug());
    QVERIFY(penB.replugAt(folder));

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(932), 20000);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(932, "en", 0x20B)), 1);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(932, "en", 0x10A)), 0);
    TGround &ground = TestSupport::ground();
    QCOMPARE(ground.languages().currentLanguage().locale, QStringLiteral("it_IT"));
    QCOMPARE(ground.hardware().serialNumber(), QStringLiteral("00:00:00:00:02:0B"));
    QTest::qWait(300);
    const QString textB = settingsText(QDir(penB.contentPath()).filePath("$mivo/settings.ini"));
    QVERIFY2(textB.contains("serial=00:00:00:00:02:0B") && textB.contains("locale=it_IT"), qPrintable(textB));
    QVERIFY2(!textB.contains("de_DE") && !textB.contains("01:0A"), qPrintable(textB));
    QCOMPARE(settingsText(settingsA), textA);
    mFix.tearDownManager();
    penB.unmount();
}

void TestPenDay::samePenAtAnotherFolder()
{
    // The pen is pulled, a value changes while it is away, and the desktop mounts it again at
    // another folder: the value reaches the pen there, and the folder it left stays empty.
    QVERIFY(setUpPenWith("00:00:00:00:03:0C", "en_US", "English"));
    mFix.addToCatalogue(SyncFixture::sampleBook(941, 32 * 1024, false));
    QVERIFY(mFix.writeWantedList("941\r\n"));
    mFix.startManager();
    QSignalSpy connected(mFix.manager(), &TMainManager::isDriveConnected);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(941), 20000);
    const QString left = mFix.pen().rootPath();

    QVERIFY(mFix.pen().unplug());
    QTRY_VERIFY_WITH_TIMEOUT(!connected.isEmpty() && !connected.last().at(0).toBool(), 5000);
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::Book, "4242");
    QTest::qWait(400); // the write is due now, and is held back
    QVERIFY(QDir(left).isEmpty());

    QTemporaryDir other;
    QVERIFY(mFix.pen().replugAt(other.path()));
    const QString moved = QDir(other.path()).filePath("$mivo/settings.ini");
    QTRY_COMPARE_WITH_TIMEOUT(ground.settings().filePath(), moved, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(settingsText(moved).contains("book=4242"), 5000);
    QVERIFY(settingsText(moved).contains("serial=00:00:00:00:03:0C"));
    QVERIFY(mFix.log().contains("Core: Settings store moved with the pen: " + moved.toUtf8()));
    QCOMPARE(ground.settings().lastBookId(), 4242);
    QTest::qWait(300);
    QVERIFY2(QDir(left).isEmpty(),
             qPrintable(QDir(left).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ")));
    mFix.tearDownManager();
    QVERIFY(mFix.pen().unplug()); // before its folder goes
}

void TestPenDay::settingsFollowThePen()
{
    // Started without a pen: the store is in the working folder.
    TGround &ground = TestSupport::ground();
    ground.settings().open(QDir(mWork.path()).filePath("settings.ini"));
    ground.settings().setValue(TSettingKey::Server, TPenSettings::defaultValue(TSettingKey::Server)); // as at start
    QVERIFY(!ground.pen().detectPen() || ground.pen().penRootPath().isEmpty());
    SampleUpdate cdfs{"3.6", "mivo_cdfs_01.iso", 512 * 1024, "2026-12-01", "Faster"};
    QVERIFY(mFix.writeUpdates(CatalogueGenerator::defaultAppUpdate(), cdfs));
    mFix.addToCatalogue(SyncFixture::sampleBook(901, 32 * 1024, false));
    mFix.startManager();
    TMainManager *manager = mFix.manager();
    QSignalSpy offers(manager, &TMainManager::updateAvailable);
    QSignalSpy finished(manager, &TMainManager::cdfsUpdateFinished);

    // The pen is plugged in later, with its own settings: serial number and language.
    QVERIFY(mFix.pen().mount(64 * 1024 * 1024));
    {
        QSettings penSettings(QDir(mFix.pen().bookFolderPath()).filePath("settings.ini"), BrenaIni::format());
        penSettings.setValue("serial", "00:00:12:34:56:78");
        penSettings.setValue("locale", "de_DE");
        penSettings.setValue("language", "Deutsch");
        penSettings.setValue("cdfsversion", "305");
    }
    QVERIFY(mFix.writeWantedList("901\r\n"));
    const qint64 serial = 0x12345678;

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(901), 20000);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(901, "en", serial)), 1);
    QCOMPARE(mFix.server()->requestCount(CatalogueLayout::descriptionRequestPath(901, "en", 0)), 0);
    QCOMPARE(ground.settings().filePath(), QDir(mFix.pen().bookFolderPath()).filePath("settings.ini"));
    QCOMPARE(ground.languages().currentLanguage().locale, QStringLiteral("de_DE"));
    QVERIFY(mFix.log().contains("Core: Settings store opened on the pen: "));

    // A pen update now records its image and version on the pen, not on the computer.
    TVersionInfo info;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const auto &args : offers)
                if (args.at(0).value<TVersionInfo>().kind == TVersionKind::CDFSImage)
                    info = args.at(0).value<TVersionInfo>();
            return info.kind == TVersionKind::CDFSImage;
        }(),
        10000);
    QVERIFY2(info.downloadLink.endsWith("mivo_cdfs_01.iso"),
             qPrintable(info.downloadLink + " " + info.version));
    manager->updateClicked(info);
    QVERIFY(finished.wait(20000));
    QVERIFY(finished.at(0).at(0).toBool());
    const QString onPen = QDir(mFix.pen().bookFolderPath()).filePath("settings.ini");
    QTRY_VERIFY_WITH_TIMEOUT(settingsText(onPen).contains("cdfsversion=3.6"), 5000);
    QVERIFY(settingsText(onPen).contains("active_cdfs=1"));
    QVERIFY(settingsText(onPen).contains("serial=00:00:12:34:56:78"));
    QVERIFY(!settingsText(QDir(mWork.path()).filePath("settings.ini")).contains("cdfsversion=3.6"));
}

void TestPenDay::newEditionThatNeverArrives()
{
    QVERIFY(mFix.setUpPen());
    const SampleBookDigests old = mFix.putOnPen(SyncFixture::sampleBook(911, 100 * 1024, true, "1.0"));
    QVERIFY(mFix.writeCache(911, "en", old.fileMD5, old.thumbMD5, old.scriptMD5));
    const QString description = mFix.penFile(911, "en", TBookFileType::Description);
    const QString oldDescription = SyncFixture::md5Of(description);
    const SampleBookDigests fresh =
        mFix.addToCatalogue(SyncFixture::sampleBook(911, 150 * 1024, false, "2.0"));
    QVERIFY(fresh.fileMD5 != old.fileMD5);
    // The serial number the requests carry is whatever the pen's settings hold by now.
    mFix.server()->setFailure(
        CatalogueLayout::containerRequestPath(911, "en", TestSupport::ground().hardware().serialNumberValue()),
        BookServer::NotFound);
    mFix.startManager();

    QTRY_VERIFY_WITH_TIMEOUT(
        mFix.log().contains("book 911: New edition 2.0 not available (Container is not on the server), "
                            "keeping version 1.0"),
        20000);
    QTest::qWait(500); // nothing of the abandoned edition may follow
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(911, "en", TBookFileType::Container)), old.fileMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(911, "en", TBookFileType::Thumbnail)), old.thumbMD5);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(911, "en", TBookFileType::Script)), old.scriptMD5);
    QCOMPARE(SyncFixture::md5Of(description), oldDescription);
    QFile cache(mFix.penFile(911, "en", TBookFileType::Cache));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QVERIFY(cache.readAll().contains("CachedContainerMD5: " + old.fileMD5.toLatin1()));
    QVERIFY(mFix.bookReady(911));
    QCOMPARE(mFix.book(911)->bookVersion, QStringLiteral("1.0"));
    QCOMPARE(mFix.iconPath(911), mFix.penFile(911, "en", TBookFileType::Thumbnail));
}

void TestPenDay::completionDurableInOrder()
{
    QVERIFY(mFix.setUpPen());
    struct Sync {
        TPartialFile::SyncKind kind;
        QString path;
    };
    QMutex mutex;
    QList<Sync> syncs;
    TPartialFile::setSyncObserver([&](TPartialFile::SyncKind kind, const QString &path) {
        QMutexLocker lock(&mutex);
        syncs.append({kind, path});
    });
    mFix.addToCatalogue(SyncFixture::sampleBook(921, 256 * 1024, true));
    QVERIFY(mFix.writeWantedList("5\r\n921\r\n"));
    mFix.startManager();
    const QString tbd = QDir(mFix.pen().bookFolderPath()).filePath("tbd.txt");
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile file(tbd);
            return file.open(QIODevice::ReadOnly) && file.readAll() == "5\r\n";
        }(),
        20000);
    TPartialFile::setSyncObserver({});

    const QString folder = QDir(mFix.pen().bookFolderPath()).absolutePath();
    const auto fileSync = [&](const QString &path) {
        for (qsizetype i = syncs.size() - 1; i >= 0; --i)
            if (syncs.at(i).kind == TPartialFile::SyncKind::File && syncs.at(i).path == path)
                return i;
        return qsizetype(-1);
    };
    const auto folderSyncAfter = [&](qsizetype from) {
        for (qsizetype i = from + 1; i < syncs.size(); ++i)
            if (syncs.at(i).kind == TPartialFile::SyncKind::Folder && syncs.at(i).path == folder)
                return i;
        return qsizetype(-1);
    };
    const qsizetype cache = fileSync(mFix.penFile(921, "en", TBookFileType::Cache));
    const qsizetype list = fileSync(QFileInfo(tbd).absoluteFilePath());
    QVERIFY(cache >= 0);
    QVERIFY(list >= 0);
    for (TBookFileType type : {TBookFileType::Description, TBookFileType::Thumbnail, TBookFileType::Container,
                               TBookFileType::Script}) {
        const qsizetype file = fileSync(mFix.penFile(921, "en", type));
        QVERIFY2(file >= 0, qPrintable(bookFileTypeName(type)));
        const qsizetype synced = folderSyncAfter(file);
        QVERIFY2(synced > file && synced < cache, qPrintable(bookFileTypeName(type)));
    }
    const qsizetype cacheFolder = folderSyncAfter(cache);
    QVERIFY(cacheFolder > cache);
    QVERIFY(list > cacheFolder);
    QVERIFY(folderSyncAfter(list) > list);
}

void TestPenDay::deleteWhileCopyResultQueued()
{
    QVERIFY(mFix.setUpPen());
    mFix.addToCatalogue(SyncFixture::sampleBook(931, 2 * 1024 * 1024, false));
    QVERIFY(mFix.writeWantedList("931\r\n"));
    mFix.startManager();
    TMainManager *manager = mFix.manager();
    TFileManager *files = manager->fileManager();
    TLibrary *library = manager->library();

    // While the container is copied, the library is held busy, so the copy's result waits in
    // its queue; the user's delete is sent while it waits.
    QSemaphore gate;
    std::atomic<bool> holding{false};
    std::atomic<bool> copied{false};
    connect(
        files, &TFileManager::bookFileCopyProgress, files,
        [&](int id, qlonglong, qlonglong total) {
            if (id == 931 && total > 1024 * 1024 && !holding.exchange(true))
                QMetaObject::invokeMethod(
                    library, [&gate] { gate.acquire(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(
        files, &TFileManager::fileOperationReady, files,
        [&](std::shared_ptr<TFileOperation> op) {
            if (op->kind == TFileOperationType::CopyBookFile && op->success &&
                op->parameters.fileType == TBookFileType::Container)
                copied = true;
        },
        Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(copied.load(), 20000);
    emit manager->deleteBook(931);
    gate.release();

    const QDir folder(mFix.pen().bookFolderPath());
    const auto bookFiles = [&folder] { return folder.entryList({"00931_*"}, QDir::Files); };
    QTRY_VERIFY_WITH_TIMEOUT(!mFix.book(931), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(bookFiles().isEmpty(), 5000);
    QTest::qWait(1000); // the queues drain: nothing of the book comes back
    QCOMPARE(bookFiles(), QStringList());
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestPenDay, QCoreApplication)
#include "tst_penday.moc"
