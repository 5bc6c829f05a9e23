// Several transfers at once, end to end: the pen gets the same bytes as from one transfer at a
// time, and a transfer that stalls is retried from its kept part.
#include "testground.h"
#include "cataloguelayout.h"
#include "syncfixture.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QtTest>

class TestSyncTransfers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sameBytesAsOneAtATime();
    void stalledTransferResumes();

private:
    // Every file of the pen's book folder but the settings, by name, with its MD5.
    QMap<QString, QByteArray> penContents() const;
    bool syncDone(const QList<int> &ids) const;
    QMap<QString, QByteArray> syncAll(const QList<int> &ids, int transfers);

    QTemporaryDir mWork;
    SyncFixture mFix;
};

void TestSyncTransfers::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(mWork.isValid());
    QVERIFY(mFix.setUpProcess(mWork.path()));
}

void TestSyncTransfers::init()
{
    QVERIFY(mFix.setUpPen());
}

void TestSyncTransfers::cleanup()
{
    mFix.tearDown();
}

QMap<QString, QByteArray> TestSyncTransfers::penContents() const
{
    QMap<QString, QByteArray> contents;
    const QDir folder(QFileInfo(mFix.penFile(1, "en", TBookFileType::Cache)).absolutePath());
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (file.fileName() == QLatin1String("settings.ini"))
            continue;
        QFile f(file.absoluteFilePath());
        contents.insert(file.fileName(), f.open(QIODevice::ReadOnly)
                                             ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                             : QByteArray("<unreadable>"));
    }
    return contents;
}

// Every book has its cache file and the wanted list names none of them any more.
bool TestSyncTransfers::syncDone(const QList<int> &ids) const
{
    QFile wanted(
        QDir(QFileInfo(mFix.penFile(1, "en", TBookFileType::Cache)).absolutePath()).filePath("tbd.txt"));
    const QByteArray list = wanted.open(QIODevice::ReadOnly) ? wanted.readAll() : QByteArray();
    for (int id : ids) {
        if (!mFix.bookReady(id) || !QFile::exists(mFix.penFile(id, "en", TBookFileType::Cache)) ||
            list.contains(QByteArray::number(id)))
            return false;
    }
    return true;
}

QMap<QString, QByteArray> TestSyncTransfers::syncAll(const QList<int> &ids, int transfers)
{
    QByteArray wanted;
    for (int id : ids)
        wanted += QByteArray::number(id) + "\r\n";
    if (!mFix.writeWantedList(wanted))
        return {};
    TMainManagerConfig config = SyncFixture::shortConfig();
    config.network.maxTransfers = transfers;
    mFix.startManager(config);
    QElapsedTimer clock;
    clock.start();
    while (!syncDone(ids) && clock.elapsed() < 120000)
        QTest::qWait(50);
    if (!syncDone(ids))
        return {};
    QTest::qWait(300); // nothing more is written once all is done
    mFix.tearDownManager();
    return penContents();
}

// Many books of various sizes, a few answers delayed so transfers overlap: the files, the
// cache files and the wanted list on the pen are byte for byte those of a one-at-a-time run.
void TestSyncTransfers::sameBytesAsOneAtATime()
{
    QList<int> ids;
    for (int i = 0; i < 40; ++i) {
        const int id = 7000 + i;
        mFix.addToCatalogue(SyncFixture::sampleBook(id, 16 * 1024 + (i % 7) * 70 * 1024, i % 3 != 0));
        ids << id;
    }
    mFix.server()->setLatency(3);
    const QMap<QString, QByteArray> single = syncAll(ids, 1);
    QVERIFY(!single.isEmpty());
    QVERIFY(mFix.server()->peakAnswers() <= 2); // one transfer, and the probe beside it

    mFix.tearDown();
    QVERIFY(mFix.setUpPen());
    mFix.server()->setLatency(3);
    const QMap<QString, QByteArray> several = syncAll(ids, 4);
    mFix.server()->setLatency(0);
    QVERIFY(mFix.server()->peakAnswers() > 1);  // they did overlap
    QVERIFY(mFix.server()->peakAnswers() <= 5); // four transfers and a probe at most
    // Connections kept and reused: about one per slot, never more than six at once.
    QVERIFY2(mFix.server()->connectionCount() <= 6,
             qPrintable(QString::number(mFix.server()->connectionCount())));
    QVERIFY(mFix.server()->peakOpenConnections() <= 6);
    QCOMPARE(several.keys(), single.keys());
    for (auto it = single.cbegin(); it != single.cend(); ++it)
        QVERIFY2(several.value(it.key()) == it.value(), qPrintable(it.key()));
}

// A container stalls halfway: after the stall time-out it is aborted, its part kept, and the
// retry asks for the rest only.
void TestSyncTransfers::stalledTransferResumes()
{
    const int id = 7100;
    const SampleBookDigests digests = mFix.addToCatalogue(SyncFixture::sampleBook(id, 1024 * 1024, false));
    const QString path =
        CatalogueLayout::containerRequestPath(id, "en", TestSupport::ground().hardware().serialNumberValue());
    mFix.server()->setFailure(path, BookServer::StallMidBody, 512 * 1024);
    QVERIFY(mFix.writeWantedList(QByteArray::number(id) + "\r\n"));
    TMainManagerConfig config = SyncFixture::shortConfig();
    config.network.stallTimeoutMs = 1000;
    config.libraryRetryMs = 1500;
    mFix.startManager(config);
    QTRY_VERIFY_WITH_TIMEOUT(mFix.log().contains("Kept 524288 of 1048576 bytes of BookContainer"), 10000);
    QVERIFY(mFix.log().contains("Network error occured for BookContainer from " + path.toUtf8() +
                                ": TimeoutError"));
    mFix.server()->clearFailure(path);

    QTRY_VERIFY_WITH_TIMEOUT(mFix.bookReady(id), 15000);
    QVERIFY(mFix.log().contains("Resuming BookContainer from byte 524288 of 1048576"));
    QCOMPARE(mFix.server()->requestCount(path), 2);
    QCOMPARE(SyncFixture::md5Of(mFix.penFile(id, "en", TBookFileType::Container)), digests.fileMD5);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestSyncTransfers, QGuiApplication)
#include "tst_synctransfers.moc"
