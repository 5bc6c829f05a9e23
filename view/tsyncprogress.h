#pragma once

#include "ground/tbookfilename.h"
#include "view/tsyncestimate.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

struct TBook;
class TBookModel;

// What a sync has done and still has to do, for the info bar: books done of books wanted,
// the bytes still to fetch and the time left. Reads the GUI's copy of the books (their file
// states) and the download progress the network reports per book; the arithmetic of the time
// left is TSyncEstimate's. Recomputes once a second (Interval), so the figures stay calm, and
// announces them with changed(). Lives on the GUI thread; reads the model it is given.
class TSyncProgress : public QObject
{
    Q_OBJECT
public:
    static constexpr int Interval = 1000;

    explicit TSyncProgress(const TBookModel *model, QObject *parent = nullptr);

    struct Figures {
        int wanted = 0;        // books this sync fetches (or fetched)
        int done = 0;          // of them, ready or unavailable
        qint64 bytesLeft = -1; // still to fetch; -1 while unknown
        qint64 secondsLeft = -1;
        bool complete = false; // no book has anything left to fetch or check
        bool active() const { return wanted > done; }
        bool operator==(const Figures &) const = default;
    };
    Figures figures() const { return mFigures; }
    // True when no book of the pen has anything left to fetch or check (every book ready,
    // unavailable or given up for this run).
    bool complete() const;
    // Books that are ready on the pen.
    int booksOnPen() const;

    // Whether a book still needs this run's work (and how many of its files are still to be
    // fetched), and whether it is out of the work (ready, or unavailable for this run).
    static bool needsWork(const TBook &book);
    static bool finished(const TBook &book);
    static int filesToFetch(const TBook &book);
    // Whether a file of the book is being fetched, checked or copied as a download.
    static bool isFetched(const TBook &book);

private:
    void learnSizes(const TBook &book);
    // Notes the books of these rows that need work now.
    void noteWorking(int first, int last);
    // Average size of a file of this type on the pen; -1 while none is known.
    qint64 typicalSize(TBookFileType type) const;
    // Bytes still to fetch for a book: the files not fetched yet at their typical size, the
    // one under way at what it still lacks. -1 when a file's size cannot be reckoned yet.
    qint64 bytesToFetch(int id, const TBook &book) const;

public slots:
    // From the network, through the main manager: a book file's download progress.
    void bookDataReceived(int id, qlonglong received, qlonglong total);
    // Recomputes now (the timer does it every Interval).
    void update();
    // Another pen or a reset: a new sync starts.
    void restart();

signals:
    void changed(TSyncProgress::Figures figures);
    // After every recomputation, changed or not.
    void sampled();

private:
    const TBookModel *mModel;
    QTimer mTimer;
    QElapsedTimer mClock;
    TSyncEstimate mEstimate;
    Figures mFigures;
    // Books of this sync: every book that needed work since the last complete sync.
    QSet<int> mSyncBooks;
    // Books seen needing work since the last sample.
    QSet<int> mNoticed;
    // Downloads under way, by book and file size (the progress tells no file type): the
    // bytes received so far.
    QHash<QPair<int, qint64>, qint64> mInFlight;
    // Sizes of files ready on the pen, per file type, from which a file not fetched yet is
    // reckoned: a few per type are enough (each is read from the pen once).
    static constexpr int SizeSamples = 32;
    QHash<int, QHash<QString, qint64>> mReadySizes; // file type -> path -> size
    qint64 mBytesFetched = 0;
    int mFilesFetched = 0;
};
Q_DECLARE_METATYPE(TSyncProgress::Figures)
