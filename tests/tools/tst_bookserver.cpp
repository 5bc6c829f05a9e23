/*
 * Exercises one BookServer over loopback sockets with a shared QNetworkAccessManager, so later
 * requests may reuse a kept-alive connection. initTestCase makes the server and a temporary
 * catalogue of two sample books plus system and version files. Each test then sets a failure,
 * rate, range answer or other behaviour, sends requests through get and waits on them with finish.
 * cleanup puts the behaviours back and resets the request counts after every run, so tests can
 * expect exactly one request per path. closeDropsStalledConnections uses a second server of its
 * own.
 */
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

// The local book server over real loopback sockets, with a QNetworkAccessManager as client.
class TestBookServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // Each _data slot fills the rows its test slot then runs once each.
    void servesCatalogue_data();
    void servesCatalogue();
    void scriptFollowsTheFolder();
    void answersErrors_data();
    void answersErrors();
    void dropsMidBody_data();
    void dropsMidBody();
    void closesAfterBodyWithoutLength();
    void stallsUntilCleared_data();
    void stallsUntilCleared();
    void closeDropsStalledConnections();
    void probeAnswers_data();
    void probeAnswers();
    void countsRequestsInOrder();
    void limitsTheRate();
    void ranges_data();
    void ranges();
    void rangeAnswers_data();
    void rangeAnswers();
    void queuedDropsAtFileOffsets();
    void portalAnswersEveryPath();
    void statusOverride();
    void latencyAndConnections();

private:
    // Sends verb to path on the shared server, with a Range header only when range is not empty;
    // the caller owns the reply.
    QNetworkReply *get(const QString &path, const QByteArray &verb = "GET", const QByteArray &range = {});
    // Waits up to timeout milliseconds for the reply to finish, running the event loop meanwhile;
    // true once finished.
    static bool finish(QNetworkReply *reply, int timeout = 10000);
    QString catalogueFile(const QString &relative) const { return mDir.filePath(relative); }
    // Whole file contents, or empty when the file cannot be opened, so an empty result alone does
    // not show that the file exists.
    static QByteArray fileBytes(const QString &path);

    // Members are destroyed in reverse order: the network manager goes first, then the server, and
    // the catalogue folder is removed last.
    QTemporaryDir mDir;
    // Made in initTestCase and shared by every test; cleanup puts its settings back.
    std::unique_ptr<BookServer> mServer;
    // One manager for all requests, so answers in turn can share a kept-alive connection, which
    // the connectionCount checks rely on.
    QNetworkAccessManager mNetwork;
};

