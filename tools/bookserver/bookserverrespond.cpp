// BookServer's answer to one request: the portal, overrides and failures, then the catalogue.
#include "bookserver.h"

#include "cataloguelayout.h"

#include <QFileInfo>
#include <QMutexLocker>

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

BookServer::Response BookServer::respond(const QByteArray &method, const QString &path, bool count)
{
    if (count) {
        {
            QMutexLocker locker(&mMutex);
            ++mCounts[path];
            mPaths.append(path);
            mPeakAnswering = qMax(mPeakAnswering, ++mAnswering);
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
    RangeAnswer rangeAnswer;
    {
        QMutexLocker locker(&mMutex);
        rule = ruleFor(path);
        catalogueDir = mCatalogue;
        busy = mBusyAnswer;
        portal = mPortal;
        honourRanges = mHonourRanges;
        rangeAnswer = mRangeAnswer;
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
    if (override > 0) // a 204 has no body, or the next answer on the connection would not parse
        return textResponse(override, override == 204 ? QByteArray() : QByteArray::number(override) + "\n");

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
    response.rangeAnswer = rangeAnswer;
    return response;
}
