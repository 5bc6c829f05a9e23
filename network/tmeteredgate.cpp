#include "network/tmeteredgate.h"

#include "ground/tlogger.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

TMeteredGate::TMeteredGate(bool metered, qint64 budgetBytes, QueuedLarge queuedLarge, RequestUrl requestUrl,
                           QObject *parent)
    : QObject(parent), mMetered(metered), mBudgetBytes(budgetBytes), mQueuedLarge(std::move(queuedLarge)),
      mRequestUrl(std::move(requestUrl))
{
}

bool TMeteredGate::mayStart(const TNetworkRequest &request)
{
    if (!mMetered || mAnswer == Answer::Download)
        return true;
    if (mAnswer != Answer::None)
        return false;
    const qint64 size = mSizes.value(&request, -2);
    if (size == -2) {
        // Its size is asked for first; the small files go on meanwhile.
        for (const auto &queued : mQueuedLarge()) {
            if (queued.get() == &request)
                survey(queued);
        }
        return false;
    }
    if (size == -1)
        return false; // still being asked
    if (mCommitted + size <= mBudgetBytes)
        return true;
    ask();
    return false;
}

void TMeteredGate::started(const TNetworkRequest &request)
{
    mCommitted += qMax<qint64>(0, mSizes.take(&request));
}

void TMeteredGate::survey(const std::shared_ptr<TNetworkRequest> &request)
{
    if (!mAccess || mSizes.contains(request.get()))
        return;
    mSizes.insert(request.get(), -1);
    ++mSurveying;
    QNetworkReply *reply = mAccess->head(QNetworkRequest(mRequestUrl(*request)));
    // The request is held by the reply's slot until the answer comes, so its address stays its own.
    connect(reply, &QNetworkReply::finished, this, [this, reply, request] {
        reply->deleteLater();
        --mSurveying;
        // A size the server does not tell counts as nothing: the question names what is known.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 size =
            reply->error() == QNetworkReply::NoError && length.isValid() ? length.toLongLong() : 0;
        if (mSizes.contains(request.get()))
            mSizes[request.get()] = qMax<qint64>(0, size);
        if (mAnswer == Answer::Asking && mSurveying == 0)
            ask();
        emit changed();
    });
}

void TMeteredGate::ask()
{
    // Every waiting large file is named in the question: sizes not known yet are asked first.
    const QList<std::shared_ptr<TNetworkRequest>> queued = mQueuedLarge();
    mAnswer = Answer::Asking;
    for (const auto &request : queued) {
        if (!mSizes.contains(request.get()))
            survey(request);
    }
    if (mSurveying > 0)
        return;
    QSet<int> books;
    qint64 bytes = 0;
    for (const auto &request : queued) {
        books.insert(request->isBookRequest() ? request->parameters.bookId : -1 - int(books.size()));
        bytes += qMax<qint64>(0, mSizes.value(request.get()));
    }
    if (mAsked)
        return;
    mAsked = true;
    TLogger::instance()->network(QStringLiteral("Metered connection: asking before %1 books of %2 bytes")
                                     .arg(books.size())
                                     .arg(bytes));
    emit question(int(books.size()), bytes);
}

void TMeteredGate::answer(bool download)
{
    if (mAnswer != Answer::Asking)
        return;
    mAnswer = download ? Answer::Download : Answer::NotNow;
    TLogger::instance()->network(download ? QStringLiteral("Metered connection: large downloads allowed")
                                          : QStringLiteral("Metered connection: large downloads held"));
    emit changed();
}

void TMeteredGate::connectionChanged(bool metered)
{
    // An answer was about the old connection.
    mMetered = metered;
    mAnswer = Answer::None;
    mAsked = false;
    TLogger::instance()->network(metered ? QStringLiteral("Connection changed: metered")
                                         : QStringLiteral("Connection changed: not metered"));
    emit changed();
}
