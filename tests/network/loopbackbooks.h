#pragma once

// The network layer's own classes on their own, without the network manager and without the
// program's core: the book server on loopback over a catalogue the test fills, on the test's
// thread, and requests built for a pen whose serial number the test gives.
#include "bookserver.h"
#include "ground/tnetworkrequest.h"
#include "logview.h"
#include "warningcatcher.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace LoopbackTest
{

constexpr qint64 SerialNumber = 266;

// size bytes of noise, the same for the same seed.
QByteArray pattern(qint64 size, quint32 seed);
// The MD5 as 32 lower-case hex digits, as a request's md5 parameter holds it.
QString md5Hex(QByteArrayView bytes);
// A request for a book's file (area "en") as the library makes it.
std::shared_ptr<TNetworkRequest> bookRequest(TRequestType type, int id);

class LoopbackBooks
{
public:
    // Once, from initTestCase(): the process's folders (its log among them) below a folder of
    // its own, and an empty catalogue.
    void setUp();
    // From init(): a new server over the catalogue, so no failure, range answer or portal of the
    // last test holds; every Qt warning from now on fails the test.
    void prepareTest();
    // From cleanup(): fails on the warnings caught.
    void finishTest();

    // Puts the file that a book request fetches into the catalogue.
    bool put(const TNetworkRequest &request, const QByteArray &bytes);
    QUrl url(const TNetworkRequest &request) const;
    BookServer *server() const { return mServer.get(); }
    // A new folder below the test's home, for downloads or kept parts.
    QString folder(const QString &name) const;
    // The program's log from the start of the test.
    TestSupport::LogView log;

private:
    QTemporaryDir mHome;
    QString mCatalogue;
    std::unique_ptr<BookServer> mServer;
    std::unique_ptr<TestSupport::WarningCatcher> mWarnings;
    int mTest = 0;
};

} // namespace LoopbackTest

Q_DECLARE_METATYPE(TRequestType)
Q_DECLARE_METATYPE(TRequestStatus)
