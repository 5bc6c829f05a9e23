#pragma once

#include "bookserver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class QTcpSocket;
class QTimer;

// One client connection of the BookServer: reads HTTP/1.1 requests one after the other, asks the
// server how to answer each, and streams the answer — from a file in chunks as the socket drains,
// so memory stays flat for any file size — or fails it as told (drop, stall).
//
// Lives on the server's thread; a child of the server. Owns its socket and the open body file.
// Deletes itself when the socket closes.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    HttpConnection(QTcpSocket *socket, BookServer *server);
    ~HttpConnection() override;

    bool isStalled() const { return mState == State::Stalled; }
    bool isOpen() const { return mState != State::Closing; }
    // Resumes a stalled answer when its path no longer maps to a stall.
    void releaseIfCleared();
    // Drops the connection at once.
    void drop();

private slots:
    void readRequests();
    void pump();
    void socketClosed();

private:
    enum class State { Reading, Waiting, Sending, Stalled, Closing };

    bool takeRequest(); // parses one request head from mInput; false when incomplete
    void startResponse(bool count);
    void beginAnswer();                              // after the server's latency: status line, then the body
    void answerRange(qint64 start, qint64 size);     // a single open range inside the file
    void sendHead(int status, qint64 contentLength); // -1: no Content-Length
    void bodyLimitReached();
    void finishResponse();
    void closeAfterFlush();
    void reject(int status); // answers a malformed request and closes

    QTcpSocket *mSocket = nullptr;
    BookServer *mServer = nullptr;
    State mState = State::Reading;
    QByteArray mInput;
    qint64 mDiscard = 0; // request body bytes still to skip

    // The request being answered.
    QByteArray mMethod;
    QString mPath;
    bool mKeepAlive = true;
    QByteArray mRange; // the request's Range header
    BookServer::Response mResponse;
    QFile mFile;
    bool mHeadSent = false;
    qint64 mSent = 0;      // body bytes handed to the socket
    qint64 mLimit = 0;     // body bytes to send before the answer ends, drops or stalls
    qint64 mBodyTotal = 0; // body bytes of the whole answer (0 for HEAD)
    qint64 mOffset = 0;    // file offset of the body's first byte (a range answer)
    QByteArray mContentRange;
    bool mAcceptRanges = false;
    QTimer mLatencyWait;
    QTimer mRateWait; // pumps again once the server's rate allows more
};
