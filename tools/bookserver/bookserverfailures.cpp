// BookServer's failure table and its other test switches: drops, ranges and their answers, portal,
// overrides, latency.
#include "bookserver.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

// None removes the exact entry, so the path falls back to prefixes and patterns. Any other kind
// replaces the earlier rule.
void BookServer::setFailure(const QString &path, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        if (failure == None)
            mExact.remove(path);
        else
            mExact.insert(path, Rule{failure, cutAt});
    }
    // Called after the lock's scope closes, so mMutex is not held while stalls are released.
    tableChanged();
}

void BookServer::setFailurePrefix(const QString &prefix, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        // Any earlier entry for the same prefix is removed first, so setting it again replaces its
        // rule.
        mPrefixes.removeIf([&](const QPair<QString, Rule> &entry) { return entry.first == prefix; });
        if (failure != None) {
            mPrefixes.append({prefix, Rule{failure, cutAt}});
            // Longest first, so ruleFor() picks "/a/b/" over "/a/" for "/a/b/c". stable_sort keeps
            // equal lengths in the order they were set.
            std::stable_sort(mPrefixes.begin(), mPrefixes.end(),
                             [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
        }
    }
    tableChanged();
}

void BookServer::setFailurePattern(const QRegularExpression &pattern, Failure failure, qint64 cutAt)
{
    {
        QMutexLocker locker(&mMutex);
        // Re-setting an equal pattern moves it to the end of the order in which patterns are
        // tried.
        mPatterns.removeIf([&](const PatternRule &entry) { return entry.pattern == pattern; });
        if (failure != None)
            mPatterns.append(PatternRule{pattern, Rule{failure, cutAt}});
    }
    tableChanged();
}

// Drops, status overrides, the portal and the range settings are left as they are.
void BookServer::clearFailures()
{
    {
        QMutexLocker locker(&mMutex);
        mExact.clear();
        mPrefixes.clear();
        mPatterns.clear();
    }
    tableChanged();
}

BookServer::Failure BookServer::failureFor(const QString &path) const
{
    QMutexLocker locker(&mMutex);
    return ruleFor(path).failure;
}

// Exact match first, then the first matching prefix, then the first matching pattern. With no
// match the result is None with cutAt -1.
BookServer::Rule BookServer::ruleFor(const QString &path) const
{
    const auto exact = mExact.constFind(path);
    if (exact != mExact.constEnd())
        return exact.value();
    for (const auto &entry : mPrefixes) {
        if (path.startsWith(entry.first))
            return entry.second;
    }
    for (const PatternRule &entry : mPatterns) {
        if (entry.pattern.match(path).hasMatch())
            return entry.rule;
    }
    return Rule();
}

void BookServer::tableChanged()
{
    // Off the owner thread, the release is queued so it runs on the thread that owns the
    // connections.
    if (QThread::currentThread() == thread())
        releaseStalls();
    else
        QMetaObject::invokeMethod(this, &BookServer::releaseStalls, Qt::QueuedConnection);
}

void BookServer::addDrop(const QString &path, qint64 fileOffset)
{
    QMutexLocker locker(&mMutex);
    // Offsets queue per path, and respond() takes the oldest for the next counted request.
    mDrops[path].append(fileOffset);
}

void BookServer::setRangesHonoured(bool honoured)
{
    QMutexLocker locker(&mMutex);
    mHonourRanges = honoured;
}

void BookServer::setRangeAnswer(const RangeAnswer &answer)
{
    QMutexLocker locker(&mMutex);
    mRangeAnswer = answer;
}

void BookServer::setPortal(bool portal)
{
    QMutexLocker locker(&mMutex);
    mPortal = portal;
}

bool BookServer::isPortal() const
{
    QMutexLocker locker(&mMutex);
    return mPortal;
}

void BookServer::setStatusOverride(const QString &path, int status)
{
    QMutexLocker locker(&mMutex);
    // A status of 0 or below removes the override.
    if (status <= 0)
        mStatusOverrides.remove(path);
    else
        mStatusOverrides.insert(path, status);
}

void BookServer::setLatency(int ms)
{
    QMutexLocker locker(&mMutex);
    // A negative latency counts as zero.
    mLatency = qMax(0, ms);
}

int BookServer::latency() const
{
    QMutexLocker locker(&mMutex);
    return mLatency;
}
