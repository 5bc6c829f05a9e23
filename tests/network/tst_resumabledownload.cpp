// The kept part of one download on its own: which requests may keep one and what opening it
// hashes, what the head of a real answer from the book server means for it, what the end of
// the download leaves of it, how its length is recorded while the body comes, and how it is
// left for the temporary folder.
#include "network/tresumabledownload.h"

#include "loopbackbooks.h"
#include "network/thashpipe.h"
#include "network/tpartialstore.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace LoopbackTest;
using Head = TResumableDownload::Head;

Q_DECLARE_METATYPE(TResumableDownload::Head)

namespace
{

constexpr int Book = 815;
constexpr qint64 Held = 1000;   // bytes of the kept part the finish and record cases start from
constexpr qint64 Total = 10000; // and the whole file's length
enum class End { Moved, Kept, Gone };

} // namespace

Q_DECLARE_METATYPE(End)

class TestResumableDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { mBooks.setUp(); }
    void init();
    void cleanup();

    void opensWhatItMayResume_data();
    void opensWhatItMayResume();
    void judgesTheAnswer_data();
    void judgesTheAnswer();
    void endLeaves_data();
    void endLeaves();
    void recordsTheLength_data();
    void recordsTheLength();
    void handsOver_data();
    void handsOver();

private:
    // A part of request holding the first held bytes of bytes, as a download that broke off
    // leaves it.
    bool keep(const TNetworkRequest &request, const QByteArray &bytes, qint64 held);
    // What the next run finds of request's part: its held bytes (0: nothing to resume).
    qint64 found(const TNetworkRequest &request, QByteArray *data = nullptr) const;
    QStringList keptFiles() const;

    LoopbackBooks mBooks;
    QThreadPool mPool;
    QByteArray mBuffer;
    QString mFolder;
    std::unique_ptr<TPartialStore> mParts;
};

void TestResumableDownload::init()
{
    mBooks.prepareTest();
    mFolder = mBooks.folder(QStringLiteral("parts"));
    mParts = std::make_unique<TPartialStore>(mFolder);
    QVERIFY(mParts->isUsable());
}

void TestResumableDownload::cleanup()
{
    mPool.waitForDone();
    mParts.reset();
    mBooks.finishTest();
}

bool TestResumableDownload::keep(const TNetworkRequest &request, const QByteArray &bytes, qint64 held)
{
    QStringList notes;
    TPartialStore::Part part = mParts->open(TResumableDownload::partKey(request), &notes);
    part.total = bytes.size();
    QFile data(part.dataPath);
    return data.open(QIODevice::WriteOnly) && data.write(bytes.left(held)) == held &&
           mParts->checkpoint(part, data, held);
}

qint64 TestResumableDownload::found(const TNetworkRequest &request, QByteArray *data) const
{
    QStringList notes;
    const TPartialStore::Part part =
        TPartialStore(mFolder).open(TResumableDownload::partKey(request), &notes);
    if (data)
        *data = TestSupport::readFile(part.dataPath);
    return part.held;
}

QStringList TestResumableDownload::keptFiles() const
{
    return QDir(mFolder).entryList(QDir::Files | QDir::Hidden);
}

void TestResumableDownload::opensWhatItMayResume_data()
{
    QTest::addColumn<TRequestType>("type");
    QTest::addColumn<qint64>("kept");       // bytes a kept part holds; 0: none
    QTest::addColumn<bool>("otherWriter");  // another download writes that part
    QTest::addColumn<bool>("folderUsable"); // the parts' folder can be made
    QTest::addColumn<bool>("opens");

    const auto container = TRequestType::BookContainer;
    QTest::newRow("container, nothing kept: from the first byte")
        << container << qint64(0) << false << true << true;
    QTest::newRow("container with a kept part") << container << qint64(300001) << false << true << true;
    QTest::newRow("script with a kept part")
        << TRequestType::BookScript << qint64(5) << false << true << true;
    QTest::newRow("description: never kept")
        << TRequestType::BookDescription << qint64(0) << false << true << false;
    QTest::newRow("part written by another download") << container << qint64(300001) << true << true << false;
    QTest::newRow("no folder for parts") << container << qint64(0) << false << false << false;
}

