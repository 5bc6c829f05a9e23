// One download on its own, from its GET to its status, against the book server on loopback: a
// whole body stored with its MD5, every way an answer fails ended as that failure and never as
// a success, a file that cannot be stored ended before anything is written over, and a body
// broken off kept in its part and resumed from there with a range request.
#include "network/ttransfer.h"

#include "ground/tpartialfile.h"
#include "loopbackbooks.h"
#include "network/tpartialstore.h"
#include "network/tresumabledownload.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace LoopbackTest;

namespace
{

constexpr qint64 MiB = 1048576;
constexpr int Book = 4711;
constexpr int MissingBook = 999; // never in the catalogue
constexpr int StallMs = 2000;
constexpr int EndMs = 30000;

enum class Break { Dropped, Stalled, Cancelled, ShutDown };

} // namespace

Q_DECLARE_METATYPE(Break)

class TestTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mBooks.setUp(); }
    void init();
    void cleanup();

    void wholeBodyStoredWithItsMD5_data();
    void wholeBodyStoredWithItsMD5();
    void failureEndsAsSuch_data();
    void failureEndsAsSuch();
    void cannotStore_data();
    void cannotStore();
    void brokenOffThenResumed_data();
    void brokenOffThenResumed();

private:
    std::unique_ptr<TTransfer> transferOf(const std::shared_ptr<TNetworkRequest> &request);
    QString pathIn(const QString &folder, const TNetworkRequest &request) const;
    QStringList keptFiles() const;

    LoopbackBooks mBooks;
    QThreadPool mPool;
    std::unique_ptr<QNetworkAccessManager> mAccess;
    std::unique_ptr<TPartialStore> mParts;
    QString mPartsFolder;
};

void TestTransfer::init()
{
    mBooks.prepareTest();
    mAccess = std::make_unique<QNetworkAccessManager>();
    mPartsFolder = mBooks.folder(QStringLiteral("parts"));
    mParts = std::make_unique<TPartialStore>(mPartsFolder);
}

void TestTransfer::cleanup()
{
    mPool.waitForDone();
    mParts.reset();
    mAccess.reset();
    mBooks.finishTest();
}

std::unique_ptr<TTransfer> TestTransfer::transferOf(const std::shared_ptr<TNetworkRequest> &request)
{
    TTransferContext context;
    context.access = mAccess.get();
    context.parts = mParts.get();
    context.hashPool = &mPool;
    context.stallTimeoutMs = StallMs;
    return std::make_unique<TTransfer>(request, context, nullptr);
}

QString TestTransfer::pathIn(const QString &folder, const TNetworkRequest &request) const
{
    return QDir(mBooks.folder(folder)).filePath(request.fileName);
}

QStringList TestTransfer::keptFiles() const
{
    return QDir(mPartsFolder).entryList(QDir::Files | QDir::Hidden);
}

void TestTransfer::wholeBodyStoredWithItsMD5_data()
{
    QTest::addColumn<TRequestType>("type");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced"); // the answer names its length; else the close ends it

    QTest::newRow("description, hashed at its end") << TRequestType::BookDescription << qint64(5000) << true;
    QTest::newRow("thumbnail without a length")
        << TRequestType::BookThumbnail << 300 * 1024 + qint64(3) << false;
    QTest::newRow("container, hashed beside the receiving")
        << TRequestType::BookContainer << 3 * MiB + 17 << true;
    QTest::newRow("container without a length") << TRequestType::BookContainer << 3 * MiB + 17 << false;
}

// The file holds exactly the body, the MD5 in the request is the body's, and its identity is
// the file's as it is now; a kept part, if the body went through one, is gone.
void TestTransfer::wholeBodyStoredWithItsMD5()
{
    QFETCH(TRequestType, type);
    QFETCH(qint64, size);
    QFETCH(bool, announced);

    const auto request = bookRequest(type, Book);
    const QByteArray bytes = pattern(size, quint32(size));
    QVERIFY(mBooks.put(*request, bytes));
    if (!announced)
        mBooks.server()->setFailure(request->url, BookServer::CloseAfterBody);
    const QString path = pathIn(QStringLiteral("downloads"), *request);

    auto transfer = transferOf(request);
    QSignalSpy ended(transfer.get(), &TTransfer::ended);
    QSignalSpy progress(transfer.get(), &TTransfer::progress);
    transfer->start(mBooks.url(*request), path, QString());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, EndMs);

    QVERIFY2(request->status == TRequestStatus::Success, qPrintable(mBooks.log.dump()));
    QCOMPARE(request->file->fileName(), path);
    QVERIFY(!request->file->isOpen());
    QVERIFY(TestSupport::readFile(path) == bytes);
    QCOMPARE(request->parameters.md5, md5Hex(bytes));
    QCOMPARE(request->parameters.identity, TPartialFile::identity(path));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), size);
    QCOMPARE(keptFiles(), QStringList());
    QVERIFY(transfer->hasEnded());
}