// Book 1001 (de) has a script and a 3 MiB + 17 container; book 1014 (en) has no script and an
// empty container.
void TestBookServer::initTestCase()
{
    QVERIFY(mDir.isValid());
    // The server serves the files below the temporary catalogue folder.
    mServer = std::make_unique<BookServer>(mDir.path());
    QVERIFY2(mServer->listen(), qPrintable(mServer->errorString()));
    QVERIFY(mServer->port() != 0);

    // Links written into the generated files use the server's base URL, so they lead back to this
    // server.
    CatalogueGenerator generator(mDir.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    QList<SampleBook> books = CatalogueGenerator::sampleBooks(2, 0);
    // The data rows below name these ids and areas, so the order returned is pinned here.
    QCOMPARE(books.at(0).id, 1001);
    QCOMPARE(books.at(1).id, 1014);
    // Set before writeBook, so the container written is 3,145,745 bytes, the size the range, drop
    // and stall rows compute with.
    books[0].containerSize = 3 * 1024 * 1024 + 17;
    QVERIFY(books.at(0).withScript && !books.at(1).withScript);
    for (const SampleBook &book : books)
        QVERIFY2(generator.writeBook(book), qPrintable(generator.errorString()));
    QVERIFY(generator.writeSystemFiles());
    SampleUpdate app = CatalogueGenerator::defaultAppUpdate();
    app.size = 70000;
    QVERIFY(generator.writeVersionFiles(app, CatalogueGenerator::defaultCdfsUpdate()));
}

// Runs after every test function and after each of its data rows. It puts back every behaviour a
// test may set, except the rate and the status override, which limitsTheRate and statusOverride
// set back themselves.
void TestBookServer::cleanup()
{
    mServer->clearFailures();
    // Counts start again at zero, so each test's requestCount checks see only its own requests.
    mServer->resetCounts();
    mServer->setBusyAnswer("NOTBUSY");
    mServer->setRangesHonoured(true);
    mServer->setRangeAnswer({});
    mServer->setPortal(false);
    mServer->setLatency(0);
}

QNetworkReply *TestBookServer::get(const QString &path, const QByteArray &verb, const QByteArray &range)
{
    QUrl url = mServer->baseUrl();
    // TolerantMode reads %XX in path as escapes instead of literal percent signs, so a path
    // holding %2F goes out as written.
    url.setPath(path, QUrl::TolerantMode);
    QNetworkRequest request(url);
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // The toolkit expects no body only from a HEAD sent as such.
    if (verb == "HEAD")
        return mNetwork.head(request);
    // Any other verb, GET included, goes out as a custom request without a body.
    return mNetwork.sendCustomRequest(request, verb);
}

bool TestBookServer::finish(QNetworkReply *reply, int timeout)
{
    // A reply that has already finished will not emit finished again, so a fresh spy would only
    // wait out the timeout.
    if (reply->isFinished())
        return true;
    QSignalSpy finished(reply, &QNetworkReply::finished);
    return finished.wait(timeout);
}

QByteArray TestBookServer::fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each row pairs a request path with the catalogue file it must return byte for byte. The sn part
// differs between rows (266, 0, -5) and the thumbnail row puts type before area, so passing rows
// show that neither changes which file is served.
void TestBookServer::servesCatalogue_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::newRow("description") << "/book-files/get-description/id/1001/area/de/sn/266/"
                                 << "books/01001_de.txt";
    QTest::newRow("container of 3 MiB + 17") << "/book-files/get/id/1001/area/de/type/archive/sn/266/"
                                             << "books/01001_de.ouf";
    QTest::newRow("empty container") << "/book-files/get/id/1014/area/en/type/archive/sn/0/"
                                     << "books/01014_en.ouf";
    QTest::newRow("thumbnail") << "/book-files/get/id/1001/type/thumb/area/de/sn/266/"
                               << "books/01001_de.png";
    QTest::newRow("script without area") << "/book-files/get/id/1001/type/script/sn/-5/"
                                         << "books/01001_de.script";
    QTest::newRow("system file") << "/system-files/get-by-name/name/tbd_49.mp3/sn/266/"
                                 << "system/tbd_49.mp3";
    QTest::newRow("program version file") << "/system-files/get-by-name/name/mivo_version_win.txt/sn/0/"
                                          << "system/mivo_version_win.txt";
    QTest::newRow("pen image version file") << "/system-files/get-by-name/name/cdfs_version.txt/sn/0/"
                                            << "system/cdfs_version.txt";
    QTest::newRow("update") << "/updates/mivo_setup_3.1.0.exe"
                            << "updates/mivo_setup_3.1.0.exe";
}

void TestBookServer::servesCatalogue()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    // Read before the existence check because the empty container of book 1014 also reads as
    // empty; only QFile::exists tells that case apart from an absent file.
    const QByteArray expected = fileBytes(catalogueFile(file));
    QVERIFY(QFile::exists(catalogueFile(file)));

    std::unique_ptr<QNetworkReply> reply(get(path));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The announced length must match as well, including 0 for the empty container.
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), expected.size());
    const QByteArray body = reply->readAll();
    QCOMPARE(body.size(), expected.size());
    QCOMPARE(QCryptographicHash::hash(body, QCryptographicHash::Md5),
             QCryptographicHash::hash(expected, QCryptographicHash::Md5));
    // Exactly one counted request, since every row has its own path and cleanup reset the counts.
    QCOMPARE(mServer->requestCount(path), 1);
}