// A part that opens holds its bytes, hashed into the digest, and is written on after them; one
// that does not open leaves the digest and any other download's part as they were.
void TestResumableDownload::opensWhatItMayResume()
{
    QFETCH(TRequestType, type);
    QFETCH(qint64, kept);
    QFETCH(bool, otherWriter);
    QFETCH(bool, folderUsable);
    QFETCH(bool, opens);

    const auto request = bookRequest(type, Book);
    const QByteArray bytes = pattern(600007, 21);
    if (kept > 0)
        QVERIFY(keep(*request, bytes, kept));
    TPartialStore *parts = mParts.get();
    std::unique_ptr<TPartialStore> unusable;
    if (!folderUsable) {
        const QString file = QDir(mBooks.folder(QStringLiteral("x"))).filePath(QStringLiteral("file"));
        QVERIFY(TestSupport::writeFile(file, "not a folder"));
        unusable = std::make_unique<TPartialStore>(file + QStringLiteral("/parts"));
        parts = unusable.get();
    }
    THashPipe otherDigest(&mPool);
    TResumableDownload other(parts, 4194304, 500);
    if (otherWriter)
        QVERIFY(other.open(*request, otherDigest, mBuffer));

    THashPipe digest(&mPool);
    TResumableDownload part(parts, 4194304, 500);
    QCOMPARE(part.open(*request, digest, mBuffer), opens);
    QCOMPARE(part.isActive(), opens);
    if (opens) {
        QCOMPARE(part.held(), kept);
        QCOMPARE(part.total(), kept > 0 ? qint64(bytes.size()) : qint64(-1));
        QCOMPARE(part.file()->pos(), kept);
        QCOMPARE(QString::fromLatin1(digest.resultNow().toHex()), md5Hex(QByteArrayView(bytes).first(kept)));
    } else {
        QCOMPARE(QString::fromLatin1(digest.resultNow().toHex()), md5Hex(QByteArray()));
    }
    if (otherWriter) {
        QCOMPARE(other.held(), kept);
        QCOMPARE(TestSupport::readFile(other.file()->fileName()), bytes.left(kept));
    }
}

void TestResumableDownload::judgesTheAnswer_data()
{
    QTest::addColumn<bool>("kept"); // a part of Cut bytes: the rest is asked for
    QTest::addColumn<bool>("ranges");
    QTest::addColumn<int>("rangeStatus");
    QTest::addColumn<qint64>("startShift");
    QTest::addColumn<qint64>("totalShift");
    QTest::addColumn<BookServer::Failure>("failure");
    QTest::addColumn<Head>("head");
    QTest::addColumn<qint64>("dataAfter");      // bytes in the part's file after the judgement
    QTest::addColumn<bool>("recordAfter");      // its record is still there
    QTest::addColumn<bool>("totalKnown");       // the whole file's length is known
    QTest::addColumn<qint64>("keptAfterBreak"); // held after a break 1000 body bytes later; 0: gone

    const auto none = BookServer::None;
    const qint64 cut = 700000;
    QTest::newRow("the rest of the part: appended") << true << true << 206 << qint64(0) << qint64(0) << none
                                                    << Head::Append << cut << true << true << cut + 1000;
    QTest::newRow("the whole file to the range: emptied, filled from its start")
        << true << false << 206 << qint64(0) << qint64(0) << none << Head::Whole << qint64(0) << true << true
        << qint64(1000);
    QTest::newRow("the rest from another byte: asked again")
        << true << true << 206 << qint64(-1000) << qint64(0) << none << Head::StartOver << qint64(0) << false
        << false << qint64(0);
    QTest::newRow("a range of another total: asked again")
        << true << true << 206 << qint64(0) << qint64(1) << none << Head::StartOver << qint64(0) << false
        << false << qint64(0);
    QTest::newRow("416 to the range: asked again")
        << true << true << 416 << qint64(0) << qint64(0) << none << Head::StartOver << qint64(0) << false
        << false << qint64(0);
    QTest::newRow("503 to the range: not trusted any more")
        << true << true << 503 << qint64(0) << qint64(0) << none << Head::Dropped << cut << true << true
        << qint64(0);
    QTest::newRow("first answer: its length is the whole file's")
        << false << true << 206 << qint64(0) << qint64(0) << none << Head::Append << qint64(0) << false
        << true << qint64(1000);
    QTest::newRow("first answer 404: not the part's")
        << false << true << 206 << qint64(0) << qint64(0) << BookServer::NotFound << Head::Rejected
        << qint64(0) << false << false << qint64(0);
}

