#pragma once

#include <QList>
#include <algorithm>
#include <array>

// The workers' queue of three priority levels: level 2 is served first, and within a level the
// first to come is the first served. A priority outside 0..2 is served at the nearest level.
// Not thread-safe: each worker keeps its own and touches it from its own thread only.
template <typename T> class TPriorityQueue
{
public:
    static constexpr int Levels = 3;

    void append(T item, int priority)
    {
        mLevels[std::clamp(priority, 0, Levels - 1)].append(std::move(item));
    }

    // The front of the highest level that holds anything; a default T when the queue is empty.
    T takeNext()
    {
        for (int level = Levels - 1; level >= 0; --level) {
            if (!mLevels[level].isEmpty())
                return mLevels[level].takeFirst();
        }
        return T();
    }

    // The first item in serving order that the predicate holds for, taken out; a default T when
    // there is none.
    template <typename Predicate> T takeFirstOf(Predicate predicate)
    {
        for (int level = Levels - 1; level >= 0; --level) {
            QList<T> &items = mLevels[level];
            const auto it = std::find_if(items.begin(), items.end(), predicate);
            if (it != items.end()) {
                T item = std::move(*it);
                items.erase(it);
                return item;
            }
        }
        return T();
    }

    // Removes every item the predicate holds for (level 0 first, each level front to back, the
    // predicate called once per item) and returns how many went.
    template <typename Predicate> qsizetype removeIf(Predicate predicate)
    {
        qsizetype removed = 0;
        for (QList<T> &level : mLevels)
            removed += level.removeIf(predicate);
        return removed;
    }

    template <typename Predicate> bool anyOf(Predicate predicate) const
    {
        return std::any_of(mLevels.cbegin(), mLevels.cend(), [&predicate](const QList<T> &level) {
            return std::any_of(level.cbegin(), level.cend(), predicate);
        });
    }

    // Calls f for every item in serving order.
    template <typename F> void forEach(F f) const
    {
        for (int level = Levels - 1; level >= 0; --level) {
            for (const T &item : mLevels[level])
                f(item);
        }
    }

    void clear()
    {
        for (QList<T> &level : mLevels)
            level.clear();
    }

    qsizetype size() const
    {
        qsizetype count = 0;
        for (const QList<T> &level : mLevels)
            count += level.size();
        return count;
    }

    bool isEmpty() const { return size() == 0; }

private:
    std::array<QList<T>, Levels> mLevels;
};