void TestTransfer::failureEndsAsSuch_data()
{
    QTest::addColumn<TRequestType>("type");
    QTest::addColumn<int>("book");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<BookServer::Failure>("failure");
    QTest::addColumn<int>("statusOverride"); // 0: none
    QTest::addColumn<bool>("portal");
    QTest::addColumn<bool>("cancel"); // cancelled once the server has the request
    QTest::addColumn<TRequestStatus>("status");
    QTest::addColumn<bool>("inDoubt"); // worth a probe of the server

    const auto container = TRequestType::BookContainer;
    const auto description = TRequestType::BookDescription;
    const auto none = BookServer::None;
    const auto failed = TRequestStatus::ConnectionFailed;
    QTest::newRow("container the server does not have")
        << container << MissingBook << qint64(0) << none << 0 << false << false << TRequestStatus::NotFound
        << false;
    QTest::newRow("server error") << container << Book << 3 * MiB << BookServer::ServerError << 0 << false
                                  << false << failed << false;
    QTest::newRow("body dropped halfway")
        << description << Book << 600 * 1024 + qint64(1) << BookServer::DropMidBody << 0 << false << false
        << failed << false;
    QTest::newRow("silent server: stall time-out")
        << description << Book << qint64(5000) << BookServer::Stall << 0 << false << false << failed << true;
    QTest::newRow("body stops halfway: stall time-out")
        << description << Book << 600 * 1024 + qint64(1) << BookServer::StallMidBody << 0 << false << false
        << failed << true;
    QTest::newRow("cancelled while the server is silent")
        << description << Book << qint64(5000) << BookServer::Stall << 0 << false << true
        << TRequestStatus::Cancelled << false;
    QTest::newRow("web page in place of a container")
        << container << Book << 3 * MiB << none << 0 << true << false << failed << false;
    QTest::newRow("204 No Content") << TRequestType::BookThumbnail << Book << qint64(5000) << none << 204
                                    << false << false << failed << false;
    QTest::newRow("more than a description may hold")
        << description << Book << MiB + 1 << none << 0 << false << false << failed << false;
}

// No failure ends as a success or carries an MD5, and none leaves a kept part behind (none of
// these bodies could be resumed).
void TestTransfer::failureEndsAsSuch()
{
    QFETCH(TRequestType, type);
    QFETCH(int, book);
    QFETCH(qint64, size);
    QFETCH(BookServer::Failure, failure);
    QFETCH(int, statusOverride);
    QFETCH(bool, portal);
    QFETCH(bool, cancel);
    QFETCH(TRequestStatus, status);
    QFETCH(bool, inDoubt);

    const auto request = bookRequest(type, book);
    if (size > 0)
        QVERIFY(mBooks.put(*request, pattern(size, 3)));
    BookServer *server = mBooks.server();
    server->setFailure(request->url, failure);
    server->setStatusOverride(request->url, statusOverride);
    server->setPortal(portal);

    auto transfer = transferOf(request);
    QSignalSpy ended(transfer.get(), &TTransfer::ended);
    QSignalSpy doubt(transfer.get(), &TTransfer::serverInDoubt);
    transfer->start(mBooks.url(*request), pathIn(QStringLiteral("downloads"), *request), QString());
    if (cancel) {
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(request->url), 1, EndMs);
        transfer->cancel();
    }
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, EndMs);

    QVERIFY2(request->status == status,
             qPrintable(QStringLiteral("status %1\n").arg(int(request->status)) + mBooks.log.dump()));
    QVERIFY(request->parameters.md5.isEmpty());
    QCOMPARE(doubt.count(), inDoubt ? 1 : 0);
    QVERIFY(!request->file->isOpen());
    QCOMPARE(keptFiles(), QStringList());
}

void TestTransfer::cannotStore_data()
{
    QTest::addColumn<TRequestType>("type");
    QTest::addColumn<QString>("openError"); // why the caller found no place for the file
    QTest::addColumn<bool>("fileThere");    // a file of that name exists already
    QTest::addColumn<bool>("asks");         // the server is asked all the same

    QTest::newRow("no folder to store in")
        << TRequestType::BookDescription << "No temporary folder" << false << false;
    QTest::newRow("description already there") << TRequestType::BookDescription << QString() << true << false;
    // Its body goes to the kept part first; only the move to its place fails.
    QTest::newRow("container already there") << TRequestType::BookContainer << QString() << true << true;
}

