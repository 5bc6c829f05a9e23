// The real mivo binary killed in the middle of a 64 MB container and started again: the second
// run asks the server only for the rest (the part kept in the user's cache folder), the book
// ends complete and verified, and the bytes sent over both runs stay under 1.3 times the size.
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"
#include "penvolume.h"
#include "library/tbook.h"
#include "testenv.h"
#include "threadedbookserver.h"

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace
{
// 64 MiB is 67,108,864 bytes. The pen is mounted at four times this (256 MiB), and the bytes sent
// over both runs may reach at most 1.3 times it.
constexpr qint64 ContainerSize = 64 * 1024 * 1024;
// At this rate the whole container takes about 4 s, so the 2 s wait in killedRunResumes cuts the
// first run near its middle.
constexpr qint64 Rate = 16 * 1024 * 1024; // bytes per second: the first run lasts long enough to be cut
} // namespace

// Runs the real mivo binary as a child process against a threaded local server. The server's
// requestServed handler runs on the server's thread and counts only the container request, so the
// test thread reads its totals under mMutex.
class TestResumeRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void killedRunResumes();

private:
    void startMivo();
    QString bookFolder() const { return mPen.bookFolderPath(); }

    QTemporaryDir mEnv;
    QTemporaryDir mCatalogue;
    TestSupport::PenVolume mPen;
    TestSupport::ThreadedBookServer mBookServer;
    // Points into mBookServer and does not own it; it is cleared after the server stops.
    BookServer *mServer = nullptr;
    QString mAuthority;
    SampleBook mBook;
    SampleBookDigests mDigests;
    QProcess mMivo;

    // Filled on the server's thread.
    QMutex mMutex;
    // Bytes sent for the container request, summed over both runs; firstRun takes a copy of it
    // after the kill.
    qint64 mWireBytes = 0;
    // One status per answered container request, in the order answered; the test expects exactly
    // {200, 206}.
    QList<int> mStatuses;
};

void TestResumeRun::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    // Without an executable mivo in MIVO_BIN_DIR the test fails here instead of being skipped.
    QVERIFY(QFileInfo(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo").isExecutable());
    QVERIFY(mEnv.isValid() && mCatalogue.isValid());

    QVERIFY(mBookServer.start(mCatalogue.path(), Rate));
    mServer = mBookServer.server();
    mAuthority = mBookServer.authority();

    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(QStringLiteral("http://") + mAuthority);
    mBook = CatalogueGenerator::sampleBooks(1, ContainerSize).first();
    mBook.area = QStringLiteral("en"); // books from the wanted list are asked for in English
    // Also fills mDigests; its fileMD5 is what the container on the pen must match at the end.
    QVERIFY2(generator.writeBook(mBook, &mDigests), qPrintable(generator.errorString()));

    // killedRunResumes builds the same path; the two must agree, or the handler counts nothing.
    const QString container = CatalogueLayout::containerRequestPath(mBook.id, "en", 0);
    // Direct connection: the lambda runs on the server's thread, which is why it takes the mutex.
    connect(
        mServer, &BookServer::requestServed, mServer,
        [this, container](const QString &path, int status, qint64 bytes) {
            if (path != container)
                return;
            QMutexLocker locker(&mMutex);
            mWireBytes += bytes;
            mStatuses << status;
        },
        Qt::DirectConnection);

    QVERIFY(mPen.mount(4 * ContainerSize));
    // The wanted list names the book followed by CRLF, so mivo fetches it as soon as it starts.
    QFile tbd(QDir(bookFolder()).filePath(QStringLiteral("tbd.txt")));
    QVERIFY(tbd.open(QIODevice::WriteOnly) && tbd.write(QByteArray::number(mBook.id) + "\r\n") > 0);
}

void TestResumeRun::cleanupTestCase()
{
    // A check that failed mid-test can leave a run alive; it is killed so the pen can be
    // unmounted.
    if (mMivo.state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(mMivo.processId()), SIGKILL);
        mMivo.waitForFinished(10000);
    }
    mBookServer.stop();
    mServer = nullptr;
    mPen.unmount();
}

void TestResumeRun::startMivo()
{
    // QVERIFY in this helper returns only from startMivo, so the calling test goes on after a
    // failure here.
    QVERIFY(TestSupport::prepareMivoRun(mMivo, mEnv.path(), mAuthority));
    mMivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo.setStandardOutputFile(QProcess::nullDevice());
    mMivo.start();
    QVERIFY(mMivo.waitForStarted());
}

void TestResumeRun::killedRunResumes()
{
    const QString container = CatalogueLayout::containerRequestPath(mBook.id, "en", 0);
    startMivo();
    QTRY_VERIFY_WITH_TIMEOUT(mServer->requestCount(container) == 1, 30000);
    QTest::qWait(2000); // about half of the container at the server's rate
    ::kill(static_cast<pid_t>(mMivo.processId()), SIGKILL);
    QVERIFY(mMivo.waitForFinished(10000));
    auto answers = [this] {
        QMutexLocker locker(&mMutex);
        return mStatuses.size();
    };
    // Waits until the cut request has been reported, so that firstRun below holds every byte of
    // the first run.
    QTRY_COMPARE_WITH_TIMEOUT(answers(), 1, 5000);
    qint64 firstRun = 0;
    {
        QMutexLocker locker(&mMutex);
        firstRun = mWireBytes;
    }
    // This lies between 16 MiB and 64 MiB. At 16 MiB/s, 2 s give about 32 MiB.
    QVERIFY2(firstRun > ContainerSize / 4 && firstRun < ContainerSize, qPrintable(QString::number(firstRun)));
    const QDir kept(mEnv.filePath("cache/mivo/partial"));
    // Exactly one kept part is required before the restart; with none, the second run could only
    // start again from byte 0.
    QCOMPARE(kept.entryList({"*.part"}, QDir::Files).size(), 1);

    mServer->setRate(0);
    startMivo();
    // The cache file is written once the book is done, so its appearance ends the wait.
    const QString cache = QDir(bookFolder()).filePath(bookFileName(mBook.id, "en", TBookFileType::Cache));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cache), 60000);
    QCOMPARE(TestSupport::md5Of(
                 QDir(bookFolder()).filePath(bookFileName(mBook.id, "en", TBookFileType::Container))),
             mDigests.fileMD5);
    QMutexLocker locker(&mMutex);
    // 200 is the first full request and 206 is the ranged resume. A second 200 would mean the
    // container was fetched again from the start.
    QCOMPARE(mStatuses, (QList<int>{200, 206}));
    qInfo("killed run and restart: %lld bytes on the wire for a %lld byte container (%.2f times; first run "
          "%lld)",
          mWireBytes, ContainerSize, double(mWireBytes) / double(ContainerSize), firstRun);
    // The limit is 87,241,523 bytes. For example, 32 MiB cut plus the remaining 32 MiB gives 1.0,
    // while fetching the whole container again after the cut would give about 1.5.
    QVERIFY2(mWireBytes <= qint64(1.3 * ContainerSize), qPrintable(QString::number(mWireBytes)));
    // Once the book is complete, neither the kept part nor its metadata may remain.
    QVERIFY(kept.entryList({"*.part", "*.meta"}, QDir::Files).isEmpty());
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestResumeRun, QCoreApplication)
#include "tst_resumerun.moc"
