#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

class QTcpServer;
class HttpConnection;

// A local stand-in for the maker's book server, for tests, the demo and benchmarks.
//
// It listens on 127.0.0.1 only and answers plain HTTP/1.1 GET and HEAD requests (keep-alive
// or "Connection: close", as the client asks) from a catalogue folder, under the book server's
// URL scheme (see CatalogueLayout for the paths and the folder layout). Every other method gets
// 405. Files are streamed in chunks as the socket drains, so a 1 GiB container costs about a
// megabyte of memory per connection.
//
// Failures are set per request path (the path exactly as the client sent it, percent-encoding
// included, without the query), per path prefix or per regular expression; an exact path wins
// over a prefix (the longest prefix first), a prefix over a pattern (in the order they were set):
//   NotFound          404
//   MethodNotAllowed  405
//   ServerError       500
//   DropMidBody       full Content-Length announced, cutAt bytes of the body sent (half by
//                     default), then the connection is closed. An empty body is closed without
//                     any answer.
//   Stall             the request is read and nothing is sent
//   StallMidBody      headers and cutAt bytes of the body (half by default) are sent, then
//                     nothing
//   CloseAfterBody    no Content-Length: the whole body, then the connection is closed, which
//                     is what ends the body for the client
// Qt 6.4's QNetworkAccessManager sometimes ends a DropMidBody reply without an error; only the
// bytes received against the announced Content-Length show that the body is short.
// A stalled connection stays open until its path no longer maps to a stall (clearFailure,
// setFailure with another kind, clearFailures) — then a Stall is answered afresh by the current
// table and a StallMidBody sends the rest of its body — or until close() drops it.
//
// Files are served with "Accept-Ranges: bytes": a single "Range: bytes=N-" is answered 206 with
// the rest of the file and its Content-Range, a start at or past the end 416; other range forms
// get the whole file. setRangesHonoured(false) makes the server ignore ranges (always 200).
// setRangeAnswer() makes the answers to such ranges go wrong as a broken server or proxy's do:
// the rest sent from another byte than asked for (Content-Range names the byte it starts at),
// a Content-Range naming another total, or another status in place of 206.
// addDrop() closes the connection of the next request of a path once the answer reaches a given
// offset of the file, so a resumed download can be cut again further on; drops queue up per path.
//
// setPortal() answers every path, the probe included, with 200 and an HTML page, as a captive
// portal of a hotel network does; setStatusOverride() answers one path with any status.
// setLatency() holds every answer that long before its status line, as a distant server would.
//
// setRate() caps the body bytes per second that all connections together send, as a slow line
// would (heads are not counted); the demo uses it so progress can be watched.
//
// The busy probe "/public/server-busy/" answers setBusyAnswer()'s bytes ("NOTBUSY" by default);
// the failure table applies to it as to every other path.
//
// Typical use in a test:
//   BookServer server(catalogueDir);
//   QVERIFY(server.listen());                 // any free port; server.authority() is the host
//   server.setFailure(CatalogueLayout::containerRequestPath(1001, "de", 266), BookServer::Stall);
//   ... QTRY_COMPARE(server.stalledConnections(), 1); server.clearFailure(...);
//
// Threads: the server lives on the thread that created it (or the one it was moved to before
// listen()); that thread must run an event loop (QSignalSpy::wait and QTRY_* do). listen(),
// close() and the destructor must be called there. The failure table, the busy answer, the
// catalogue folder, the rate limit and the request counters are guarded by a mutex and may be used from any
// thread. It owns its QTcpServer and the client connections.
class BookServer : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        None,
        NotFound,
        MethodNotAllowed,
        ServerError,
        DropMidBody,
        Stall,
        StallMidBody,
        CloseAfterBody
    };
    Q_ENUM(Failure)

    // How a single open range ("bytes=N-" with N inside the file) is answered.
    struct RangeAnswer {
        // In place of 206: a success keeps the 206's body and Content-Range (none for 204),
        // any other status gets a short text instead.
        int status = 206;
        qint64 startShift = 0; // the rest starts this many bytes off N (kept inside the file)
        qint64 totalShift = 0; // Content-Range names a total this far off the file's size
    };

    // What one request is answered with; built by respond() for a connection.
    struct Response {
        int status = 200;
        QByteArray contentType;
        QString filePath;       // body read from this file when not empty
        QByteArray body;        // the body otherwise
        Failure failure = None; // only the kinds a connection carries out: drops, stalls, closes
        qint64 cutAt = -1;      // bytes of the body before a drop or mid-body stall; -1 = half
        qint64 dropAt = -1;     // file offset at which the connection is closed (addDrop); -1 = none
        bool honourRanges = true;
        RangeAnswer rangeAnswer;
    };

    explicit BookServer(const QString &catalogueDir = QString(), QObject *parent = nullptr);
    ~BookServer() override;

    // Listens on 127.0.0.1; port 0 takes any free port. False with errorString() on failure.
    bool listen(quint16 port = 0);
    // Stops listening and drops every connection, stalled ones included.
    void close();
    bool isListening() const;
    quint16 port() const;
    QString errorString() const;
    // "127.0.0.1:<port>", the form the program's "server" setting takes.
    QString authority() const;
    // "http://127.0.0.1:<port>", the base of update download links.
    QUrl baseUrl() const;

    void setCatalogue(const QString &dir);
    QString catalogue() const;

    void setFailure(const QString &path, Failure failure, qint64 cutAt = -1);
    void setFailurePrefix(const QString &prefix, Failure failure, qint64 cutAt = -1);
    void setFailurePattern(const QRegularExpression &pattern, Failure failure, qint64 cutAt = -1);
    void clearFailure(const QString &path) { setFailure(path, None); }
    void clearFailures();
    Failure failureFor(const QString &path) const;

    // The next request of path is cut once its answer reaches fileOffset bytes of the file.
    void addDrop(const QString &path, qint64 fileOffset);
    void setRangesHonoured(bool honoured);
    // For every later request with an open range; RangeAnswer() restores the correct answer.
    void setRangeAnswer(const RangeAnswer &answer);
    void setPortal(bool portal);
    bool isPortal() const;
    // The page a portal answers with.
    static QByteArray portalPage();
    // Answers path with status (and a short text body); 0 removes the override.
    void setStatusOverride(const QString &path, int status);
    // Milliseconds every answer waits before its status line.
    void setLatency(int ms);
    int latency() const;
    // TCP connections accepted since listen() (or resetCounts()).
    int connectionCount() const;
    // The most TCP connections open at once, and the most requests being answered at once
    // (from their arrival to the end of their answer, held and stalled ones included), since
    // listen() (or resetCounts()).
    int peakOpenConnections() const;
    int peakAnswers() const;
    int answersInProgress() const;

    void setBusyAnswer(const QByteArray &answer);
    QByteArray busyAnswer() const;

    // Body bytes per second over all connections; 0 (the default) sends as fast as the socket
    // drains. Short bursts of up to a twentieth of a second's worth are allowed.
    void setRate(qint64 bytesPerSecond);
    qint64 rate() const;

    // Requests received per path (as for the failure table), every method counted.
    int requestCount(const QString &path) const;
    // Every request path in order of arrival, repeats included.
    QStringList requestedPaths() const;
    void resetCounts();

    // Connections waiting in a Stall or StallMidBody right now (read on the server's thread).
    int stalledConnections() const;
    int openConnections() const;

    // For HttpConnection: the answer to one request; counts it and emits requestReceived when
    // count is set (a released stall asks again without counting).
    Response respond(const QByteArray &method, const QString &path, bool count);
    // For HttpConnection: reports a finished or dropped answer.
    void reportServed(const QString &path, int status, qint64 bodyBytes);
    // For HttpConnection: how many of `want` body bytes may be sent now under the rate; 0 with
    // *waitMs set to the time until enough may go.
    qint64 takeSendBudget(qint64 want, int *waitMs);

