#pragma once

#include <QtGlobal>

// The reset cycle of the three workers: the main manager asks each to reset, and once all three
// have said they are done, restarts them. One cycle at a time: a reset asked for while one runs
// is not started again. A plain value on the main manager's (GUI) thread.
class TResetCycle
{
public:
    enum class Worker : quint8 { Library = 1, Network = 2, Files = 4 };

    // Starts a cycle; false (and nothing changes) while one is under way.
    bool begin()
    {
        if (running())
            return false;
        mWaiting = AllWorkers;
        return true;
    }
    // A worker's answer; true when it was the last awaited, so the cycle just ended. An answer
    // outside a cycle, or a second one from the same worker, changes nothing.
    bool complete(Worker worker)
    {
        const quint8 bit = quint8(worker);
        if (!(mWaiting & bit))
            return false;
        mWaiting &= quint8(~bit);
        return mWaiting == 0;
    }
    bool running() const { return mWaiting != 0; }

private:
    static constexpr quint8 AllWorkers = 7;
    quint8 mWaiting = 0;
};
