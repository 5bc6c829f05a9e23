#pragma once

#include <QObject>
#include <QTimer>

// Whether the pen is being written or may be pulled, as the info bar says it. Writing: a file
// is open for writing on the pen, or work that writes to it (a copy, a cache file, a deletion)
// is queued or under way. Safe: the sync is complete, nothing waits for the pen and every
// write is durable, and has stayed so for SettleMs (a finished copy is followed at once by the
// work it brings, such as the book's cache file: a moment of quiet between them is not yet
// safe). Writing shows at once and stays at least HoldMs, so that the words do not flicker
// between files. Safe is never shown while a file is open for writing (asked of TPartialFile
// at the moment it would be). Lives on the GUI thread.
class TPenState : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Writing, Safe, Gone };
    Q_ENUM(State)
    static constexpr int SettleMs = 1000;
    static constexpr int HoldMs = 1000;

    explicit TPenState(QObject *parent = nullptr);

    State state() const { return mState; }

    // The inputs; each is re-evaluated as it changes.
    void setWritesInProgress(int writes);
    void setWorkPending(bool pending);
    void setWorkersBusy(bool busy);
    void setSyncComplete(bool complete);
    void setPenPresent(bool present);
    // The settings store holds changes that are not written yet.
    void setSettingsPending(bool pending);

signals:
    void stateChanged(TPenState::State state);

private:
    void evaluate();
    void setState(State state);
    bool quiet() const;

    int mWrites = 0;
    bool mWorkPending = false;
    bool mWorkersBusy = false;
    bool mSyncComplete = false;
    bool mPresent = true;
    bool mSettingsPending = false;
    State mState = State::Idle;
    QTimer mSettle;        // runs while the pen is quiet but not yet declared safe
    bool mSettled = false; // quiet for SettleMs without a break
    QTimer mHold;          // runs while Writing must still be shown
};
