#pragma once

#include <QByteArray>
#include <QString>

// The head of one HTTP/1.x request, read from the start of a connection's input. A pure
// function of the bytes, so a connection can call it again as more input arrives.
struct HttpRequestHead {
    enum Result {
        Incomplete, // no blank line yet
        Complete,
        Bad // malformed: answered with 400 and the connection closed
    };
    Result result = Incomplete;
    qsizetype headLength = 0; // bytes up to and including the blank line (Complete and Bad)
    QByteArray method;
    QString path;          // starts with "/"; an absolute-form target is cut to its path,
                           // query and fragment are cut off
    bool keepAlive = true; // HTTP/1.0 only with "keep-alive", 1.1 unless "close" or a body
                           // the server cannot frame (chunked)
    qint64 bodyLength = 0; // Content-Length: request body bytes that follow the head
    QByteArray range;      // the Range header's value as sent; empty without one
};

// Reads the request head at the start of input. The head ends at the first "\r\n\r\n" or
// "\n\n", whichever comes first.
HttpRequestHead parseRequestHead(const QByteArray &input);
