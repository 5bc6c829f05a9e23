// The kept parts' own rules: a full cache volume or a file too large to keep sends the
// download to the temporary folder; the folder is its owner's alone; parts are found by their
// path without the pen's serial number and pruned by age and by their total size, the part
// being written counted.
#include "bigfilefixture.h"
#include "isolatedprocess.h"
#include "network/tpartialstore.h"
#include "penvolume.h"
#include "testenv.h"

#include <QtTest>

#include <sys/stat.h>

using namespace NetworkTest;
using TestSupport::LogView;
using TestSupport::processLog;

class TestKeptParts : public QObject, private BigFileFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { setUp(); }
    void init() { prepareTest(); }
    void cleanup() { finishTest(); }

    void fullCacheVolume();
    void fileTooLargeToKeep();
    void keptFolderIsPrivate();
    void keyPath_data();
    void keyPath();
    void pruning();
};

void TestKeptParts::fullCacheVolume()
{
    // The kept parts' volume fills up a few MiB into the file: the download moves to the
    // temporary folder, as it did before anything was kept, and still arrives whole. What it
    // brings there is not kept when it breaks off, so the next attempt asks for all of it.
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for its tmpfs volume");
    TestSupport::PenVolume cache;
    QVERIFY(cache.mount(6 * MiB, false));
    TNetworkManager::Config config = mF.config();
    config.partialFolderPath = QDir(cache.rootPath()).filePath("kept");
    mF.server->addDrop(bigPath(), BigSize * 3 / 4);
    ManagerHarness h(config);
    LogView log = processLog();

    auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    QVERIFY2(log.contains("Could not write the kept part of BookContainer: No space left on device: "
                          "downloading into the temporary folder"),
             qPrintable(log.dump()));
    QVERIFY(QDir(config.partialFolderPath).entryList(QDir::Files).isEmpty());

    request = download(h, mBigMD5, 1);
    QVERIFY2(request->status == TRequestStatus::Success, qPrintable(log.dump()));
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(TestSupport::md5Of(request->file->fileName()), mBigMD5);
    QVERIFY(request->file->fileName().startsWith(mF.temp->path()));
    QCOMPARE(mStatuses, (QList<int>{200, 200}));
    QVERIFY(QDir(config.partialFolderPath).entryList(QDir::Files).isEmpty());
}

void TestKeptParts::fileTooLargeToKeep()
{
    // Kept parts may hold 32 MiB in all: the 64 MiB file goes to the temporary folder from its
    // first byte and is not kept when it breaks off; the part of another file, which would
    // have had to make room for it, stays.
    TNetworkManager::Config config = mF.config();
    config.partialMaxBytes = 32 * MiB;
    TPartialStore store(keptFolder(), config.partialMaxBytes);
    QVERIFY(store.isUsable());
    QStringList notes;
    TPartialStore::Part other = store.open({"/other/", QString(32, QLatin1Char('1')), -1}, &notes);
    QFile data(other.dataPath);
    QVERIFY(data.open(QIODevice::ReadWrite) && data.resize(20 * MiB));
    other.total = 30 * MiB;
    QVERIFY(store.checkpoint(other, data, 20 * MiB));
    data.close();

    mF.server->addDrop(bigPath(), BigSize / 2);
    ManagerHarness h(config);
    LogView log = processLog();
    auto request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("ConnectionFailed"));
    QVERIFY2(log.contains(QStringLiteral("BookContainer of %1 bytes cannot be kept: downloading into the "
                                         "temporary folder")
                              .arg(BigSize)),
             qPrintable(log.dump()));
    QCOMPARE(mF.keptBytes(), 20 * MiB);
    request = download(h, mBigMD5, 1);
    QCOMPARE(statusName(request->status), QStringLiteral("Success"));
    QCOMPARE(request->parameters.md5, mBigMD5);
    QCOMPARE(mStatuses, (QList<int>{200, 200}));
    QVERIFY(QFileInfo::exists(other.dataPath));
}

