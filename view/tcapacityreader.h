#pragma once

#include <QObject>
#include <QString>
#include <array>

template <typename T> class QFutureWatcher;
class QTimer;

// The pen volume's figures for the info bar, read off the GUI thread (three volume queries can
// block on a slow or busy pen) and at most once per IntervalMs: progress reports ask for them
// many times a second during a sync. GUI thread.
class TPenLocation;

class TCapacityReader : public QObject
{
    Q_OBJECT
public:
    // Least time between two reads.
    static constexpr int IntervalMs = 500;
    explicit TCapacityReader(const TPenLocation &pen, QObject *parent = nullptr);

    // Asks for the current figures: read now, or once the read under way or the pause is over.
    // Without a pen volume, figures(-1, 0, 0) at once.
    void request();
    // How often the pen's volume has been asked for its figures (tests).
    int reads() const { return mReads; }

signals:
    // Bytes; total <= 0 when there is no pen volume.
    void figures(qint64 total, qint64 free, qint64 used);

private:
    const TPenLocation &mPen;
    void read();

    QTimer *mTimer = nullptr;
    QFutureWatcher<std::array<qint64, 3>> *mReader = nullptr;
    bool mWanted = false;
    QString mRoot;
    int mReads = 0;
};