// Scripts are found by listing the books folder, and that listing is kept while the folder
// stays unchanged: a script added or removed afterwards must still be what is served.
void TestBookServer::scriptFollowsTheFolder()
{
    const QString path = "/book-files/get/id/1001/type/script/sn/0/";
    const QString folder = catalogueFile("books");
    // An old time stamp makes the folder look settled, so its listing is kept.
    auto settle = [&folder] {
        // Sets both the access and the modification time of the folder to a minute ago.
        const struct timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), old, 0) == 0;
    };
    auto served = [this, &path] {
        std::unique_ptr<QNetworkReply> reply(get(path));
        return finish(reply.get()) ? reply->readAll() : QByteArray("no answer");
    };
    QVERIFY(settle());
    // Asked twice: the second answer comes from the listing kept after the first.
    QCOMPARE(served(), fileBytes(catalogueFile("books/01001_de.script")));
    QCOMPARE(served(), fileBytes(catalogueFile("books/01001_de.script")));

    // A script whose name sorts first is the one served, once it is there.
    QFile earlier(catalogueFile("books/01001_aa.script"));
    // Writing the new file changes the folder's modification time, so the next request lists the
    // folder again and finds the file at once.
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier script\r\n") > 0);
    earlier.close();
    QCOMPARE(served(), QByteArray("earlier script\r\n"));
    // Once the folder is settled again, the kept listing must already hold the new script.
    QVERIFY(settle());
    QCOMPARE(served(), QByteArray("earlier script\r\n"));

    // Removing the file changes the folder again, so the next answer falls back to the de script.
    QVERIFY(earlier.remove());
    QCOMPARE(served(), fileBytes(catalogueFile("books/01001_de.script")));
}

void TestBookServer::answersErrors_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("rule"); // 0 none, 1 exact path, 2 prefix, 3 pattern
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("status");

    const QString description = "/book-files/get-description/id/1001/area/de/sn/266/";
    // Rows with rule 0 set no failure and an empty key, so their status comes from the server's
    // own routing: an unknown id, a path without its final slash and an escaped ../ all give 404.
    QTest::newRow("unknown book") << QByteArray("GET") << "/book-files/get-description/id/4242/area/de/sn/1/"
                                  << 0 << "" << 0 << 404;
    QTest::newRow("missing trailing slash")
        << QByteArray("GET") << description.chopped(1) << 0 << "" << 0 << 404;
    QTest::newRow("system name leaving its folder")
        << QByteArray("GET") << "/system-files/get-by-name/name/..%2Fbooks%2F01001_de.txt/sn/1/" << 0 << ""
        << 0 << 404;
    // POST is refused with 405, while HEAD on the same path is answered with 200.
    QTest::newRow("POST") << QByteArray("POST") << description << 0 << "" << 0 << 405;
    QTest::newRow("HEAD") << QByteArray("HEAD") << description << 0 << "" << 0 << 200;
    // The confirmation path has no trailing slash and still gets 200, unlike the description path
    // in the missing trailing slash row.
    QTest::newRow("confirmation") << QByteArray("GET") << "/book-files/downloaded/id/1001/area/de/sn/266" << 0
                                  << "" << 0 << 200;
    // The told rows set a failure on the exact path; the expected status follows from the failure
    // kind, for example ServerError gives 500.
    QTest::newRow("told 404") << QByteArray("GET") << description << 1 << description
                              << int(BookServer::NotFound) << 404;
    QTest::newRow("told 405") << QByteArray("GET") << description << 1 << description
                              << int(BookServer::MethodNotAllowed) << 405;
    QTest::newRow("told 500") << QByteArray("GET") << description << 1 << description
                              << int(BookServer::ServerError) << 500;
    // A prefix rule catches any path beginning with /system-files/; the pattern rule catches a
    // path where /type/thumb/ sits in the middle.
    QTest::newRow("500 by prefix") << QByteArray("GET") << "/system-files/get-by-name/name/on.mp3/sn/1/" << 2
                                   << "/system-files/" << int(BookServer::ServerError) << 500;
    QTest::newRow("404 by pattern") << QByteArray("GET")
                                    << "/book-files/get/id/1001/type/thumb/area/de/sn/266/" << 3
                                    << "/type/thumb/" << int(BookServer::NotFound) << 404;
}