void TestKeptParts::keptFolderIsPrivate()
{
    // Made for its owner alone, whatever the process's umask lets through; one made earlier
    // with wider rights is narrowed.
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir base;
    const QString fresh = base.filePath("cache/mivo/partial");
    TPartialStore made(fresh);
    QVERIFY(made.isUsable());
    const QString earlier = base.filePath("earlier");
    QVERIFY(QDir().mkdir(earlier));
    TPartialStore narrowed(earlier);
    QVERIFY(narrowed.isUsable());
    ::umask(umaskBefore);
    for (const QString &folder : {fresh, earlier}) {
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
    }
}

void TestKeptParts::keyPath_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    QTest::newRow("container") << "/book-files/get/id/12345/area/en/type/archive/sn/266/"
                               << "/book-files/get/id/12345/area/en/type/archive/";
    QTest::newRow("script, negative serial number") << "/book-files/get/id/7/type/script/sn/-3/"
                                                    << "/book-files/get/id/7/type/script/";
    QTest::newRow("serial number 0") << "/book-files/get/id/7/type/thumb/area/de/sn/0/"
                                     << "/book-files/get/id/7/type/thumb/area/de/";
    QTest::newRow("an update link stays whole") << "http://example.com/sn/5/setup.exe"
                                                << "http://example.com/sn/5/setup.exe";
}

void TestKeptParts::keyPath()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(TPartialStore::keyPath(url), key);
}

void TestKeptParts::pruning()
{
    // Sparse parts: the sizes are real to the store, the disk holds next to nothing.
    QTemporaryDir folder;
    TPartialStore store(folder.path());
    auto make = [&](const QString &path, qint64 size, int daysAgo) {
        QStringList notes;
        TPartialStore::Part part = store.open({path, QString(32, QLatin1Char('1')), -1}, &notes);
        QFile data(part.dataPath);
        if (!data.open(QIODevice::ReadWrite) || !data.resize(size))
            return QString();
        part.total = size + 1;
        if (!store.checkpoint(part, data, size))
            return QString();
        data.close();
        QFile meta(part.metaPath);
        if (!meta.open(QIODevice::ReadWrite) ||
            !meta.setFileTime(QDateTime::currentDateTime().addDays(-daysAgo),
                              QFileDevice::FileModificationTime))
            return QString();
        return part.dataPath;
    };
    const QString oldest = make("/a/", 3 * 1024 * MiB, 10);
    const QString newer = make("/b/", 2 * 1024 * MiB, 1);
    const QString unused = make("/c/", 1024, TPartialStore::MaxAgeDays + 1);
    const QString recent = make("/d/", 1024, 9);
    QVERIFY(!oldest.isEmpty() && !newer.isEmpty() && !unused.isEmpty() && !recent.isEmpty());
    const QString orphan = folder.filePath("0123.part");
    QVERIFY(TestSupport::writeFile(orphan, "x"));

    QStringList notes;
    QVERIFY(store.prune(QString(), 0, &notes));
    QVERIFY(!QFileInfo::exists(unused));
    QVERIFY(!QFileInfo::exists(orphan));
    QVERIFY(!QFileInfo::exists(oldest)); // 5 GiB together: the oldest goes
    QVERIFY(QFileInfo::exists(newer));
    QVERIFY(QFileInfo::exists(recent));
    QCOMPARE(notes.size(), 2);

    // The part being written counts as the bytes it is to hold: a part that cannot fit even
    // alone leaves the others alone; one that fits beside some of them makes room.
    const QString written = make("/e/", MiB, 0);
    notes.clear();
    QVERIFY(!store.prune(written, 4 * 1024 * MiB + 1, &notes));
    QVERIFY(QFileInfo::exists(newer));
    QVERIFY(QFileInfo::exists(recent));
    // 2 GiB to come beside 2 GiB and 1 KiB: the older of the two others goes, though the part
    // holds only 1 MiB as yet.
    QVERIFY(store.prune(written, 2 * 1024 * MiB, &notes));
    QVERIFY(QFileInfo::exists(written));
    QVERIFY(QFileInfo::exists(newer));
    QVERIFY(!QFileInfo::exists(recent));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestKeptParts, QCoreApplication)
#include "tst_keptparts.moc"
