/*
 * Serves one HTTP/1.1 client socket for the BookServer as a small state machine. Reading parses
 * one request head at a time and the server's Response decides the answer; an optional latency
 * timer holds it in Waiting. Sending then streams the head and the body in budgeted chunks, driven
 * by bytesWritten and the rate timer. Keep-alive goes back to Reading for the next pipelined
 * request, and Closing ends the connection. Failures injected by the server cut the body short,
 * drop the connection or park it in Stalled until releaseIfCleared finds the failure lifted.
 */
#include "httpconnection.h"

#include "httprequesthead.h"

#include <QTcpSocket>
#include <QTimer>

namespace
{

// Up to kHighWater bytes wait in the socket's buffer, topped up kChunk at a time, so the kernel
// always has data to send while memory stays around a megabyte per connection.
constexpr qint64 kChunk = 256 * 1024;
constexpr qint64 kHighWater = 1024 * 1024;
// A head that is still incomplete after 64 KiB of buffered input is refused with 431.
constexpr qsizetype kMaxHead = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 202:
        return "Accepted";
    case 203:
        return "Non-Authoritative Information";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 416:
        return "Range Not Satisfiable";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Unknown";
    }
}

// The start of a single "bytes=N-" range; false for anything else, which gets the whole file.
bool openRangeStart(const QByteArray &range, qint64 *start)
{
    const QByteArray value = range.trimmed();
    // Only "bytes=N-" passes; "bytes=-500", "bytes=0-99" and "bytes=1-,5-" all return false, and
    // the whole file is sent.
    if (!value.startsWith("bytes=") || !value.endsWith('-') || value.contains(','))
        return false;
    // Drops the six bytes of "bytes=" and the final "-": for "bytes=400-" (10 bytes), mid(6, 3) is
    // "400".
    const QByteArray number = value.mid(6, value.size() - 7).trimmed();
    bool ok = false;
    *start = number.toLongLong(&ok);
    // An empty number, a leading '+' or a negative value all mean no range.
    return ok && !number.isEmpty() && number.front() != '+' && *start >= 0;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, BookServer *server)
    : QObject(server), mSocket(socket), mServer(server)
{
    // The socket becomes a child of the connection, so deleteLater on the connection also frees
    // the socket; the connection itself is a child of the server.
    mSocket->setParent(this);
    mSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(mSocket, &QTcpSocket::readyRead, this, &HttpConnection::readRequests);
    connect(mSocket, &QTcpSocket::bytesWritten, this, &HttpConnection::pump);
    connect(mSocket, &QTcpSocket::disconnected, this, &HttpConnection::socketClosed);
    mRateWait.setSingleShot(true);
    connect(&mRateWait, &QTimer::timeout, this, &HttpConnection::pump);
    mLatencyWait.setSingleShot(true);
    mLatencyWait.setTimerType(Qt::PreciseTimer); // a coarse timer may answer up to 5% early
    connect(&mLatencyWait, &QTimer::timeout, this, &HttpConnection::beginAnswer);
    // Data may have arrived before the connection was set up.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection() = default;

void HttpConnection::readRequests()
{
    // Input is left unread while an answer is in progress; finishResponse queues a fresh read once
    // it is done.
    if (mState != State::Reading)
        return;
    mInput += mSocket->readAll();
    // Body bytes of the previous request are thrown away before the next head is parsed; more of
    // them may still be on the way.
    if (mDiscard > 0) {
        const qint64 skipped = qMin<qint64>(mDiscard, mInput.size());
        mInput.remove(0, skipped);
        mDiscard -= skipped;
        if (mDiscard > 0)
            return;
    }
    // Only one request is taken per call; further pipelined heads wait in mInput for the read that
    // finishResponse queues.
    if (takeRequest())
        startResponse(true);
    else if (mState == State::Reading && mInput.size() > kMaxHead)
        reject(431);
}

bool HttpConnection::takeRequest()
{
    const HttpRequestHead head = parseRequestHead(mInput);
    if (head.result == HttpRequestHead::Incomplete)
        return false;
    // The head is removed even when it is bad; the connection then answers 400 and closes.
    mInput.remove(0, head.headLength);
    if (head.result == HttpRequestHead::Bad) {
        reject(400);
        return false;
    }
    mMethod = head.method;
    mPath = head.path;
    mKeepAlive = head.keepAlive;
    mRange = head.range;
    // Request bodies are never used, only skipped, up to bodyLength bytes spread over later reads.
    mDiscard = head.bodyLength;
    const qint64 skipped = qMin<qint64>(mDiscard, mInput.size());
    mInput.remove(0, skipped);
    mDiscard -= skipped;
    return true;
}

void HttpConnection::startResponse(bool count)
{
    // count is true for a fresh request and false when a stalled one is released; it goes to the
    // server and decides whether latency applies.
    mResponse = mServer->respond(mMethod, mPath, count);
    mHeadSent = false;
    mSent = 0;
    mOffset = 0;
    if (mResponse.failure == BookServer::Stall) {
        mState = State::Stalled;
        return;
    }
    // A released stall was held long enough already.
    const int latency = count ? mServer->latency() : 0;
    if (latency > 0) {
        mState = State::Waiting;
        mLatencyWait.start(latency);
        return;
    }
    beginAnswer();
}

void HttpConnection::beginAnswer()
{
    if (!mResponse.filePath.isEmpty()) {
        mFile.setFileName(mResponse.filePath);
        // A missing or unreadable file turns any answer into a plain-text 404.
        if (!mFile.open(QIODevice::ReadOnly)) {
            mResponse.status = 404;
            mResponse.contentType = "text/plain";
            mResponse.filePath.clear();
            mResponse.body = "Not Found\n";
        }
    }
    const bool head = mMethod == "HEAD";
    // HEAD never drops or stalls; its Content-Length is the full size, but no body bytes are sent
    // because mBodyTotal is 0.
    if (head)
        mResponse.failure = BookServer::None;
    mContentRange.clear();
    mAcceptRanges = mFile.isOpen() && mResponse.honourRanges;
    qint64 start = 0;
    if (mAcceptRanges && mResponse.status == 200 && openRangeStart(mRange, &start)) {
        const qint64 size = mFile.size();
        if (start >= size) {
            mResponse.status = 416;
            mContentRange = "bytes */" + QByteArray::number(size);
            mFile.close();
        } else {
            answerRange(start, size);
        }
    }
    // Body length after any range: a 1000-byte file read from offset 400 gives 600.
    const qint64 size =
        mFile.isOpen() ? mFile.size() - mOffset : (mResponse.status == 416 ? 0 : mResponse.body.size());
    mBodyTotal = head ? 0 : size;
    mLimit = mBodyTotal;
    if (mResponse.failure == BookServer::DropMidBody || mResponse.failure == BookServer::StallMidBody)
        mLimit = mResponse.cutAt < 0 ? mBodyTotal / 2 : qMin(mResponse.cutAt, mBodyTotal);
    // dropAt counts from the start of the file and the limit from the start of the range: dropAt
    // 500 with offset 400 leaves 100 bytes, and the answer becomes a DropMidBody.
    if (!head && mResponse.dropAt >= 0 && mResponse.dropAt - mOffset < mLimit) {
        mLimit = qMax<qint64>(0, mResponse.dropAt - mOffset);
        mResponse.failure = BookServer::DropMidBody;
    }
    if (mResponse.failure == BookServer::DropMidBody && mBodyTotal == 0) {
        // Nothing to cut short: close without an answer.
        mServer->reportServed(mPath, mResponse.status, 0);
        mFile.close();
        closeAfterFlush();
        return;
    }
    if (mResponse.failure == BookServer::CloseAfterBody)
        mKeepAlive = false;
    // With no Content-Length, the client has to read until the close that CloseAfterBody forces.
    sendHead(mResponse.status, mResponse.failure == BookServer::CloseAfterBody ? -1 : size);
    mState = State::Sending;
    pump();
}

// The rest of the file from start, as the server's range answer says: right by default.
void HttpConnection::answerRange(qint64 start, qint64 size)
{
    const BookServer::RangeAnswer &answer = mResponse.rangeAnswer;
    if (answer.status < 200 || answer.status > 299) {
        mResponse.status = answer.status;
        mResponse.contentType = "text/plain";
        // Any non-2xx range answer replaces the file with a short text body that names the status.
        mResponse.body = QByteArray::number(answer.status) + '\n';
        mFile.close();
        return;
    }
    mResponse.status = answer.status;
    if (answer.status == 204) {
        mFile.close(); // no body, whatever the file
        return;
    }
    // The shifted start is kept inside the file: start 400 with startShift -100 sends from 300.
    // totalShift only changes the total stated in Content-Range.
    start = qBound<qint64>(0, start + answer.startShift, size - 1);
    mContentRange = "bytes " + QByteArray::number(start) + '-' + QByteArray::number(size - 1) + '/' +
                    QByteArray::number(size + answer.totalShift);
    mFile.seek(start);
    mOffset = start;
}

void HttpConnection::sendHead(int status, qint64 contentLength)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    head += "Server: mivo-bookserver\r\n";
    head += "Content-Type: " + mResponse.contentType + "\r\n";
    if (contentLength >= 0)
        head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
    if (mAcceptRanges)
        head += "Accept-Ranges: bytes\r\n";
    if (!mContentRange.isEmpty())
        head += "Content-Range: " + mContentRange + "\r\n";
    if (status == 405)
        head += "Allow: GET, HEAD\r\n";
    head += mKeepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    mSocket->write(head);
    mHeadSent = true;
}

