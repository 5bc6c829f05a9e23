#include "view/tcapacityreader.h"

#include "ground/tpenlocation.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

TCapacityReader::TCapacityReader(const TPenLocation &pen, QObject *parent) : QObject(parent), mPen(pen)
{
    mTimer = new QTimer(this);
    mTimer->setSingleShot(true);
    mTimer->setInterval(IntervalMs);
    connect(mTimer, &QTimer::timeout, this, [this] {
        if (mWanted && !mReader->isRunning())
            read();
    });
    mReader = new QFutureWatcher<std::array<qint64, 3>>(this);
    connect(mReader, &QFutureWatcherBase::finished, this, [this] {
        const std::array<qint64, 3> result = mReader->result();
        // Figures of a pen that has gone (or changed) since the read began are not shown.
        if (mRoot == mPen.penRootPath())
            emit figures(result[0], result[1], result[2]);
        if (mWanted && !mTimer->isActive())
            read();
    });
}

void TCapacityReader::request()
{
    if (mPen.penRootPath().isEmpty()) {
        // Nothing to read: shown at once; a read still under way is dropped when it ends.
        mWanted = false;
        emit figures(-1, 0, 0);
        return;
    }
    mWanted = true;
    if (mReader->isRunning() || mTimer->isActive())
        return; // the read under way or the next one after the pause shows it
    read();
}

void TCapacityReader::read()
{
    mWanted = false;
    const QString root = mPen.penRootPath();
    if (root.isEmpty()) {
        emit figures(-1, 0, 0);
        return;
    }
    ++mReads;
    mRoot = root;
    mTimer->start();
    mReader->setFuture(QtConcurrent::run([root] {
        return std::array<qint64, 3>{TPenLocation::totalBytes(root), TPenLocation::availableBytes(root),
                                     TPenLocation::usedBytes(root)};
    }));
}