signals:
    // A request arrived; emitted before its answer is chosen, so a directly connected slot may
    // still change the failure table or the busy answer for it.
    void requestReceived(const QString &method, const QString &path);
    // An answer ended: fully sent (on keep-alive connections: handed to the socket), dropped, or
    // its connection closed while stalled; bodyBytes counts the body bytes handed to the socket.
    void requestServed(const QString &path, int status, qint64 bodyBytes);
    // A TCP connection was accepted; count is connectionCount() after it, open the connections
    // open now.
    void connectionAccepted(int count, int open);

private slots:
    void acceptConnections();
    void releaseStalls();

private:
    struct Rule {
        Failure failure = None;
        qint64 cutAt = -1;
    };
    struct PatternRule {
        QRegularExpression pattern;
        Rule rule;
    };
    Rule ruleFor(const QString &path) const; // callers hold mMutex
    void tableChanged();

    QTcpServer *mServer = nullptr;
    QList<QPointer<HttpConnection>> mConnections;

    mutable QMutex mMutex;
    QString mCatalogue;
    QByteArray mBusyAnswer = "NOTBUSY";
    QHash<QString, Rule> mExact;
    QList<QPair<QString, Rule>> mPrefixes; // longest first
    QList<PatternRule> mPatterns;
    QHash<QString, QList<qint64>> mDrops;
    QHash<QString, int> mStatusOverrides;
    bool mHonourRanges = true;
    RangeAnswer mRangeAnswer;
    bool mPortal = false;
    int mLatency = 0;
    int mConnectionCount = 0;
    int mPeakOpen = 0;
    int mAnswering = 0;
    int mPeakAnswering = 0;
    QHash<QString, int> mCounts;
    QStringList mPaths;
    qint64 mRate = 0;
    double mRateTokens = 0; // bytes that may be sent at once; refilled at mRate per second
    QElapsedTimer mRateClock;
    qint64 mRateRefilled = 0; // mRateClock's nanoseconds at the last refill
};
