/*
 * Builds a large container in the test catalogue, counts what the server sends for it, and drives
 * repeated downloads of it through a manager harness. setUp writes the file once and hooks the
 * server's requestServed signal. prepareTest and finishTest clear those counts and put the
 * server's range, rate, status and portal switches back around each test, so one test's settings
 * never reach the next. download notes where each attempt starts in the recorder's bookProgress,
 * so a test can split the progress it sees by attempt.
 */
#include "bigfilefixture.h"

#include "cataloguelayout.h"
#include "testenv.h"

#include <QtTest>

namespace NetworkTest
{

// Priority 1, with the expected MD5 carried on the request's parameters.
std::shared_ptr<TNetworkRequest> bigRequest(const QString &expectedMD5)
{
    auto request = bookRequest(TRequestType::BookContainer, BigBook, 1);
    request->parameters.expectedMD5 = expectedMD5;
    return request;
}

void BigFileFixture::setUp()
{
    mF.setUp();
    // The fixed seed gives the same bytes on every run.
    mBig = pattern(BigSize, 42);
    mBigFile = QDir(mF.catalogue->path())
                   .filePath(CatalogueLayout::booksFolder() + "/" +
                             CatalogueLayout::bookFileName(BigBook, "en", "ouf"));
    // QVERIFY returns from setUp on failure, so the MD5 below is then never taken.
    QVERIFY(TestSupport::writeFile(mBigFile, mBig));
    // The MD5 is read back from the written file, not from mBig.
    mBigMD5 = TestSupport::md5Of(mBigFile);
    // The lambda is added to mBytes for every answer to the big path, so a download that breaks
    // off and is asked for again counts both answers. Answers for any other file are ignored.
    QObject::connect(mF.server.get(), &BookServer::requestServed, mF.server.get(),
                     [this](const QString &path, int status, qint64 bytes) {
                         if (path != bigPath())
                             return;
                         mWireBytes += bytes;
                         mStatuses.append(status);
                     });
}

void BigFileFixture::prepareTest()
{
    mF.prepareTest();
    mF.server->setRangesHonoured(true);
    mF.server->setRate(0);
    mWireBytes = 0;
    mStatuses.clear();
    mAttemptStarts.clear();
}

void BigFileFixture::finishTest()
{
    mF.finishTest();
    mF.server->setRangesHonoured(true);
    mF.server->setRangeAnswer({});
    mF.server->setRate(0);
    mF.server->setStatusOverride(bigPath(), 0);
    mF.server->setPortal(false);
}

// For example, 96 MiB sent for the 64 MiB file prints 1.50 times.
void BigFileFixture::report(const char *scenario) const
{
    qInfo("%s: %lld bytes on the wire for a %lld byte file (%.2f times)", scenario, mWireBytes, BigSize,
          double(mWireBytes) / double(BigSize));
}

std::shared_ptr<TNetworkRequest> BigFileFixture::download(ManagerHarness &h, const QString &md5, int attempts)
{
    std::shared_ptr<TNetworkRequest> request;
    for (int i = 0; i < attempts; ++i) {
        // Each attempt uses a new request object.
        request = bigRequest(md5);
        // The response count is taken before appending, so the wait below only ends on an answer
        // that came after this attempt.
        const qsizetype answers = h.recorder->responses.size();
        mAttemptStarts.append(h.recorder->bookProgress.size());
        h.append(request);
        // If no answer comes within 60 s, the unanswered request is returned and no further
        // attempt is made.
        if (!QTest::qWaitFor([&] { return h.recorder->responses.size() > answers; }, 60000))
            return request;
        if (request->status == TRequestStatus::Success)
            return request;
    }
    // With attempts at 0 the loop never runs and this returns null.
    return request;
}

} // namespace NetworkTest
