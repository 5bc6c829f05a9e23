#include "bookserver.h"

#include "cataloguelayout.h"
#include "httpconnection.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>

namespace
{

BookServer::Response textResponse(int status, const QByteArray &body)
{
    BookServer::Response response;
    response.status = status;
    response.contentType = "text/plain";
    response.body = body;
    return response;
}

QByteArray contentTypeFor(const QString &filePath)
{
    const QString suffix = QFileInfo(filePath).suffix().toLower();
    if (suffix == "txt")
        return "text/plain; charset=utf-8";
    if (suffix == "png")
        return "image/png";
    return "application/octet-stream";
}

} // namespace

BookServer::BookServer(const QString &catalogueDir, QObject *parent)
    : QObject(parent), mServer(new QTcpServer(this)), mCatalogue(catalogueDir)
{
    mRateClock.start();
    connect(mServer, &QTcpServer::newConnection, this, &BookServer::acceptConnections);
}

BookServer::~BookServer()
{
    close();
}

bool BookServer::listen(quint16 port)
{
    return mServer->listen(QHostAddress::LocalHost, port);
}

void BookServer::close()
{
    mServer->close();
    const QList<QPointer<HttpConnection>> connections = mConnections;
    mConnections.clear();
    for (const QPointer<HttpConnection> &connection : connections) {
        if (connection)
            connection->drop();
    }
}

bool BookServer::isListening() const
{
    return mServer->isListening();
}

quint16 BookServer::port() const
{
    return mServer->serverPort();
}

QString BookServer::errorString() const
{
    return mServer->errorString();
}

QString BookServer::authority() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

QUrl BookServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://") + authority());
}

void BookServer::setCatalogue(const QString &dir)
{
    QMutexLocker locker(&mMutex);
    mCatalogue = dir;
}

QString BookServer::catalogue() const
{
    QMutexLocker locker(&mMutex);
    return mCatalogue;
}

void BookServer::setFailure(const QString &path, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        if (failure == None)
            mExact.remove(path);
        else
            mExact.insert(path, Rule{failure, cutAt});
    }
    tableChanged();
}

void BookServer::setFailurePrefix(const QString &prefix, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        mPrefixes.removeIf([&](const QPair<QString, Rule> &entry) { return entry.first == prefix; });
        if (failure != None) {
            mPrefixes.append({prefix, Rule{failure, cutAt}});
            std::stable_sort(mPrefixes.begin(), mPrefixes.end(),
                             [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        }
    }
    tableChanged();
}

void BookServer::setFailurePattern(const QRegularExpression &pattern, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        mPatterns.removeIf([&](const PatternRule &entry) { return entry.pattern == pattern; });
        if (failure != None)
            mPatterns.append(PatternRule{pattern, Rule{failure, cutAt}});
    }
    tableChanged();
}

void BookServer::clearFailures()
{
    {
        QMutexLocker locker(&mMutex);
        mExact.clear();
        mPrefixes.clear();
        mPatterns.clear();
    }
    tableChanged();
}

BookServer::Failure BookServer::failureFor(const QString &path) const
{
    QMutexLocker locker(&mMutex);
    return ruleFor(path).failure;
}

BookServer::Rule BookServer::ruleFor(const QString &path) const
{
    const auto exact = mExact.constFind(path);
    if (exact != mExact.constEnd())
        return exact.value();
    for (const auto &entry : mPrefixes) {
        if (path.startsWith(entry.first))
            return entry.second;
    }
    for (const PatternRule &entry : mPatterns) {
        if (entry.pattern.match(path).hasMatch())
            return entry.rule;
    }
    return Rule();
}

void BookServer::tableChanged()
{
    if (QThread::currentThread() == thread())
        releaseStalls();
    else
        QMetaObject::invokeMethod(this, &BookServer::releaseStalls, Qt::QueuedConnection);
}