// The head of a real answer from the book server to the part's range (or to a first request),
// what it leaves of the part at once, and what a break of the body right after it keeps.
void TestResumableDownload::judgesTheAnswer()
{
    QFETCH(bool, kept);
    QFETCH(bool, ranges);
    QFETCH(int, rangeStatus);
    QFETCH(qint64, startShift);
    QFETCH(qint64, totalShift);
    QFETCH(BookServer::Failure, failure);
    QFETCH(Head, head);
    QFETCH(qint64, dataAfter);
    QFETCH(bool, recordAfter);
    QFETCH(bool, totalKnown);
    QFETCH(qint64, keptAfterBreak);

    constexpr qint64 cut = 700000;
    const auto request = bookRequest(TRequestType::BookContainer, Book);
    const QByteArray bytes = pattern(2 * 1048576 + 3, 22);
    QVERIFY(mBooks.put(*request, bytes));
    if (kept)
        QVERIFY(keep(*request, bytes, cut));
    BookServer *server = mBooks.server();
    server->setRangesHonoured(ranges);
    server->setRangeAnswer({.status = rangeStatus, .startShift = startShift, .totalShift = totalShift});
    server->setFailure(request->url, failure);

    THashPipe digest(&mPool);
    TResumableDownload part(mParts.get(), 4194304, 500);
    QVERIFY(part.open(*request, digest, mBuffer));
    QCOMPARE(part.held(), kept ? cut : 0);

    QNetworkAccessManager access;
    QNetworkRequest get(mBooks.url(*request));
    if (kept)
        get.setRawHeader("Range", "bytes=" + QByteArray::number(cut) + '-');
    std::unique_ptr<QNetworkReply> reply(access.get(get));
    QSignalSpy headSeen(reply.get(), &QNetworkReply::metaDataChanged);
    QTRY_VERIFY_WITH_TIMEOUT(!headSeen.isEmpty() || reply->isFinished(), 30000);
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QCOMPARE(part.judgeHead(*reply, code, kept, kept ? cut : 0), head);
    reply->abort();

    QCOMPARE(QFileInfo(part.file()->fileName()).size(), dataAfter);
    QCOMPARE(keptFiles().filter(QStringLiteral(".meta")).size(), recordAfter ? 1 : 0);
    QCOMPARE(part.total(), totalKnown ? qint64(bytes.size()) : qint64(-1));

    // 1000 bytes of the body arrive, then the connection breaks.
    const bool accepted = head == Head::Append || head == Head::Whole;
    const qint64 from = head == Head::Append ? part.held() : 0;
    qint64 written = from;
    if (accepted) {
        QCOMPARE(part.file()->write(bytes.mid(from, 1000)), qint64(1000));
        written += 1000;
    }
    TRequestStatus status = TRequestStatus::ConnectionFailed;
    part.finish(status, request, {.written = written, .accepted = accepted});
    QByteArray data;
    QCOMPARE(found(*request, &data), keptAfterBreak);
    QVERIFY(data == bytes.left(keptAfterBreak));
    if (keptAfterBreak == 0)
        QCOMPARE(keptFiles(), QStringList());
}

void TestResumableDownload::endLeaves_data()
{
    QTest::addColumn<TRequestStatus>("status");
    QTest::addColumn<qint64>("written"); // bytes of the file in the part at the end
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("overLimit");
    QTest::addColumn<bool>("dropped"); // the book was deleted meanwhile
    QTest::addColumn<End>("end");

    const auto failed = TRequestStatus::ConnectionFailed;
    const auto cancelled = TRequestStatus::Cancelled;
    QTest::newRow("whole: moved to its file")
        << TRequestStatus::Success << Total << true << false << false << false << End::Moved;
    QTest::newRow("broken off: kept")
        << failed << qint64(6000) << true << false << false << false << End::Kept;
    QTest::newRow("cancelled: kept") << cancelled << qint64(6000) << true << false << false << false
                                     << End::Kept;
    QTest::newRow("broken off before a new byte: kept")
        << failed << Held << true << false << false << false << End::Kept;
    QTest::newRow("answer not accepted: gone")
        << failed << qint64(6000) << false << false << false << false << End::Gone;
    QTest::newRow("the part could not be written: gone")
        << TRequestStatus::DeviceError << qint64(6000) << true << false << false << false << End::Gone;
    QTest::newRow("more than the file may be: gone")
        << failed << qint64(6000) << true << false << true << false << End::Gone;
    QTest::newRow("book deleted meanwhile: gone")
        << cancelled << qint64(6000) << true << false << false << true << End::Gone;
    QTest::newRow("a web page in place of the rest: held bytes stay")
        << failed << Held << false << true << false << false << End::Kept;
    QTest::newRow("a web page, the book deleted meanwhile: gone")
        << failed << Held << false << true << false << true << End::Gone;
}