// Ends as a device error, never before control returns to the caller, and never writes over a
// file that is there already.
void TestTransfer::cannotStore()
{
    QFETCH(TRequestType, type);
    QFETCH(QString, openError);
    QFETCH(bool, fileThere);
    QFETCH(bool, asks);

    const auto request = bookRequest(type, Book);
    QVERIFY(mBooks.put(*request, pattern(2 * MiB, 5)));
    const QString path = pathIn(QStringLiteral("downloads"), *request);
    const QByteArray before = "a file of the same name";
    if (fileThere)
        QVERIFY(TestSupport::writeFile(path, before));

    auto transfer = transferOf(request);
    QSignalSpy ended(transfer.get(), &TTransfer::ended);
    transfer->start(mBooks.url(*request), path, openError);
    QCOMPARE(ended.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, EndMs);

    QVERIFY2(request->status == TRequestStatus::DeviceError,
             qPrintable(QStringLiteral("status %1").arg(int(request->status))));
    QVERIFY(request->parameters.md5.isEmpty());
    QCOMPARE(mBooks.server()->requestCount(request->url), asks ? 1 : 0);
    if (fileThere)
        QCOMPARE(TestSupport::readFile(path), before);
    else
        QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(keptFiles(), QStringList());
}

void TestTransfer::brokenOffThenResumed_data()
{
    QTest::addColumn<Break>("how");
    QTest::addColumn<TRequestStatus>("status"); // of the broken transfer

    QTest::newRow("dropped by the server") << Break::Dropped << TRequestStatus::ConnectionFailed;
    QTest::newRow("stalled until the time-out") << Break::Stalled << TRequestStatus::ConnectionFailed;
    QTest::newRow("cancelled") << Break::Cancelled << TRequestStatus::Cancelled;
    QTest::newRow("the program ends") << Break::ShutDown << TRequestStatus::Pending;
}

// A container broken off leaves nothing at its file's place and its bytes in a kept part whose
// record matches its data; the next transfer of it asks for the rest only, and the file and
// its MD5 are those of the whole.
void TestTransfer::brokenOffThenResumed()
{
    QFETCH(Break, how);
    QFETCH(TRequestStatus, status);

    constexpr qint64 size = 3 * MiB + 17;
    constexpr qint64 cut = MiB + 5;
    const QByteArray bytes = pattern(size, 11);
    const auto first = bookRequest(TRequestType::BookContainer, Book);
    QVERIFY(mBooks.put(*first, bytes));
    BookServer *server = mBooks.server();
    if (how == Break::Dropped)
        server->addDrop(first->url, cut);
    else
        server->setFailure(first->url, BookServer::StallMidBody, cut);

    const TPartialStore::Key key = TResumableDownload::partKey(*first);
    const QString dataPath = mParts->dataPath(key.path);
    {
        auto transfer = transferOf(first);
        QSignalSpy ended(transfer.get(), &TTransfer::ended);
        transfer->start(mBooks.url(*first), pathIn(QStringLiteral("first"), *first), QString());
        if (how == Break::Cancelled || how == Break::ShutDown) {
            // Every byte sent is in the part (progress reports are thinned out, the file is not).
            QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(dataPath).size(), cut, EndMs);
            if (how == Break::Cancelled)
                transfer->cancel();
            else
                transfer.reset(); // as the manager's end does: nothing is emitted
        }
        if (transfer) {
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, EndMs);
        }
        QVERIFY2(ended.count() == (how == Break::ShutDown ? 0 : 1), qPrintable(mBooks.log.dump()));
        QVERIFY2(first->status == status,
                 qPrintable(QStringLiteral("status %1\n").arg(int(first->status)) + mBooks.log.dump()));
        QVERIFY(first->parameters.md5.isEmpty());
        QVERIFY(!QFileInfo::exists(first->file->fileName()));
    }

    // What the next run would find: a record no longer than the data it describes.
    const qint64 dataSize = QFileInfo(dataPath).size();
    QStringList notes;
    const TPartialStore::Part part = TPartialStore(mPartsFolder).open(key, &notes);
    QVERIFY2(part.held > 0 && part.held <= cut, qPrintable(QString::number(part.held)));
    QCOMPARE(part.total, size);
    QCOMPARE(dataSize, part.held);
    QCOMPARE(notes, QStringList());
    QVERIFY(TestSupport::readFile(dataPath) == bytes.left(part.held));

    server->clearFailures();
    QSignalSpy served(server, &BookServer::requestServed);
    const auto second = bookRequest(TRequestType::BookContainer, Book);
    auto transfer = transferOf(second);
    QSignalSpy ended(transfer.get(), &TTransfer::ended);
    QSignalSpy progress(transfer.get(), &TTransfer::progress);
    const QString path = pathIn(QStringLiteral("second"), *second);
    transfer->start(mBooks.url(*second), path, QString());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, EndMs);

    QVERIFY2(second->status == TRequestStatus::Success, qPrintable(mBooks.log.dump()));
    QVERIFY(TestSupport::readFile(path) == bytes);
    QCOMPARE(second->parameters.md5, md5Hex(bytes));
    // The rest only, and the progress counts the whole file from the bytes already held.
    const QVariantList rest{second->url, 206, size - part.held};
    QVERIFY2(served.contains(rest), qPrintable(mBooks.log.dump()));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.first(), (QVariantList{part.held, size}));
    QCOMPARE(progress.last(), (QVariantList{size, size}));
    QCOMPARE(keptFiles(), QStringList());
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
