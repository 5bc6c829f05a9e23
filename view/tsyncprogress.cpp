#include "view/tsyncprogress.h"

#include "library/tbook.h"
#include "library/tbookmodel.h"

namespace
{

// Each book's record, for every row of the model.
template <typename F> void forEachBook(const TBookModel *model, F &&f)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem *item = model->item(row);
        if (const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr)
            f(TBookModel::bookId(item), *book);
    }
}

} // namespace

TSyncProgress::TSyncProgress(const TBookModel *model, QObject *parent) : QObject(parent), mModel(model)
{
    qRegisterMetaType<TSyncProgress::Figures>();
    mClock.start();
    mTimer.setInterval(Interval);
    connect(&mTimer, &QTimer::timeout, this, &TSyncProgress::update);
    mTimer.start();
    // A small book can be fetched whole between two samples: it is noted as it changes, so that
    // it still counts among the books of the sync.
    connect(mModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { noteWorking(first, last); });
    connect(mModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                noteWorking(topLeft.row(), bottomRight.row());
            });
}

void TSyncProgress::noteWorking(int first, int last)
{
    for (int row = qMax(first, 0); row <= last && row < mModel->rowCount(); ++row) {
        const QStandardItem *item = mModel->item(row);
        const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
        if (book && !finished(*book) && isFetched(*book))
            mNoticed.insert(TBookModel::bookId(item));
    }
}

