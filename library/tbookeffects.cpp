/*
 * Records what the book state machine asks for after one event as a list of effects in call order,
 * so the driver can carry them out in that same order. Each public method goes through append,
 * which adds a default Effect, sets its kind and fills in only the one field that kind uses.
 * requests and operations pick entries of one kind from that list, keeping their order.
 */
#include "library/tbookeffects.h"

TBookEffects::Effect &TBookEffects::append(Kind kind)
{
    // The effect is appended before it is filled in, so it keeps its place in the call order; the
    // returned reference is valid only until the next append.
    mEffects.append(Effect());
    mEffects.last().kind = kind;
    return mEffects.last();
}

void TBookEffects::log(const QString &line)
{
    append(Kind::Log).text = line;
}

void TBookEffects::sendRequest(std::shared_ptr<TNetworkRequest> request)
{
    append(Kind::SendRequest).request = std::move(request);
}

void TBookEffects::sendOperation(std::shared_ptr<TFileOperation> operation)
{
    append(Kind::SendOperation).operation = std::move(operation);
}

void TBookEffects::setTitle(const QString &title)
{
    append(Kind::SetTitle).text = title;
}

void TBookEffects::setCover(const TBookCover &cover)
{
    append(Kind::SetCover).cover = cover;
}

void TBookEffects::setProgress(int percent)
{
    append(Kind::SetProgress).progress = percent;
}

void TBookEffects::bookUpdated(std::shared_ptr<TBook> record)
{
    append(Kind::BookUpdated).record = std::move(record);
}

void TBookEffects::discardDownload(const QString &path)
{
    if (!path.isEmpty())
        append(Kind::DiscardDownload).text = path;
}

void TBookEffects::scheduleRetry(std::shared_ptr<TNetworkRequest> request)
{
    append(Kind::ScheduleRetry).request = std::move(request);
}

void TBookEffects::strikeWanted()
{
    append(Kind::StrikeWanted);
}

void TBookEffects::removeBook()
{
    append(Kind::RemoveBook);
}

void TBookEffects::dropRequests()
{
    append(Kind::DropRequests);
}

QList<std::shared_ptr<TNetworkRequest>> TBookEffects::requests() const
{
    QList<std::shared_ptr<TNetworkRequest>> result;
    // Only SendRequest entries count: a request passed to scheduleRetry is not included here.
    for (const Effect &effect : mEffects) {
        if (effect.kind == Kind::SendRequest)
            result.append(effect.request);
    }
    return result;
}

QList<std::shared_ptr<TFileOperation>> TBookEffects::operations() const
{
    QList<std::shared_ptr<TFileOperation>> result;
    for (const Effect &effect : mEffects) {
        if (effect.kind == Kind::SendOperation)
            result.append(effect.operation);
    }
    return result;
}
