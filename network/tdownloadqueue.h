#pragma once

#include "ground/tnetworkrequest.h"
#include "ground/tpriorityqueue.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TTransfer;

// The network manager's waiting requests and its transfers, and the rule for which request
// starts next: in the queue's order (level 2 first, first come first served within a level),
// no more transfers receiving at once than there are slots, and at most maxLarge of them
// containers or updates, so descriptions and thumbnails never wait behind a large file (a
// small request may pass a large one that waits for a large slot). The slots drop to one for
// a busy server or a failed connection and grow by one with each success, up to maxTransfers.
//
// Thread: a plain member of TNetworkManager, used on its thread only. Holds the requests as
// shared records and the transfers by pointer; the manager owns the transfers.
class TDownloadQueue
{
public:
    TDownloadQueue(int maxTransfers, int maxLarge);

    void append(std::shared_ptr<TNetworkRequest> request);
    // Whether a slot is free: fewer transfers receiving than slots (one waiting for its MD5
    // holds no connection).
    bool slotFree() const;
    // Takes the next request a free slot may start out of the queue: a large one only while a
    // large slot is free and mayStartLarge allows it. Null when none may start.
    std::shared_ptr<TNetworkRequest>
    takeStartable(const std::function<bool(const TNetworkRequest &)> &mayStartLarge);
    void started(TTransfer *transfer);
    // A transfer's end: it leaves the list, and its status widens the slots (a success) or
    // narrows them to one (a failed connection; true when that changed them). False, with
    // nothing changed, for a transfer that is not in the list.
    bool ended(TTransfer *transfer, bool *narrowed);
    // Down to one slot, until successes ask for more; true when that changed them.
    bool narrow();

    // The book's queued requests leave the queue; returned are its transfers still receiving.
    QList<TTransfer *> dropBook(int id);
    // Whether a request for this system file waits or runs.
    bool hasSystemFile(const QString &fileName) const;
    // The large requests that wait, in the queue's order.
    QList<std::shared_ptr<TNetworkRequest>> waitingLarge() const;

    // Running or waiting for their MD5, in start order.
    const QList<TTransfer *> &transfers() const { return mTransfers; }
    // Empties the list of transfers and hands them over (the manager's shutdown).
    QList<TTransfer *> takeTransfers();
    int queuedCount() const { return int(mQueue.size()); }
    int slotCount() const { return mSlots; }

private:
    TPriorityQueue<std::shared_ptr<TNetworkRequest>> mQueue;
    QList<TTransfer *> mTransfers;
    int mMaxTransfers;
    int mMaxLarge;
    int mSlots; // transfers that may receive at once now
};
