/*
 * Works out the pen state shown in the info bar from its inputs. Each setter stores its value and
 * calls evaluate(), which picks Gone, Writing, Idle or Safe, and setState() emits stateChanged
 * only on a real change. Two single-shot timers control the timing. mHold keeps Writing shown for
 * HoldMs after the last write. mSettle must run out over an unbroken quiet stretch before Safe is
 * given. Both timeouts lead back into evaluate().
 */
#include "view/tpenstate.h"

#include "ground/tpartialfile.h"

TPenState::TPenState(QObject *parent) : QObject(parent)
{
    mSettle.setSingleShot(true);
    mSettle.setInterval(SettleMs);
    mHold.setSingleShot(true);
    mHold.setInterval(HoldMs);
    connect(&mSettle, &QTimer::timeout, this, [this] {
        mSettled = true;
        evaluate();
    });
    connect(&mHold, &QTimer::timeout, this, &TPenState::evaluate);
}

void TPenState::setWritesInProgress(int writes)
{
    mWrites = writes;
    evaluate();
}

void TPenState::setWorkPending(bool pending)
{
    mWorkPending = pending;
    evaluate();
}

void TPenState::setWorkersBusy(bool busy)
{
    mWorkersBusy = busy;
    evaluate();
}

void TPenState::setSyncComplete(bool complete)
{
    // Unchanged values are skipped here; the other setters re-evaluate on every call.
    if (complete == mSyncComplete)
        return;
    mSyncComplete = complete;
    evaluate();
}

void TPenState::setPenPresent(bool present)
{
    mPresent = present;
    evaluate();
}

void TPenState::setSettingsPending(bool pending)
{
    if (pending == mSettingsPending)
        return;
    mSettingsPending = pending;
    evaluate();
}

bool TPenState::quiet() const
{
    return mWrites == 0 && TPartialFile::writesInProgress() == 0 && !mWorkPending && !mWorkersBusy &&
           mSyncComplete && !mSettingsPending;
}

void TPenState::evaluate()
{
    // The TPartialFile count is read now, not set from outside, so a file opened since the last
    // setter call still counts as writing.
    const bool writing = mWrites > 0 || TPartialFile::writesInProgress() > 0 || mWorkPending;
    // Any break in the quiet throws away the settle progress, even a settle that had already run
    // out.
    if (!mPresent || writing || !quiet()) {
        mSettle.stop();
        mSettled = false;
    }
    if (!mPresent) {
        mHold.stop();
        setState(State::Gone);
    } else if (writing) {
        mHold.start();
        setState(State::Writing);
    } else if (mState == State::Writing && mHold.isActive()) {
        // Still shown for a moment; the hold's end looks again.
        if (quiet() && !mSettle.isActive() && !mSettled)
            mSettle.start();
    } else if (!quiet()) {
        setState(State::Idle);
    } else if (mSettled) {
        setState(State::Safe);
    } else {
        // Safe, once shown, is not taken back to Idle here; the settle is started again.
        if (mState != State::Safe)
            setState(State::Idle);
        if (!mSettle.isActive())
            mSettle.start();
    }
}

void TPenState::setState(State state)
{
    if (state == mState)
        return;
    mState = state;
    emit stateChanged(state);
}