void HttpConnection::pump()
{
    if (mState != State::Sending)
        return;
    // Writing stops once kHighWater bytes are buffered; bytesWritten calls pump again as the
    // socket drains.
    while (mSent < mLimit && mSocket->bytesToWrite() < kHighWater) {
        int waitMs = 0;
        // The server may grant less than was asked; zero means wait waitMs and try again when the
        // rate timer fires.
        const qint64 want = mServer->takeSendBudget(qMin(kChunk, mLimit - mSent), &waitMs);
        if (want == 0) {
            mRateWait.start(waitMs);
            return;
        }
        // Bodies held in memory are sliced by mSent, while files are read on from their current
        // position.
        const QByteArray chunk = mFile.isOpen() ? mFile.read(want) : mResponse.body.mid(mSent, want);
        if (chunk.isEmpty()) {
            // The file shrank or failed under us: end the answer short rather than pad it.
            drop();
            return;
        }
        if (mSocket->write(chunk) < 0)
            return; // the socket is gone; socketClosed reports
        mSent += chunk.size();
    }
    if (mSent >= mLimit)
        bodyLimitReached();
}

void HttpConnection::bodyLimitReached()
{
    // Full body sent: finish. StallMidBody parks after the cut with the connection still open; any
    // other cut reports what was sent and closes.
    if (mSent >= mBodyTotal) {
        finishResponse();
    } else if (mResponse.failure == BookServer::StallMidBody) {
        mState = State::Stalled;
    } else {
        mServer->reportServed(mPath, mResponse.status, mSent);
        mFile.close();
        closeAfterFlush();
    }
}

