#include "library/tbookmodelpublisher.h"

#include "library/tbookmodel.h"

#include <QStandardItem>

TBookModelPublisher::TBookModelPublisher(QObject *parent) : QObject(parent), mModel(new TBookModel(this))
{
    registerBookMetaTypes();
}

TBookModelPublisher::~TBookModelPublisher() = default;

QStandardItem *TBookModelPublisher::addBook(int id, const QString &areaCode, const QString &displayText)
{
    QStandardItem *item = mModel->addBook(id, areaCode, displayText);
    emit bookAdded(id, areaCode, displayText);
    return item;
}

QStandardItem *TBookModelPublisher::bookItem(int id) const
{
    return mModel->bookItem(id);
}

void TBookModelPublisher::removeBook(int id)
{
    if (!mModel->bookItem(id))
        return;
    mModel->removeBook(id);
    emit bookRemoved(id);
}

void TBookModelPublisher::clearBooks()
{
    mModel->clearBooks();
    emit booksCleared();
}

void TBookModelPublisher::setBookTitle(QStandardItem *item, const QString &title)
{
    if (!item || item->data(Qt::DisplayRole).toString() == title)
        return;
    item->setData(title, Qt::DisplayRole);
    emit bookTitleChanged(TBookModel::bookId(item), title);
}

void TBookModelPublisher::setBookCover(QStandardItem *item, const TBookCover &cover)
{
    if (!item)
        return;
    // A thumbnail file may be replaced under the same name (a new book version), so only a
    // repeated cover without a file is left out.
    const QVariant current = item->data(TBookModel::CoverRole);
    if (cover.kind != TBookCover::Kind::Thumbnail && current.isValid() && current.value<TBookCover>() == cover)
        return;
    item->setData(QVariant::fromValue(cover), TBookModel::CoverRole);
    emit bookCoverChanged(TBookModel::bookId(item), cover);
}

void TBookModelPublisher::setBookProgress(QStandardItem *item, int percent)
{
    if (!item)
        return;
    // Transfers report progress per chunk; only a new percentage is worth a hand-over.
    const QVariant current = item->data(TBookModel::ProgressRole);
    if (current.isValid() && current.toInt() == percent)
        return;
    item->setData(percent, TBookModel::ProgressRole);
    emit bookProgressChanged(TBookModel::bookId(item), percent);
}

bool TBookModelPublisher::publishRecord(QStandardItem *item)
{
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    if (!book)
        return false;
    emit bookRecordChanged(TBookModel::bookId(item), snapshot(*book));
    return true;
}

void TBookModelPublisher::notifyBookUpdated(QStandardItem *item)
{
    if (!item)
        return;
    // A new record reaches the mirror's item, which tells the view itself: a second notice
    // would only cross the threads and be dropped (a sync sends about a dozen per book).
    if (!publishRecord(item))
        emit bookUpdated(TBookModel::bookId(item));
}

void TBookModelPublisher::notifyBookUpdated(QStandardItem *item, std::shared_ptr<TBook> snapshot)
{
    if (!item)
        return;
    if (!snapshot) {
        notifyBookUpdated(item);
        return;
    }
    emit bookRecordChanged(TBookModel::bookId(item), std::move(snapshot));
}

std::shared_ptr<TBook> TBookModelPublisher::snapshot(const TBook &book)
{
    auto copy = std::make_shared<TBook>(book);
    // QFileInfo caches file facts in data that copies share; give the copy its own.
    for (TBookFile &file : copy->files) {
        const QString path = file.fileInfo.filePath();
        file.fileInfo = path.isEmpty() ? QFileInfo() : QFileInfo(path);
    }
    return copy;
}
