/*
 * Runs a book server over a catalogue in a temporary home, with helpers that fill the catalogue
 * and build requests and their URLs. setUp runs once per process. prepareTest makes a new server
 * and warning catcher for each test, and finishTest destroys both, failing on any warning caught.
 * A test counter gives each test its own numbered folders.
 */
#include "loopbackbooks.h"

#include "cataloguelayout.h"
#include "ground/tlogger.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

namespace LoopbackTest
{

QByteArray pattern(qint64 size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    // The generator is seeded, so a seed always gives the same bytes; bounded(256) yields 0 to 255
    // for each byte.
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(generator.bounded(256));
    return data;
}

QString md5Hex(QByteArrayView bytes)
{
    // toHex yields lower-case digits, 32 of them for the 16-byte digest.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

std::shared_ptr<TNetworkRequest> bookRequest(TRequestType type, int id)
{
    // Priority 1, and the fixed SerialNumber rather than the hardware's serial number.
    return std::make_shared<TNetworkRequest>(type, TRequestParameters::book(id, QStringLiteral("en")), 1,
                                             SerialNumber);
}

void LoopbackBooks::setUp()
{
    QVERIFY(mHome.isValid());
    QVERIFY(TestSupport::isolateFolders(mHome.path()));
    mCatalogue = QDir(mHome.path()).filePath(QStringLiteral("catalogue"));
    QVERIFY(QDir().mkpath(mCatalogue));
}

void LoopbackBooks::prepareTest()
{
    // The counter is raised before any folder() call, so the first test's folders sit under test1.
    ++mTest;
    mServer = std::make_unique<BookServer>(mCatalogue);
    QVERIFY2(mServer->listen(), qPrintable(mServer->errorString()));
    log = TestSupport::LogView(TLogger::instance()->filePath());
    mWarnings.reset(); // one catcher at a time
    mWarnings = std::make_unique<TestSupport::WarningCatcher>();
}

void LoopbackBooks::finishTest()
{
    mServer.reset(); // drops stalled connections too
    // The messages are read before the catcher is destroyed. A missing catcher, as after an early
    // prepareTest failure, counts as no warnings.
    const QStringList warnings = mWarnings ? mWarnings->messages() : QStringList();
    mWarnings.reset();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

bool LoopbackBooks::put(const TNetworkRequest &request, const QByteArray &bytes)
{
    QString extension;
    // Only these four types map to a file extension. Any other type returns false without writing
    // anything.
    switch (request.type) {
    case TRequestType::BookContainer:
        extension = QStringLiteral("ouf");
        break;
    case TRequestType::BookThumbnail:
        extension = QStringLiteral("png");
        break;
    case TRequestType::BookDescription:
        extension = QStringLiteral("txt");
        break;
    case TRequestType::BookScript:
        extension = QStringLiteral("script");
        break;
    default:
        return false;
    }
    return TestSupport::writeFile(CatalogueLayout::bookFilePath(mCatalogue, request.parameters.bookId,
                                                                request.parameters.area, extension),
                                  bytes);
}

QUrl LoopbackBooks::url(const TNetworkRequest &request) const
{
    // The request's url is a path appended to the server's authority, so prepareTest must already
    // have made the server.
    return QUrl(QStringLiteral("http://") + mServer->authority() + request.url);
}

QString LoopbackBooks::folder(const QString &name) const
{
    // For example, test 2 with name "parts" gives <home>/test2/parts. The result of mkpath is not
    // checked.
    const QString path = QDir(mHome.path()).filePath(QStringLiteral("test%1/%2").arg(mTest).arg(name));
    QDir().mkpath(path);
    return path;
}

} // namespace LoopbackTest
