// BookServer: listening, the client connections, the request counters and the send rate.
#include "bookserver.h"

#include "httpconnection.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

BookServer::BookServer(const QString &catalogueDir, QObject *parent)
    : QObject(parent), mServer(new QTcpServer(this)), mCatalogue(catalogueDir)
{
    // Starts the clock whose nanosecond readings the send-rate bucket measures its refills
    // against.
    mRateClock.start();
    connect(mServer, &QTcpServer::newConnection, this, &BookServer::acceptConnections);
}

BookServer::~BookServer()
{
    close();
}

bool BookServer::listen(quint16 port)
{
    // Binds to the loopback address only. With port 0, QTcpServer picks a free port, which port()
    // and authority() then report.
    return mServer->listen(QHostAddress::LocalHost, port);
}

void BookServer::close()
{
    mServer->close();
    // Iterates over a copy with the member already emptied, so nothing drop() sets off sees these
    // connections. Null pointers are connections already deleted.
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

void BookServer::releaseStalls()
{
    const QList<QPointer<HttpConnection>> connections = mConnections;
    for (const QPointer<HttpConnection> &connection : connections) {
        if (connection)
            connection->releaseIfCleared();
    }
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
    mPeakOpen = 0;
    // The peak restarts at the number of answers still under way, not at zero, so those answers
    // keep counting.
    mPeakAnswering = mAnswering;
}

int BookServer::peakOpenConnections() const
{
    QMutexLocker locker(&mMutex);
    return mPeakOpen;
}

int BookServer::peakAnswers() const
{
    QMutexLocker locker(&mMutex);
    return mPeakAnswering;
}

int BookServer::answersInProgress() const
{
    QMutexLocker locker(&mMutex);
    return mAnswering;
}

int BookServer::stalledConnections() const
{
    int stalled = 0;
    // Walks the list without the mutex and skips connections that were already deleted.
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
        if (connection && connection->isOpen())
            ++open;
    }
    return open;
}

void BookServer::reportServed(const QString &path, int status, qint64 bodyBytes)
{
    {
        QMutexLocker locker(&mMutex);
        // Clamped at 0, so a report without a matching start cannot drive the counter negative.
        mAnswering = qMax(0, mAnswering - 1);
    }
    // Emitted after the lock is released.
    emit requestServed(path, status, bodyBytes);
}

void BookServer::acceptConnections()
{
    // Deleted connections are pruned before new ones are added, so the list does not grow with
    // dead entries.
    mConnections.removeIf([](const QPointer<HttpConnection> &connection) { return connection.isNull(); });
    while (QTcpSocket *socket = mServer->nextPendingConnection()) {
        mConnections.append(new HttpConnection(socket, this));
        int count = 0;
        // Counted after the append, so the new connection is included in the open figure and in
        // the peak.
        const int open = openConnections();
        {
            QMutexLocker locker(&mMutex);
            count = ++mConnectionCount;
            mPeakOpen = qMax(mPeakOpen, open);
        }
        emit connectionAccepted(count, open);
    }
}

void BookServer::setRate(qint64 bytesPerSecond)
{
    QMutexLocker locker(&mMutex);
    // A negative rate becomes 0, which takeSendBudget treats as no limit. The bucket is emptied
    // and restamped, so a new rate starts from nothing.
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
    // Refills by elapsed nanoseconds times the rate over 1e9, capped at the burst.
    mRateTokens = qMin(burst, mRateTokens + double(now - mRateRefilled) * double(mRate) / 1e9);
    mRateRefilled = now;
    // Wait for a worthwhile piece rather than trickling out a few bytes at a time.
    const double least = qMin(double(want), qMin(burst, 4096.0));
    if (mRateTokens < least) {
        const double missing = least - mRateTokens;
        *waitMs = qBound(1, int(missing * 1000.0 / double(mRate)) + 1, 1000);
        return 0;
    }
    // Grants whole tokens only, never more than asked, and spends them from the bucket.
    const qint64 grant = qMin(want, qint64(mRateTokens));
    mRateTokens -= double(grant);
    return grant;
}