void TestBookServer::answersErrors()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, rule);
    QFETCH(QString, key);
    QFETCH(int, failure);
    QFETCH(int, status);
    // The int column turns back into the failure kind; with rule 0 it goes unused.
    const auto kind = BookServer::Failure(failure);
    if (rule == 1)
        mServer->setFailure(key, kind);
    else if (rule == 2)
        mServer->setFailurePrefix(key, kind);
    else if (rule == 3)
        mServer->setFailurePattern(QRegularExpression(key), kind);

    std::unique_ptr<QNetworkReply> reply(get(path, verb));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // Only the 200 rows may finish without a network error.
    QCOMPARE(reply->error() == QNetworkReply::NoError, status == 200);
    // A refused or failed request is still counted, exactly once.
    QCOMPARE(mServer->requestCount(path), 1);
}

void TestBookServer::dropsMidBody_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<qint64>("received");
    const QString container = "/book-files/get/id/1001/area/de/type/archive/sn/266/";
    const qint64 size = 3 * 1024 * 1024 + 17;
    // -1 leaves the cut to the server's default, half the file: 3,145,745 / 2 = 1,572,872 bytes
    // with integer division.
    QTest::newRow("half by default") << container << "books/01001_de.ouf" << qint64(-1) << size / 2;
    QTest::newRow("after 1000 bytes") << container << "books/01001_de.ouf" << qint64(1000) << qint64(1000);
    // With an empty body there is nothing to cut before, so the client gets no answer at all: zero
    // bytes and an error are expected.
    QTest::newRow("empty body: no answer") << "/book-files/get/id/1014/area/en/type/archive/sn/266/"
                                           << "books/01014_en.ouf" << qint64(-1) << qint64(0);
}

void TestBookServer::dropsMidBody()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(qint64, cutAt);
    QFETCH(qint64, received);
    const QByteArray expected = fileBytes(catalogueFile(file));
    // cutAt goes to the failure as its cut offset; -1 is the half-by-default row.
    mServer->setFailure(path, BookServer::DropMidBody, cutAt);

    std::unique_ptr<QNetworkReply> reply(get(path));
    QVERIFY(finish(reply.get()));
    const QByteArray body = reply->readAll();
    QCOMPARE(body.size(), received);
    // What did arrive must be the start of the file, not other bytes.
    QVERIFY(expected.startsWith(body));
    // Qt 6.4 sometimes ends such a reply without an error: only the announced length shows the
    // body is short.
    if (received > 0)
        QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), expected.size());
    else
        QVERIFY(reply->error() != QNetworkReply::NoError);
}

void TestBookServer::closesAfterBodyWithoutLength()
{
    const QString path = "/book-files/get/id/1001/area/de/type/archive/sn/266/";
    const QByteArray expected = fileBytes(catalogueFile("books/01001_de.ouf"));
    mServer->setFailure(path, BookServer::CloseAfterBody);

    std::unique_ptr<QNetworkReply> reply(get(path));
    QVERIFY(finish(reply.get()));
    // With no Content-Length and the connection closed after the answer, the client learns where
    // the body ends only from the close; the whole file must still arrive intact.
    QVERIFY(!reply->hasRawHeader("Content-Length"));
    QCOMPARE(reply->rawHeader("Connection"), QByteArray("close"));
    const QByteArray body = reply->readAll();
    QCOMPARE(body.size(), expected.size());
    QVERIFY(body == expected);
}

void TestBookServer::stallsUntilCleared_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("file"); // empty: the probe's answer
    QTest::addColumn<qint64>("partial");
    QTest::newRow("before the answer") << "/book-files/get/id/1001/type/thumb/area/de/sn/266/"
                                       << int(BookServer::Stall) << "books/01001_de.png" << qint64(0);
    // StallMidBody sends half the file first: 1,572,872 bytes.
    QTest::newRow("mid-body") << "/book-files/get/id/1001/area/de/type/archive/sn/266/"
                              << int(BookServer::StallMidBody) << "books/01001_de.ouf"
                              << qint64((3 * 1024 * 1024 + 17) / 2);
    // The busy probe has no catalogue file; its answer is the NOTBUSY that cleanup set.
    QTest::newRow("busy probe") << "/public/server-busy/" << int(BookServer::Stall) << "" << qint64(0);
}

