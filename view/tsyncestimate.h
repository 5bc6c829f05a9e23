#pragma once

#include <QtGlobal>

// The time a sync still needs, from what it has fetched so far. Each file costs a fixed time
// (a request's round trip, opening and closing it, copying it onto the pen) besides its bytes,
// so that two hundred small files do not pass for a few seconds:
//     time left = bytes left / rate + files left × time per file.
// The rate is learnt from intervals in which bytes flowed and no file ended, the time per file
// from intervals in which files ended (what the bytes do not explain); both are smoothed so
// that one fast or slow moment moves the figure only a little. An interval without progress
// is added to the next one that has some: a stall slows the estimate instead of vanishing.
// Plain arithmetic, fed about once a second; GUI thread (or any single thread).
class TSyncEstimate
{
public:
    // Weight of the newest interval in the smoothed rate and time per file.
    static constexpr double Smoothing = 0.3;
    // An interval longer than this (a pen away, a server offline) starts afresh instead.
    static constexpr double MaxIntervalSeconds = 60.0;

    // The totals fetched so far at a moment (seconds on any steady clock).
    void sample(double seconds, qint64 bytesFetched, int filesFetched);
    // What is still to fetch.
    void setRemaining(qint64 bytes, int files);
    // Forgets everything learnt (a new sync, another pen).
    void reset();

    // Bytes per second, or -1 while unknown.
    double bytesPerSecond() const { return mRate; }
    // Seconds each file costs besides its bytes, or -1 while unknown.
    double secondsPerFile() const { return mFileCost; }
    // Seconds still needed: 0 when nothing is left, -1 while that cannot be told yet.
    qint64 secondsLeft() const;

private:
    static double smooth(double old, double sample);

    bool mStarted = false;
    double mLastSeconds = 0;
    qint64 mLastBytes = 0;
    int mLastFiles = 0;
    double mRate = -1;
    double mFileCost = -1;
    qint64 mBytesLeft = 0;
    int mFilesLeft = 0;
};