// What the end of a download leaves of a part that held Held bytes: the whole file at the
// request's place, a part the next run resumes from the bytes written, or nothing; and the part
// is free for the next download.
void TestResumableDownload::endLeaves()
{
    QFETCH(TRequestStatus, status);
    QFETCH(qint64, written);
    QFETCH(bool, accepted);
    QFETCH(bool, refused);
    QFETCH(bool, overLimit);
    QFETCH(bool, dropped);
    QFETCH(End, end);

    const auto request = bookRequest(TRequestType::BookContainer, Book);
    const QByteArray bytes = pattern(Total, 23);
    QVERIFY(keep(*request, bytes, Held));
    const QString target = QDir(mBooks.folder(QStringLiteral("downloads"))).filePath(request->fileName);
    request->file = std::make_unique<QFile>(target);

    THashPipe digest(&mPool);
    TResumableDownload part(mParts.get(), 4194304, 500);
    QVERIFY(part.open(*request, digest, mBuffer));
    QCOMPARE(part.file()->write(bytes.mid(Held, written - Held)), written - Held);
    if (dropped)
        part.drop();
    const QString dataPath = part.file()->fileName();
    TRequestStatus after = status;
    part.finish(after, request,
                {.written = written, .accepted = accepted, .refused = refused, .overLimit = overLimit});

    QVERIFY(after == status);
    QVERIFY(!part.isActive());
    QVERIFY(!mParts->isWriting(dataPath));
    QByteArray data;
    switch (end) {
    case End::Moved:
        QVERIFY(TestSupport::readFile(target) == bytes);
        QCOMPARE(keptFiles(), QStringList());
        break;
    case End::Kept:
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(found(*request, &data), written);
        QVERIFY(data == bytes.left(written));
        break;
    case End::Gone:
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(keptFiles(), QStringList());
        break;
    }
}

void TestResumableDownload::recordsTheLength_data()
{
    QTest::addColumn<qint64>("more"); // bytes written after the held ones
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("recorded");

    QTest::newRow("enough new bytes: recorded") << qint64(5000) << true << Held + 5000;
    QTest::newRow("too few new bytes: not yet") << qint64(3000) << true << Held;
    QTest::newRow("answer not accepted: never") << qint64(5000) << false << Held;
}

// A run killed while the body comes finds the part at its last recorded length, whatever
// was written after it.
void TestResumableDownload::recordsTheLength()
{
    QFETCH(qint64, more);
    QFETCH(bool, accepted);
    QFETCH(qint64, recorded);

    const auto request = bookRequest(TRequestType::BookContainer, Book);
    const QByteArray bytes = pattern(Total, 24);
    QVERIFY(keep(*request, bytes, Held));
    {
        THashPipe digest(&mPool);
        TResumableDownload part(mParts.get(), 4096, 0);
        QVERIFY(part.open(*request, digest, mBuffer));
        QCOMPARE(part.file()->write(bytes.mid(Held, more)), more);
        part.checkpointIfDue(Held + more, accepted);
    } // the run ends here, without a finish
    QByteArray data;
    QCOMPARE(found(*request, &data), recorded);
    QVERIFY(data == bytes.left(recorded));
}

void TestResumableDownload::handsOver_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("handed");

    QTest::newRow("all it holds") << Held + 2000 << true;
    QTest::newRow("more than it holds") << Held + 2001 << false;
}

// Leaving the part for the temporary folder: its bytes go to the target and the part goes,
// or, when it holds fewer than asked for, the part stays as it was.
void TestResumableDownload::handsOver()
{
    QFETCH(qint64, length);
    QFETCH(bool, handed);

    const auto request = bookRequest(TRequestType::BookContainer, Book);
    const QByteArray bytes = pattern(Total, 25);
    QVERIFY(keep(*request, bytes, Held));
    THashPipe digest(&mPool);
    TResumableDownload part(mParts.get(), 4194304, 500);
    QVERIFY(part.open(*request, digest, mBuffer));
    QCOMPARE(part.file()->write(bytes.mid(Held, 2000)), qint64(2000));

    QFile target(QDir(mBooks.folder(QStringLiteral("downloads"))).filePath(request->fileName));
    QVERIFY(target.open(QIODevice::ReadWrite | QIODevice::NewOnly));
    QCOMPARE(part.handOver(target, length, mBuffer), handed);
    target.close();
    QCOMPARE(part.isActive(), !handed);
    if (handed) {
        QVERIFY(TestSupport::readFile(target.fileName()) == bytes.left(length));
        QCOMPARE(keptFiles(), QStringList());
    } else {
        QVERIFY(TestSupport::readFile(part.file()->fileName()) == bytes.left(Held + 2000));
        QCOMPARE(found(*request), Held);
    }
}

QTEST_GUILESS_MAIN(TestResumableDownload)
#include "tst_resumabledownload.moc"