void TestBookServer::stallsUntilCleared()
{
    QFETCH(QString, path);
    QFETCH(int, failure);
    QFETCH(QString, file);
    QFETCH(qint64, partial);
    const QByteArray expected = file.isEmpty() ? QByteArray("NOTBUSY") : fileBytes(catalogueFile(file));
    mServer->setFailure(path, BookServer::Failure(failure));

    std::unique_ptr<QNetworkReply> reply(get(path));
    // Waits until the server holds the connection and the client has exactly the partial bytes.
    QTRY_COMPARE_WITH_TIMEOUT(mServer->stalledConnections(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(reply->bytesAvailable(), partial, 5000);
    // Another 300 ms without change shows that the stall holds, rather than the data being slow.
    QTest::qWait(300);
    QVERIFY(!reply->isFinished());
    QCOMPARE(reply->bytesAvailable(), partial);

    // Clearing the failure resumes the held connection; the count of one afterwards shows the
    // request was completed, not sent again.
    mServer->clearFailure(path);
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(reply->readAll() == expected);
    QCOMPARE(mServer->stalledConnections(), 0);
    QCOMPARE(mServer->requestCount(path), 1);
}

void TestBookServer::closeDropsStalledConnections()
{
    // A second server of its own, so closing it leaves the shared one running.
    BookServer server(mDir.path());
    QVERIFY(server.listen());
    // The prefix / makes every request stall.
    server.setFailurePrefix("/", BookServer::Stall);
    QUrl url = server.baseUrl();
    url.setPath("/public/server-busy/");
    // Sent directly because get always targets the shared server.
    std::unique_ptr<QNetworkReply> reply(mNetwork.get(QNetworkRequest(url)));
    QTRY_COMPARE_WITH_TIMEOUT(server.stalledConnections(), 1, 5000);

    // Closing must also drop the held connection: the reply ends with an error and no connection
    // stays open.
    server.close();
    QVERIFY(finish(reply.get()));
    QVERIFY(reply->error() != QNetworkReply::NoError);
    QVERIFY(!server.isListening());
    QCOMPARE(server.openConnections(), 0);
}

void TestBookServer::probeAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("NOTBUSY") << QByteArray("NOTBUSY");
    QTest::newRow("BUSY") << QByteArray("BUSY");
    QTest::newRow("busy") << QByteArray("busy");
    QTest::newRow("NOTBUSY and a line break") << QByteArray("NOTBUSY\n");
}

void TestBookServer::probeAnswers()
{
    QFETCH(QByteArray, answer);
    // Whatever the busy answer holds is sent as it is, case and trailing line break included.
    mServer->setBusyAnswer(answer);
    std::unique_ptr<QNetworkReply> reply(get(CatalogueLayout::busyProbeRequestPath()));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), answer);
}

// Also: a slot on requestReceived can still fail the request it is told of (here the second probe).
void TestBookServer::countsRequestsInOrder()
{
    // The spy records every emission with its arguments, verb then path, for the checks at the
    // end.
    QSignalSpy received(mServer.get(), &BookServer::requestReceived);
    const QStringList paths = {"/public/server-busy/", "/system-files/get-by-name/name/on.mp3/sn/7/",
                               "/public/server-busy/"};
    // The count already includes the request being reported, so it reaches 2 on the third request,
    // the second probe; the failure set here still applies to that request, giving statuses 200,
    // 200, 500.
    connect(mServer.get(), &BookServer::requestReceived, this, [this](const QString &, const QString &path) {
        if (mServer->requestCount(path) == 2)
            mServer->setFailure(path, BookServer::ServerError);
    });
    QList<int> statuses;
    for (const QString &path : paths) {
        std::unique_ptr<QNetworkReply> reply(get(path));
        QVERIFY(finish(reply.get()));
        statuses << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }
    // This object outlives the test, so the slot is removed before later tests send requests;
    // cleanup clears the failure it set.
    disconnect(mServer.get(), &BookServer::requestReceived, this, nullptr);
    QCOMPARE(statuses, QList<int>({200, 200, 500}));
    // Paths are logged in arrival order, with duplicates kept.
    QCOMPARE(mServer->requestedPaths(), paths);
    QCOMPARE(mServer->requestCount("/public/server-busy/"), 2);
    QCOMPARE(mServer->requestCount("/system-files/get-by-name/name/on.mp3/sn/7/"), 1);
    QCOMPARE(received.count(), 3);
    QCOMPARE(received.at(1).at(0).toString(), QString("GET"));
    QCOMPARE(received.at(1).at(1).toString(), paths.at(1));
}