void BookServer::releaseStalls()
{
    const QList<QPointer<HttpConnection>> connections = mConnections;
    for (const QPointer<HttpConnection> &connection : connections) {
        if (connection)
            connection->releaseIfCleared();
    }
}

void BookServer::addDrop(const QString &path, qint64 fileOffset)
{
    QMutexLocker locker(&mMutex);
    mDrops[path].append(fileOffset);
}

void BookServer::setRangesHonoured(bool honoured)
{
    QMutexLocker locker(&mMutex);
    mHonourRanges = honoured;
}

void BookServer::setPortal(bool portal)
{
    QMutexLocker locker(&mMutex);
    mPortal = portal;
}

bool BookServer::isPortal() const
{
    QMutexLocker locker(&mMutex);
    return mPortal;
}

QByteArray BookServer::portalPage()
{
    // About the size of a real sign-in page, so what a client does with it shows in the log.
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                      "<title>Welcome - Guest Wi-Fi</title></head>\n<body>\n"
                      "<h1>Welcome to our guest network</h1>\n"
                      "<form method=\"post\" action=\"/portal/accept\">\n";
    for (int i = 1; i <= 40; ++i)
        page += "<p class=\"terms\">" + QByteArray::number(i) +
                ". By using this network you accept the terms of use.</p>\n";
    page += "<button type=\"submit\">Accept and connect</button>\n</form>\n</body></html>\n";
    return page;
}

void BookServer::setStatusOverride(const QString &path, int status)
{
    QMutexLocker locker(&mMutex);
    if (status <= 0)
        mStatusOverrides.remove(path);
    else
        mStatusOverrides.insert(path, status);
}

void BookServer::setLatency(int ms)
{
    QMutexLocker locker(&mMutex);
    mLatency = qMax(0, ms);
}

int BookServer::latency() const
{
    QMutexLocker locker(&mMutex);
    return mLatency;
}

int BookServer::connectionCount() const
{
    QMutexLocker locker(&mMutex);
    return mConnectionCount;
}

void BookServer::setBusyAnswer(const QByteArray &answer)
{
    QMutexLocker locker(&mMutex);
    mBusyAnswer = answer;
}

QByteArray BookServer::busyAnswer() const
{
    QMutexLocker locker(&mMutex);
    return mBusyAnswer;
}

int BookServer::requestCount(const QString &path) const
{
    QMutexLocker locker(&mMutex);
    return mCounts.value(path);
}

QStringList BookServer::requestedPaths() const
{
    QMutexLocker locker(&mMutex);
    return mPaths;
}

void BookServer::resetCounts()
{
    QMutexLocker locker(&mMutex);
    mCounts.clear();
    mPaths.clear();
    mConnectionCount = 0;
}

int BookServer::stalledConnections() const
{
    int stalled = 0;
    for (const QPointer<HttpConnection> &connection : mConnections) {
        if (connection && connection->isStalled())
            ++stalled;
    }
    return stalled;
}

int BookServer::openConnections() const
{
    int open = 0;
    for (const QPointer<HttpConnection> &connection : mConnections) {
        if (connection)
            ++open;
    }
    return open;
}

