/*
 * Parses the head of one HTTP/1.x request from the bytes a connection has read so far, and can be
 * called again on the same growing buffer. It returns Incomplete until a blank line appears. After
 * that it checks the request line, cuts the target down to a path, and scans the headers for the
 * four it uses. It then settles keep-alive from the version and those headers. Once the blank line
 * is found the result is preset to Bad, so every early return still reports headLength and the
 * caller can skip the head.
 */
#include "httprequesthead.h"

#include <QList>

HttpRequestHead parseRequestHead(const QByteArray &input)
{
    HttpRequestHead head;
    // Takes the earlier of the two terminators. For example, "GET / HTTP/1.1\n\nX\r\n\r\n" ends at
    // the bare pair, with separator 2.
    qsizetype end = input.indexOf("\r\n\r\n");
    qsizetype separator = 4;
    const qsizetype bareEnd = input.indexOf("\n\n");
    if (bareEnd >= 0 && (end < 0 || bareEnd < end)) {
        end = bareEnd;
        separator = 2;
    }
    if (end < 0)
        return head;
    head.headLength = end + separator;
    head.result = HttpRequestHead::Bad;
    // Splitting on '\n' alone leaves a '\r' on CRLF lines, which the trims below remove.
    const QList<QByteArray> lines = input.left(end).split('\n');

    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // A doubled space yields an empty token and four parts, so it is Bad.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return head;
    QByteArray target = requestLine.at(1);
    if (target.startsWith("http://") || target.startsWith("https://")) {
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    // "/a?x#y" becomes "/a" at the '?', so the '#' is already gone.
    for (char cut : {'?', '#'}) {
        const qsizetype at = target.indexOf(cut);
        if (at >= 0)
            target.truncate(at);
    }
    if (!target.startsWith('/'))
        return head;

    QByteArray connection;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with an empty name, are ignored rather than judged Bad.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "connection") {
            connection = value.toLower();
        } else if (name == "range") {
            head.range = value;
        } else if (name == "transfer-encoding") {
            // Any Transfer-Encoding value counts as a body that cannot be framed.
            chunked = true;
        } else if (name == "content-length") {
            bool ok = false;
            head.bodyLength = value.toLongLong(&ok);
            if (!ok || head.bodyLength < 0)
                return head;
        }
    }
    head.method = requestLine.at(0);
    head.path = QString::fromUtf8(target);
    // HTTP/1.0 closes unless it asks for keep-alive. Any later 1.x version stays open unless it
    // asks to close.
    if (requestLine.at(2) == "HTTP/1.0")
        head.keepAlive = connection.contains("keep-alive");
    else
        head.keepAlive = !connection.contains("close");
    // A body we cannot frame leaves the stream unusable after this answer.
    if (chunked)
        head.keepAlive = false;
    head.result = HttpRequestHead::Complete;
    return head;
}
