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

void BookServer::setRateLimit(qint64 bytesPerSecond)
{
    QMutexLocker lock(&mMutex);
    mRateLimit = qMax<qint64>(0, bytesPerSecond);
}

qint64 BookServer::rateLimit() const
{
    QMutexLocker lock(&mMutex);
    return mRateLimit;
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
    {
        QMutexLocker locker(&mMutex);
        rule = ruleFor(path);
        catalogueDir = mCatalogue;
        busy = mBusyAnswer;
    }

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
    return response;
}

void BookServer::reportServed(const QString &path, int status, qint64 bodyBytes)
{
    emit requestServed(path, status, bodyBytes);
}

void BookServer::acceptConnections()
{
    mConnections.removeIf([](const QPointer<HttpConnection> &connection) { return connection.isNull(); });
    while (QTcpSocket *socket = mServer->nextPendingConnection())
        mConnections.append(new HttpConnection(socket, this));
}
