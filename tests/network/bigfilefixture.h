#pragma once

// The book server with a 64 MiB container, what it sent for that file, and a download that is
// asked for again after every failure, as the library does: the ground of the tests of
// downloads that break off and of their kept parts.
#include "networkfixture.h"

#include <QList>

namespace NetworkTest
{

constexpr int BigBook = 4242;
constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 BigSize = 64 * MiB;

std::shared_ptr<TNetworkRequest> bigRequest(const QString &expectedMD5);

class BigFileFixture
{
public:
    // Once, from initTestCase(); then from init() and cleanup() (ServerFixture's, and the
    // server's range switches put back).
    void setUp();
    void prepareTest();
    void finishTest();

    // Asks for the big container again after every failure until it arrives or attempts run
    // out; the last request.
    std::shared_ptr<TNetworkRequest> download(ManagerHarness &h, const QString &md5, int attempts);
    QString keptFolder() const { return mF.keptFolder(); }
    QString bigPath() const { return requestPath(TRequestType::BookContainer, BigBook); }
    void report(const char *scenario) const;

    ServerFixture mF;
    QByteArray mBig;
    QString mBigFile;
    QString mBigMD5;
    // What the server sent for the big container: body bytes in all and each answer's status.
    qint64 mWireBytes = 0;
    QList<int> mStatuses;
    QList<qsizetype> mAttemptStarts; // index into bookProgress where each attempt began
};

} // namespace NetworkTest