void TestBookServer::ranges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<bool>("honoured");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("from"); // first byte of the file in the body; -1: no body
    QTest::addColumn<QByteArray>("contentRange");
    // The container is 3,145,745 bytes, so its last byte is at 3,145,744.
    const qint64 size = 3 * 1024 * 1024 + 17;
    const QByteArray total = QByteArray::number(size);
    QTest::newRow("no range") << QByteArray() << true << 200 << qint64(0) << QByteArray();
    // An open-ended range starting inside the file is honoured: from 1000 gives 206 with bytes
    // 1000-3145744/3145745.
    QTest::newRow("from 1000") << QByteArray("bytes=1000-") << true << 206 << qint64(1000)
                               << "bytes 1000-" + QByteArray::number(size - 1) + "/" + total;
    QTest::newRow("last byte") << "bytes=" + QByteArray::number(size - 1) + "-" << true << 206 << size - 1
                               << "bytes " + QByteArray::number(size - 1) + "-" +
                                      QByteArray::number(size - 1) + "/" + total;
    QTest::newRow("at the end: 416") << "bytes=" + total + "-" << true << 416 << qint64(-1)
                                     << "bytes */" + total;
    // A closed range, or more than one range, is not honoured, and the whole file comes back with
    // 200.
    QTest::newRow("closed range: whole file")
        << QByteArray("bytes=0-99") << true << 200 << qint64(0) << QByteArray();
    QTest::newRow("two ranges: whole file")
        << QByteArray("bytes=0-,10-") << true << 200 << qint64(0) << QByteArray();
    // With ranges switched off the Range header is ignored and no Accept-Ranges is sent.
    QTest::newRow("ranges ignored") << QByteArray("bytes=1000-") << false << 200 << qint64(0) << QByteArray();
}

void TestBookServer::ranges()
{
    QFETCH(QByteArray, range);
    QFETCH(bool, honoured);
    QFETCH(int, status);
    QFETCH(qint64, from);
    QFETCH(QByteArray, contentRange);
    mServer->setRangesHonoured(honoured);
    const QByteArray expected = fileBytes(catalogueFile("books/01001_de.ouf"));
    std::unique_ptr<QNetworkReply> reply(
        get("/book-files/get/id/1001/area/de/type/archive/sn/266/", "GET", range));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    // An empty expected value also checks that the header is absent, since rawHeader returns empty
    // then.
    QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
    // Accept-Ranges depends only on the setting, whatever the status, the 416 row included.
    QCOMPARE(reply->rawHeader("Accept-Ranges"), honoured ? QByteArray("bytes") : QByteArray());
    const QByteArray body = reply->readAll();
    if (from < 0)
        QVERIFY(body.isEmpty());
    else
        QVERIFY(body == expected.mid(from));
}