bool TSyncProgress::isFetched(const TBook &book)
{
    // Only the states of a file being fetched: while the pen is scanned, a book already there
    // passes through others (unknown, waiting for its description) that are no sync's work.
    for (const TBookFile &file : book.files) {
        switch (file.state) {
        case TBookState::Abscent:
        case TBookState::CachedMD5Wrong:
        case TBookState::Requested:
        case TBookState::CheckingDownloadedMD5:
        case TBookState::CopyingToPen:
        case TBookState::CopyFailed:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool TSyncProgress::finished(const TBook &book)
{
    if (book.ready)
        return true;
    for (const TBookFile &file : book.files) {
        if (file.state == TBookState::Unavailable || file.givenUp)
            return true;
    }
    return false;
}

bool TSyncProgress::needsWork(const TBook &book)
{
    if (finished(book))
        return false;
    if (book.wanted)
        return true;
    // A book on the pen is being checked; it needs work only when a file is to be fetched.
    for (const TBookFile &file : book.files) {
        if (file.state != TBookState::New && file.state != TBookState::CheckingExistingMD5 &&
            file.state != TBookState::Ready && file.state != TBookState::Unneeded)
            return true;
    }
    return false;
}

int TSyncProgress::filesToFetch(const TBook &book)
{
    int files = 0;
    for (const TBookFile &file : book.files) {
        switch (file.state) {
        case TBookState::Unknown:
        case TBookState::Abscent:
        case TBookState::CachedMD5Wrong:
        case TBookState::Requested:
            ++files;
            break;
        default:
            break;
        }
    }
    return files;
}

bool TSyncProgress::complete() const
{
    bool complete = true;
    forEachBook(mModel, [&](int, const TBook &book) {
        if (complete && !finished(book)) {
            for (const TBookFile &file : book.files) {
                if (file.state != TBookState::Ready && file.state != TBookState::Unneeded)
                    complete = false;
            }
        }
    });
    return complete;
}

int TSyncProgress::booksOnPen() const
{
    int ready = 0;
    forEachBook(mModel, [&](int, const TBook &book) { ready += book.ready ? 1 : 0; });
    return ready;
}

void TSyncProgress::learnSizes(const TBook &book)
{
    for (auto it = book.files.cbegin(); it != book.files.cend(); ++it) {
        if (it.value().state != TBookState::Ready || it.value().fileInfo.filePath().isEmpty())
            continue;
        QHash<QString, qint64> &sizes = mReadySizes[int(it.key())];
        const QString path = it.value().fileInfo.filePath();
        if (sizes.size() >= SizeSamples || sizes.contains(path))
            continue;
        const qint64 size = it.value().fileInfo.size();
        if (size > 0)
            sizes.insert(path, size);
    }
}

qint64 TSyncProgress::typicalSize(TBookFileType type) const
{
    const QHash<QString, qint64> sizes = mReadySizes.value(int(type));
    if (sizes.isEmpty())
        return -1;
    qint64 sum = 0;
    for (const qint64 size : sizes)
        sum += size;
    return sum / sizes.size();
}

qint64 TSyncProgress::bytesToFetch(int id, const TBook &book) const
{
    qint64 reckoned = 0;
    for (auto it = book.files.cbegin(); it != book.files.cend(); ++it) {
        switch (it.value().state) {
        case TBookState::Unknown:
        case TBookState::Abscent:
        case TBookState::CachedMD5Wrong:
        case TBookState::Requested:
            break;
        default:
            continue;
        }
        const qint64 typical = typicalSize(it.key());
        // Descriptions and scripts are small beside the rest: unknown, they count nothing.
        if (typical < 0 && (it.key() == TBookFileType::Thumbnail || it.key() == TBookFileType::Container))
            return -1;
        reckoned += qMax<qint64>(typical, 0);
    }
    // A file under way counts what it still lacks in place of its reckoned size.
    qint64 inFlightTotal = 0;
    qint64 inFlightLeft = 0;
    for (auto it = mInFlight.cbegin(); it != mInFlight.cend(); ++it) {
        if (it.key().first == id) {
            inFlightTotal += it.key().second;
            inFlightLeft += it.key().second - it.value();
        }
    }
    return qMax<qint64>(reckoned - inFlightTotal, 0) + inFlightLeft;
}

void TSyncProgress::bookDataReceived(int id, qlonglong received, qlonglong total)
{
    if (total <= 0 || received < 0)
        return;
    const QPair<int, qint64> key(id, total);
    const auto it = mInFlight.find(key);
    const qint64 before = it == mInFlight.end() ? 0 : *it;
    // Fewer than before: the file is being fetched again from its start.
    const qint64 fresh = received >= before ? received - before : received;
    mBytesFetched += fresh;
    if (received >= total) {
        mInFlight.remove(key);
        ++mFilesFetched;
    } else {
        mInFlight.insert(key, received);
    }
}

void TSyncProgress::restart()
{
    mSyncBooks.clear();
    mNoticed.clear();
    mInFlight.clear();
    mBytesFetched = 0;
    mFilesFetched = 0;
    mEstimate.reset();
    update();
}

void TSyncProgress::update()
{
    // Who needs work now; a book that is new to a finished sync starts the next one.
    QSet<int> working;
    QHash<int, const TBook *> books;
    forEachBook(mModel, [&](int id, const TBook &book) {
        books.insert(id, &book);
        if (needsWork(book))
            working.insert(id);
    });
    // Those that needed work since the last sample, done by now or not (and still there).
    for (int id : std::as_const(mNoticed)) {
        if (books.contains(id))
            working.insert(id);
    }
    mNoticed.clear();
    bool syncOver = true;
    for (int id : std::as_const(mSyncBooks)) {
        const TBook *book = books.value(id);
        if (book && !finished(*book))
            syncOver = false;
    }
    if (syncOver && !working.isEmpty() && !mSyncBooks.isEmpty() && !mSyncBooks.contains(working)) {
        mSyncBooks.clear();
    }
    mSyncBooks.unite(working);

    Figures figures;
    int files = 0;
    qint64 bytesLeft = 0;
    for (const TBook *book : std::as_const(books))
        learnSizes(*book);
    for (int id : std::as_const(mSyncBooks)) {
        const TBook *book = books.value(id);
        // A book deleted meanwhile is out of the sync.
        if (!book)
            continue;
        ++figures.wanted;
        if (finished(*book)) {
            ++figures.done;
            continue;
        }
        files += filesToFetch(*book);
        const qint64 left = bytesToFetch(id, *book);
        bytesLeft = (left < 0 || bytesLeft < 0) ? -1 : bytesLeft + left;
    }
    figures.bytesLeft = bytesLeft;

    mEstimate.sample(mClock.elapsed() / 1000.0, mBytesFetched, mFilesFetched);
    mEstimate.setRemaining(qMax<qint64>(figures.bytesLeft, 0), files);
    figures.secondsLeft = figures.active() ? mEstimate.secondsLeft() : 0;
    if (figures.active() && figures.bytesLeft < 0 && figures.secondsLeft >= 0 &&
        mEstimate.bytesPerSecond() > 0)
        figures.secondsLeft = -1; // how big the files not fetched yet are is not known yet
    figures.complete = complete();
    if (figures != mFigures) {
        mFigures = figures;
        emit changed(figures);
    }
    emit sampled();
}