void HttpConnection::finishResponse()
{
    mServer->reportServed(mPath, mResponse.status, mSent);
    mFile.close();
    if (!mKeepAlive) {
        closeAfterFlush();
        return;
    }
    mState = State::Reading;
    // Queued so that a pipelined request already in mInput is handled, even though no new
    // readyRead will come for it.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::closeAfterFlush()
{
    mState = State::Closing;
    // Unread input would make the kernel reset the connection and lose what is still queued.
    mSocket->readAll();
    // disconnectFromHost lets queued bytes go out before closing, unlike abort in drop.
    mSocket->disconnectFromHost();
}

void HttpConnection::reject(int status)
{
    mKeepAlive = false;
    // Set to GET so the error body is sent even when the refused request was a HEAD.
    mMethod = "GET";
    mResponse = BookServer::Response();
    mResponse.status = status;
    mResponse.contentType = "text/plain";
    mResponse.body = reasonPhrase(status) + '\n';
    mSent = 0;
    mAcceptRanges = false;
    mContentRange.clear();
    mLimit = mResponse.body.size();
    mBodyTotal = mLimit;
    sendHead(status, mLimit);
    mState = State::Sending;
    pump();
}

void HttpConnection::releaseIfCleared()
{
    if (mState != State::Stalled)
        return;
    const BookServer::Failure failure = mServer->failureFor(mPath);
    // Still failing for this path: stay parked until a later call.
    if (failure == BookServer::Stall || failure == BookServer::StallMidBody)
        return;
    if (!mHeadSent) {
        // Stalled before the head was sent: start over without counting the request again or
        // adding latency.
        startResponse(false);
        return;
    }
    mResponse.failure = BookServer::None;
    // Stalled mid-body: lift the cut and send the rest of the body.
    mLimit = mBodyTotal;
    mState = State::Sending;
    pump();
}

void HttpConnection::drop()
{
    mLatencyWait.stop();
    // Only an answer in progress is reported; in Reading and Closing nothing is outstanding.
    if (mState == State::Sending || mState == State::Stalled || mState == State::Waiting)
        mServer->reportServed(mPath, mResponse.status, mSent);
    mState = State::Closing;
    // Signals are cut first, so the disconnect caused by abort cannot run socketClosed and report
    // a second time.
    mSocket->disconnect(this);
    mSocket->abort();
    mFile.close();
    deleteLater();
}

void HttpConnection::socketClosed()
{
    mLatencyWait.stop();
    // The peer or the socket closed: report how much of an answer in progress was sent, then free
    // the connection.
    if (mState == State::Sending || mState == State::Stalled || mState == State::Waiting)
        mServer->reportServed(mPath, mResponse.status, mSent);
    mState = State::Closing;
    mFile.close();
    deleteLater();
}