void TestBookServer::rangeAnswers_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("answerStatus");
    QTest::addColumn<qint64>("startShift");
    QTest::addColumn<qint64>("totalShift");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("from"); // first byte of the file in the body; -1: the body is text
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("text");
    const qint64 size = 3 * 1024 * 1024 + 17;
    const QByteArray last = QByteArray::number(size - 1);
    const QByteArray total = QByteArray::number(size);
    const QByteArray from1000("bytes=1000-");
    // Shifts the start of a bytes=1000- answer by -100: the body starts at byte 900, and
    // Content-Range says 900 too.
    QTest::newRow("starts 100 bytes early, and says so")
        << from1000 << 206 << qint64(-100) << qint64(0) << 206 << qint64(900)
        << "bytes 900-" + last + "/" + total << QByteArray();
    QTest::newRow("starts 500 bytes late, and says so")
        << from1000 << 206 << qint64(500) << qint64(0) << 206 << qint64(1500)
        << "bytes 1500-" + last + "/" + total << QByteArray();
    // A shift of -5000 from 1000 would start at -4000, so it is held at 0 and the whole file comes
    // with a range from 0.
    QTest::newRow("shift kept inside the file")
        << from1000 << 206 << qint64(-5000) << qint64(0) << 206 << qint64(0)
        << "bytes 0-" + last + "/" + total << QByteArray();
    // totalShift changes only the total named in Content-Range, 3,145,746 here; the body still
    // runs from 1000 to the end.
    QTest::newRow("names another total")
        << from1000 << 206 << qint64(0) << qint64(1) << 206 << qint64(1000)
        << "bytes 1000-" + last + "/" + QByteArray::number(size + 1) << QByteArray();
    // Other statuses either keep the range header and body, as with 203, or send neither: 204 has
    // no body and 503 a short text.
    QTest::newRow("203 with the rest") << from1000 << 203 << qint64(0) << qint64(0) << 203 << qint64(1000)
                                       << "bytes 1000-" + last + "/" + total << QByteArray();
    QTest::newRow("204 without a body")
        << from1000 << 204 << qint64(0) << qint64(0) << 204 << qint64(-1) << QByteArray() << QByteArray();
    QTest::newRow("503 with a text") << from1000 << 503 << qint64(0) << qint64(0) << 503 << qint64(-1)
                                     << QByteArray() << QByteArray("503\n");
    // Without a Range header the answer setting, shifts included, is ignored and the whole file
    // comes with 200.
    QTest::newRow("no range: the whole file as ever")
        << QByteArray() << 503 << qint64(7) << qint64(1) << 200 << qint64(0) << QByteArray() << QByteArray();
    // A range at the end stays 416 whatever status the setting names.
    QTest::newRow("range at the end: still 416") << "bytes=" + total + "-" << 203 << qint64(-7) << qint64(0)
                                                 << 416 << qint64(-1) << "bytes */" + total << QByteArray();
}

void TestBookServer::rangeAnswers()
{
    QFETCH(QByteArray, range);
    QFETCH(int, answerStatus);
    QFETCH(qint64, startShift);
    QFETCH(qint64, totalShift);
    QFETCH(int, status);
    QFETCH(qint64, from);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, text);
    mServer->setRangeAnswer({.status = answerStatus, .startShift = startShift, .totalShift = totalShift});
    const QByteArray expected = fileBytes(catalogueFile("books/01001_de.ouf"));
    const QString path = "/book-files/get/id/1001/area/de/type/archive/sn/266/";
    // Twice on one connection: the first answer must leave the connection usable.
    int connections = -1;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<QNetworkReply> reply(get(path, "GET", range));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(reply->rawHeader("Content-Range"), contentRange);
        const QByteArray body = reply->readAll();
        if (from < 0)
            QCOMPARE(body, text);
        else
            QVERIFY(body == expected.mid(from));
        // Counted after the first answer, which has already opened or reused a connection.
        if (i == 0)
            connections = mServer->connectionCount();
    }
    // An unchanged count means the second request reused the connection, so the first answer's
    // body ended where its framing said.
    QCOMPARE(mServer->connectionCount(), connections);
}