BookServer::Response BookServer::respond(const QByteArray &method, const QString &path, bool count)
{
    if (count) {
        {
            QMutexLocker locker(&mMutex);
            ++mCounts[path];
            mPaths.append(path);
        }
        // Announced before the answer is chosen, so a slot may still set this request's failure.
        emit requestReceived(QString::fromLatin1(method), path);
    }
    Rule rule;
    QString catalogueDir;
    QByteArray busy;
    qint64 dropAt = -1;
    int override = 0;
    bool portal = false;
    bool honourRanges = true;
    {
        QMutexLocker locker(&mMutex);
        rule = ruleFor(path);
        catalogueDir = mCatalogue;
        busy = mBusyAnswer;
        portal = mPortal;
        honourRanges = mHonourRanges;
        override = mStatusOverrides.value(path);
        // A released stall asks again without counting: it must not take the next drop.
        auto drops = mDrops.find(path);
        if (count && drops != mDrops.end() && !drops->isEmpty()) {
            dropAt = drops->takeFirst();
            if (drops->isEmpty())
                mDrops.erase(drops);
        }
    }

    if (portal) {
        Response page;
        page.contentType = "text/html; charset=utf-8";
        page.body = portalPage();
        return page;
    }
    if (override > 0)
        return textResponse(override, QByteArray::number(override) + "\n");

    switch (rule.failure) {
    case NotFound:
        return textResponse(404, "Not Found\n");
    case MethodNotAllowed:
        return textResponse(405, "Method Not Allowed\n");
    case ServerError:
        return textResponse(500, "Internal Server Error\n");
    default:
        break;
    }

    Response response;
    if (method != "GET" && method != "HEAD") {
        response = textResponse(405, "Method Not Allowed\n");
    } else {
        const CatalogueLayout::Target target = CatalogueLayout::resolve(catalogueDir, path);
        switch (target.route) {
        case CatalogueLayout::BusyProbe:
            response = textResponse(200, busy);
            break;
        case CatalogueLayout::Confirmation:
            response = textResponse(200, QByteArray());
            break;
        case CatalogueLayout::NoRoute:
            response = textResponse(404, "Not Found\n");
            break;
        default: {
            const QFileInfo file(target.filePath);
            if (file.isFile()) {
                response.filePath = file.absoluteFilePath();
                response.contentType = contentTypeFor(response.filePath);
            } else {
                response = textResponse(404, "Not Found\n");
            }
        }
        }
    }
    // Drops and stalls hit whatever the answer would have been.
    response.failure = rule.failure;
    response.cutAt = rule.cutAt;
    response.dropAt = dropAt;
    response.honourRanges = honourRanges;
    return response;
}

void BookServer::reportServed(const QString &path, int status, qint64 bodyBytes)
{
    emit requestServed(path, status, bodyBytes);
}

void BookServer::acceptConnections()
{
    mConnections.removeIf([](const QPointer<HttpConnection> &connection) { return connection.isNull(); });
    while (QTcpSocket *socket = mServer->nextPendingConnection()) {
        int count = 0;
        {
            QMutexLocker locker(&mMutex);
            count = ++mConnectionCount;
        }
        mConnections.append(new HttpConnection(socket, this));
        emit connectionAccepted(count);
    }
}

void BookServer::setRate(qint64 bytesPerSecond)
{
    QMutexLocker locker(&mMutex);
    mRate = qMax<qint64>(0, bytesPerSecond);
    mRateTokens = 0;
    mRateRefilled = mRateClock.nsecsElapsed();
}

qint64 BookServer::rate() const
{
    QMutexLocker locker(&mMutex);
    return mRate;
}

qint64 BookServer::takeSendBudget(qint64 want, int *waitMs)
{
    QMutexLocker locker(&mMutex);
    if (mRate <= 0 || want <= 0)
        return want;
    // A token bucket: the burst keeps writes reasonably large, the refill keeps the average.
    const double burst = qMax(double(mRate) / 20.0, 4096.0);
    const qint64 now = mRateClock.nsecsElapsed();
    mRateTokens = qMin(burst, mRateTokens + double(now - mRateRefilled) * double(mRate) / 1e9);
    mRateRefilled = now;
    // Wait for a worthwhile piece rather than trickling out a few bytes at a time.
    const double least = qMin(double(want), qMin(burst, 4096.0));
    if (mRateTokens < least) {
        const double missing = least - mRateTokens;
        *waitMs = qBound(1, int(missing * 1000.0 / double(mRate)) + 1, 1000);
        return 0;
    }
    const qint64 grant = qMin(want, qint64(mRateTokens));
    mRateTokens -= double(grant);
    return grant;
}
