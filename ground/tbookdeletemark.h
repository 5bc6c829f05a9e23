#pragma once

#include <QMutex>
#include <QtGlobal>
#include <atomic>
#include <functional>

// The delete mark of one book, shared between the library and the file manager. The library
// raises it on its own thread the moment the user deletes the book; the file manager reads it
// on its thread while it works for the book, so a delete that arrives in the middle of a copy
// is seen before that copy puts anything on the pen. Work made before the mark (a lower
// generation) is stale from then on.
//
// The rename that makes a file visible on the pen runs under the mark's lock: once raise()
// has returned, no file of an earlier generation appears on the pen, not even for a moment.
// raise() waits at most for one rename in progress.
class TBookDeleteMark
{
public:
    // Work of every generation below this one is stale.
    void raise(quint64 generation)
    {
        QMutexLocker lock(&mMutex);
        if (generation > mBelow.load())
            mBelow.store(generation);
    }

    bool supersedes(quint64 generation) const { return generation < mBelow.load(); }

    // Runs place (the rename onto the pen) unless work of this generation is stale; false,
    // without running it, when it is.
    bool placeUnlessSuperseded(quint64 generation, const std::function<void()> &place)
    {
        QMutexLocker lock(&mMutex);
        if (supersedes(generation))
            return false;
        place();
        return true;
    }

private:
    QMutex mMutex;
    std::atomic<quint64> mBelow{0};
};