void TestBookServer::queuedDropsAtFileOffsets()
{
    // Each request of the path takes the next drop; the offset counts in the file, so a range
    // answer is cut at the same place of the file; once none is left the answer is whole.
    const QString path = "/book-files/get/id/1001/area/de/type/archive/sn/266/";
    const QByteArray expected = fileBytes(catalogueFile("books/01001_de.ouf"));
    // Two drops are queued for the same path and used in the order they were added.
    mServer->addDrop(path, 1000000);
    mServer->addDrop(path, 2000000);
    QByteArray got;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<QNetworkReply> reply(
            get(path, "GET", got.isEmpty() ? QByteArray() : "bytes=" + QByteArray::number(got.size()) + "-"));
        QVERIFY(finish(reply.get()));
        got += reply->readAll();
        QCOMPARE(got.size(), i == 0 ? qint64(1000000) : i == 1 ? qint64(2000000) : qint64(expected.size()));
    }
    QVERIFY(got == expected);
}

void TestBookServer::portalAnswersEveryPath()
{
    // In portal mode every path, an unknown one included, gets 200 and the same HTML page instead
    // of its normal answer.
    mServer->setPortal(true);
    for (const QString &path : {QStringLiteral("/book-files/get/id/1001/area/de/type/archive/sn/266/"),
                                CatalogueLayout::busyProbeRequestPath(), QStringLiteral("/no/such/path")}) {
        std::unique_ptr<QNetworkReply> reply(get(path));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
        QCOMPARE(reply->readAll(), BookServer::portalPage());
    }
}

void TestBookServer::statusOverride()
{
    const QString path = "/book-files/get/id/1001/area/de/type/archive/sn/266/";
    // The override replaces the status of this path's answer.
    mServer->setStatusOverride(path, 503);
    std::unique_ptr<QNetworkReply> reply(get(path));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
    // A 204 has no body: the next answer on the connection is read as it was sent.
    mServer->setStatusOverride(path, 204);
    reply.reset(get(path));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    QVERIFY(reply->readAll().isEmpty());
    // Counted after the 204 answer; the comparison at the end shows that the 200 which follows
    // used the same connection.
    const int connections = mServer->connectionCount();
    // 0 removes the override, and the file is served whole again.
    mServer->setStatusOverride(path, 0);
    reply.reset(get(path));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QVERIFY(reply->readAll() == fileBytes(catalogueFile("books/01001_de.ouf")));
    QCOMPARE(mServer->connectionCount(), connections);
}

void TestBookServer::latencyAndConnections()
{
    // Every answer waits before its status line; answers in turn share one kept-alive connection.
    mServer->setLatency(150);
    // Drops the kept connections, so the three probes open exactly one new connection.
    mNetwork.clearConnectionCache();
    const int before = mServer->connectionCount();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<QNetworkReply> reply(get(CatalogueLayout::busyProbeRequestPath()));
        QVERIFY(finish(reply.get()));
        QCOMPARE(reply->readAll(), QByteArray("NOTBUSY"));
    }
    // Three answers in turn, each delayed 150 ms, take at least 450 ms.
    QVERIFY(clock.elapsed() >= 3 * 150);
    QCOMPARE(mServer->connectionCount() - before, 1);
}

// Generates main, which runs every private slot as a test; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestBookServer)
#include "tst_bookserver.moc"

void TestBookServer::limitsTheRate()
{
    // 3 MiB + 17 at 2 MiB/s cannot arrive in less than about 1.45 s (a burst of 100 KiB aside);
    // only the lower bound is checked, which a slow machine cannot break.
    const QString path = "/book-files/get/id/1001/area/de/type/archive/sn/0/";
    const QByteArray expected = fileBytes(catalogueFile("books/01001_de.ouf"));
    mServer->setRate(2 * 1024 * 1024);
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(get(path));
    // A longer limit than the default 10 s, so a slow machine still finishes.
    const bool finished = finish(reply.get(), 30000);
    const qint64 elapsed = clock.elapsed();
    // Set back before the checks, because a failing check returns at once and cleanup does not
    // reset the rate.
    mServer->setRate(0);
    QVERIFY(finished);
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), expected);
    // 1300 ms leaves a margin under the bound the rate gives: (3,145,745 - 102,400) / 2,097,152 ≈
    // 1.45 s.
    QVERIFY2(elapsed >= 1300, qPrintable(QString("took only %1 ms").arg(elapsed)));
}
