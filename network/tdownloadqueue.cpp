/*
 * Waiting requests sit in a priority queue and running transfers in a list, and the two together
 * decide what starts next. The manager adds requests with append, asks slotFree and takeStartable
 * for the next one, calls started once its transfer exists, and calls ended when it stops. A
 * transfer that has ended but is still listed (waiting for its MD5) counts against neither the
 * slots nor the large limit. The slot count is changed only by ended and narrow.
 */
#include "network/tdownloadqueue.h"

#include "network/ttransfer.h"

#include <algorithm>

// The slots start at full width.
TDownloadQueue::TDownloadQueue(int maxTransfers, int maxLarge)
    : mMaxTransfers(maxTransfers), mMaxLarge(maxLarge), mSlots(maxTransfers)
{
}

void TDownloadQueue::append(std::shared_ptr<TNetworkRequest> request)
{
    // The priority is read before the move: evaluating both in one argument list could read an
    // already moved-from pointer.
    const int priority = request->priority;
    mQueue.append(std::move(request), priority);
}

bool TDownloadQueue::slotFree() const
{
    const auto receiving = std::count_if(mTransfers.cbegin(), mTransfers.cend(),
                                         [](const TTransfer *transfer) { return !transfer->hasEnded(); });
    return receiving < mSlots;
}

std::shared_ptr<TNetworkRequest>
TDownloadQueue::takeStartable(const std::function<bool(const TNetworkRequest &)> &mayStartLarge)
{
    const auto large = std::count_if(mTransfers.cbegin(), mTransfers.cend(), [](const TTransfer *transfer) {
        return !transfer->hasEnded() && transfer->isLarge();
    });
    // For example, with mMaxLarge 2 narrowed to one slot, the large limit is 1. With one large
    // transfer receiving, no large request is taken, but small ones still pass it.
    const bool largeFree = large < qMin(mMaxLarge, mSlots);
    return mQueue.takeFirstOf([&](const std::shared_ptr<TNetworkRequest> &request) {
        // Short-circuit order: mayStartLarge is consulted only while a large slot is free.
        return !TTransfer::isLarge(request->type) || (largeFree && mayStartLarge(*request));
    });
}

void TDownloadQueue::started(TTransfer *transfer)
{
    mTransfers.append(transfer);
}

bool TDownloadQueue::ended(TTransfer *transfer, bool *narrowed)
{
    *narrowed = false;
    // An unknown or already removed transfer changes no slots, so a repeated call is harmless.
    if (!mTransfers.removeOne(transfer))
        return false;
    // A busy or failing server gets one request at a time; each success asks a little more.
    const TRequestStatus status = transfer->request()->status;
    if (status == TRequestStatus::Success)
        mSlots = qMin(mSlots + 1, mMaxTransfers);
    else if (status == TRequestStatus::ConnectionFailed)
        *narrowed = narrow();
    return true;
}

bool TDownloadQueue::narrow()
{
    // narrowed stays false when only one slot was left already.
    if (mSlots <= 1)
        return false;
    mSlots = 1;
    return true;
}

QList<TTransfer *> TDownloadQueue::dropBook(int id)
{
    const auto ofBook = [id](const std::shared_ptr<TNetworkRequest> &request) {
        return request->isBookRequest() && request->parameters.bookId == id;
    };
    mQueue.removeIf(ofBook);
    QList<TTransfer *> receiving;
    for (TTransfer *transfer : std::as_const(mTransfers)) {
        // Ended transfers are skipped. The returned ones stay listed until ended is called for
        // them.
        if (!transfer->hasEnded() && ofBook(transfer->request()))
            receiving.append(transfer);
    }
    return receiving;
}

bool TDownloadQueue::hasSystemFile(const QString &fileName) const
{
    const auto same = [&fileName](const std::shared_ptr<TNetworkRequest> &request) {
        return request && request->type == TRequestType::SystemFile && request->fileName == fileName;
    };
    return std::any_of(mTransfers.cbegin(), mTransfers.cend(),
                       [&same](const TTransfer *transfer) { return same(transfer->request()); }) ||
           mQueue.anyOf(same);
}

QList<std::shared_ptr<TNetworkRequest>> TDownloadQueue::waitingLarge() const
{
    QList<std::shared_ptr<TNetworkRequest>> large;
    mQueue.forEach([&large](const std::shared_ptr<TNetworkRequest> &request) {
        if (TTransfer::isLarge(request->type))
            large << request;
    });
    return large;
}

QList<TTransfer *> TDownloadQueue::takeTransfers()
{
    // The queue and the slot count are left as they are.
    return std::exchange(mTransfers, {});
}
