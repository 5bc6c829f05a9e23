/*
 * Computes one MD5 off the calling thread: add gathers blocks into a batch, queueBatch moves a
 * full batch into the shared State and starts a pool task only when none is running, and drain
 * hashes the blocks in order. The callbacks from drain are posted back to the receivers. The State
 * is held by shared pointer, so a running task keeps it alive after reset or destruction. A digest
 * ends through finish, which calls back later, or through resultNow, which waits and returns at
 * once.
 */
#include "network/thashpipe.h"

#include <QCryptographicHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThreadPool>
#include <QWaitCondition>

struct THashPipe::State {
    QMutex mutex;
    QCryptographicHash hash{QCryptographicHash::Md5};
    QList<QByteArray> blocks; // handed over, in order, not yet hashed
    // Bytes handed over minus bytes hashed.
    qint64 pending = 0;
    bool running = false; // a pool task is draining the blocks
    QWaitCondition idle;  // running became false
    QObject *receiver = nullptr;
    std::function<void(QByteArray)> done;
    QObject *drainedReceiver = nullptr;
    std::function<void()> drained;
};

namespace
{

// Posted to the receiver's thread; dropped by Qt when the receiver is gone by then.
template <typename F> void post(QObject *receiver, F f)
{
    QMetaObject::invokeMethod(receiver, std::move(f), Qt::QueuedConnection);
}

} // namespace

THashPipe::THashPipe(QThreadPool *pool) : mPool(pool), mState(std::make_shared<State>()) {}

THashPipe::~THashPipe()
{
    // Clears the callbacks so a task still draining posts nothing; the task alone keeps the State
    // alive.
    abandon();
}

void THashPipe::reset()
{
    abandon();
    // A fresh State, so a task still hashing old blocks never touches the new digest.
    mState = std::make_shared<State>();
    mBatch.clear();
    mBatchBytes = 0;
}

void THashPipe::addNow(QByteArrayView data)
{
    QMutexLocker locker(&mState->mutex);
    mState->hash.addData(data);
}

void THashPipe::add(const QByteArray &block)
{
    if (block.isEmpty())
        return;
    mBatch.append(block);
    mBatchBytes += block.size();
    // For example, 64 KiB blocks are handed over sixteen at a time.
    if (mBatchBytes >= BlockBytes)
        queueBatch();
}

void THashPipe::queueBatch()
{
    if (mBatch.isEmpty())
        return;
    // The task captures its own copy, tying the State's life to it.
    const std::shared_ptr<State> state = mState;
    QMutexLocker locker(&state->mutex);
    state->pending += mBatchBytes;
    state->blocks.append(std::move(mBatch));
    mBatch.clear();
    mBatchBytes = 0;
    // A running task rechecks the blocks under the lock before it clears running, so it picks
    // these up too. This keeps one task and one order.
    if (state->running)
        return;
    state->running = true;
    // The task takes this same mutex first, so the lock is released before it starts.
    locker.unlock();
    mPool->start([state] { drain(state); });
}

void THashPipe::drain(const std::shared_ptr<State> &state)
{
    QMutexLocker locker(&state->mutex);
    while (!state->blocks.isEmpty()) {
        const QByteArray block = state->blocks.takeFirst();
        locker.unlock();
        // The digest is only touched by this one task while it runs, but reset() and finish()
        // read the fields beside it: the lock is held around the hand-over only.
        state->hash.addData(block);
        locker.relock();
        state->pending -= block.size();
        // With MaxPendingBytes at 8 MiB, drained is posted once pending falls to 4 MiB or less. It
        // is then cleared, so it is posted only once.
        if (state->drained && state->pending <= MaxPendingBytes / 2) {
            post(state->drainedReceiver, std::move(state->drained));
            state->drained = nullptr;
        }
    }
    // Cleared under the lock only once the blocks are empty, which makes running false mean
    // everything handed over is hashed.
    state->running = false;
    state->idle.wakeAll();
    if (state->done) {
        post(state->receiver,
             [done = std::move(state->done), digest = state->hash.result()] { done(digest); });
        state->done = nullptr;
    }
}

qint64 THashPipe::pending() const
{
    QMutexLocker locker(&mState->mutex);
    return mState->pending;
}

bool THashPipe::isSmall() const
{
    QMutexLocker locker(&mState->mutex);
    return !mState->running && mState->blocks.isEmpty() && mBatchBytes < BlockBytes;
}

void THashPipe::notifyWhenDrained(QObject *receiver, std::function<void()> drained)
{
    QMutexLocker locker(&mState->mutex);
    // Already low enough, so the callback is posted at once and nothing is stored.
    if (mState->pending <= MaxPendingBytes / 2) {
        post(receiver, std::move(drained));
        return;
    }
    mState->drainedReceiver = receiver;
    mState->drained = std::move(drained);
}

void THashPipe::finish(QObject *receiver, std::function<void(QByteArray)> done)
{
    // A partial batch is handed over too, even below BlockBytes.
    queueBatch();
    QMutexLocker locker(&mState->mutex);
    // No task running means every handed-over block is hashed, so the digest is final now.
    if (!mState->running) {
        post(receiver, [done = std::move(done), digest = mState->hash.result()] { done(digest); });
        return;
    }
    mState->receiver = receiver;
    mState->done = std::move(done);
}

QByteArray THashPipe::resultNow()
{
    QMutexLocker locker(&mState->mutex);
    // Cleared first so the task posts no digest.
    mState->done = nullptr;
    while (mState->running)
        mState->idle.wait(&mState->mutex);
    // Pool blocks are hashed before the unsent batch, keeping the body's order.
    for (const QByteArray &block : std::as_const(mState->blocks))
        mState->hash.addData(block);
    mState->blocks.clear();
    mState->pending = 0;
    for (const QByteArray &block : std::as_const(mBatch))
        mState->hash.addData(block);
    mBatch.clear();
    mBatchBytes = 0;
    return mState->hash.result();
}

void THashPipe::abandon()
{
    QMutexLocker locker(&mState->mutex);
    mState->done = nullptr;
    mState->drained = nullptr;
}
