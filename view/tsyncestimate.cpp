#include "view/tsyncestimate.h"

#include <cmath>

double TSyncEstimate::smooth(double old, double sample)
{
    return old < 0 ? sample : old + Smoothing * (sample - old);
}

void TSyncEstimate::sample(double seconds, qint64 bytesFetched, int filesFetched)
{
    const double interval = seconds - mLastSeconds;
    const qint64 bytes = bytesFetched - mLastBytes;
    const int files = filesFetched - mLastFiles;
    const bool restart = !mStarted || interval > MaxIntervalSeconds || bytes < 0 || files < 0;
    if (restart || interval <= 0) {
        mStarted = true;
        if (restart || bytes != 0 || files != 0) {
            mLastSeconds = seconds;
            mLastBytes = bytesFetched;
            mLastFiles = filesFetched;
        }
        return;
    }
    // Nothing moved: the time counts towards the next interval that brings something.
    if (bytes == 0 && files == 0)
        return;
    if (files == 0) {
        mRate = smooth(mRate, double(bytes) / interval);
    } else {
        const double byteTime = mRate > 0 ? double(bytes) / mRate : 0.0;
        mFileCost = smooth(mFileCost, std::max(0.0, interval - byteTime) / files);
    }
    mLastSeconds = seconds;
    mLastBytes = bytesFetched;
    mLastFiles = filesFetched;
}

void TSyncEstimate::setRemaining(qint64 bytes, int files)
{
    mBytesLeft = std::max<qint64>(bytes, 0);
    mFilesLeft = std::max(files, 0);
}

void TSyncEstimate::reset()
{
    *this = TSyncEstimate();
}

qint64 TSyncEstimate::secondsLeft() const
{
    if (mBytesLeft == 0 && mFilesLeft == 0)
        return 0;
    // Before any file has ended the bytes alone tell the time (big files stream for long);
    // before any byte has streamed the files alone (their cost holds their bytes as well).
    if (mRate < 0 && mFileCost < 0)
        return -1;
    double left = 0;
    if (mRate > 0)
        left += double(mBytesLeft) / mRate;
    else if (mBytesLeft > 0 && mFileCost <= 0)
        return -1;
    if (mFileCost > 0)
        left += double(mFilesLeft) * mFileCost;
    else if (mRate <= 0)
        return -1;
    return qint64(std::llround(left));
}
