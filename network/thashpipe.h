#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

// The MD5 of one download, taken beside its receiving: the body's blocks are handed over in
// batches of at least BlockBytes (shared, not copied) and hashed on a thread pool in their order, so two
// transfers use two cores while the network thread goes on reading. Small blocks cost more in hand-over than
// they gain; a mebibyte costs nothing measurable.
//
// Thread: made and fed on the network manager's thread; only the hashing runs on the pool.
// Owns its state, which a running pool task shares until it ends.
class THashPipe
{
public:
    static constexpr qint64 BlockBytes = 1048576;
    // Bytes handed over and not yet hashed, past which the owner stops reading (its socket
    // buffer then holds the sender back), so memory stays flat whatever the line's speed.
    static constexpr qint64 MaxPendingBytes = 8 * BlockBytes;

    explicit THashPipe(QThreadPool *pool);
    ~THashPipe();
    THashPipe(const THashPipe &) = delete;
    THashPipe &operator=(const THashPipe &) = delete;

    // Starts a new digest; blocks of the old one still being hashed are left to end unseen.
    void reset();
    // Hashes on the calling thread; only before anything was handed over (the held bytes of a
    // kept part, read block by block).
    void addNow(QByteArrayView data);
    void add(const QByteArray &block);
    // Bytes handed over and not yet hashed.
    qint64 pending() const;
    // Nothing was handed over yet (the whole body is a batch short of BlockBytes): its digest
    // costs less on the calling thread than the hand-over to the pool would.
    bool isSmall() const;
    // Calls drained on receiver's thread once pending() falls to half its limit; one call per
    // request.
    void notifyWhenDrained(QObject *receiver, std::function<void()> drained);
    // Hashes the rest and calls done with the digest on receiver's thread. The receiver must
    // outlive the call or abandon() first.
    void finish(QObject *receiver, std::function<void(QByteArray)> done);
    // Hashes the rest on the calling thread, after waiting for a running block, and returns the
    // digest; a finish() call back no longer comes. For an owner that must hand the result on
    // now (the manager is suspended or reset).
    QByteArray resultNow();
    // No call back will come any more.
    void abandon();

private:
    struct State;
    void queueBatch();
    static void drain(const std::shared_ptr<State> &state);

    QThreadPool *mPool;
    std::shared_ptr<State> mState;
    // Blocks not yet handed over, shared with the reply's buffers rather than copied.
    QList<QByteArray> mBatch;
    qint64 mBatchBytes = 0;
};
