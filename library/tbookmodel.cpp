/*
 * Keeps each book as an item of a QStandardItemModel, plus a hash from id to item, so a book is
 * found by id without scanning rows. Book 0's item is held in mBookZero outside the rows but is
 * still indexed.
 */
#include "library/tbookmodel.h"


TBookModel::TBookModel(QObject *parent) : QStandardItemModel(parent) {}

TBookModel::~TBookModel() = default;

QStandardItem *TBookModel::addBook(int id, const QString &areaCode, const QString &displayText)
{
    auto *item = new QStandardItem(displayText);
    item->setData(id, BookIdRole);
    item->setData(areaCode, AreaCodeRole);
    item->setData(QVariant::fromValue(std::make_shared<TBook>()), BookRole);
    if (mCellSize.isValid())
        item->setData(mCellSize, Qt::SizeHintRole);
    if (id != 0) {
        appendRow(item);
    } else {
        // A second book 0 would leave the first one unreachable; it replaces it.
        mBookZero.reset(item);
    }
    mIndex.insert(id, item);
    return item;
}

QStandardItem *TBookModel::bookItem(int id) const
{
    return mIndex.value(id, nullptr);
}

void TBookModel::removeBook(int id)
{
    const auto it = mIndex.find(id);
    if (it == mIndex.end())
        return;
    QStandardItem *item = it.value();
    mIndex.erase(it);
    // Book 0's item only loses its index entry here; mBookZero still owns it until clearBooks or a
    // later book 0 replaces it.
    if (item != mBookZero.get() && item->model() == this && !item->parent())
        removeRow(item->row());
}

void TBookModel::clearBooks()
{
    // The index is emptied first so that it never points at the items clear() deletes.
    mIndex.clear();
    clear();
    mBookZero.reset();
}

int TBookModel::bookId(const QStandardItem *item)
{
    // A null item gives -1, which is not confused with book 0.
    return item ? item->data(BookIdRole).toInt() : -1;
}

QString TBookModel::areaCode(const QStandardItem *item)
{
    return item ? item->data(AreaCodeRole).toString() : QString();
}

std::shared_ptr<TBook> TBookModel::book(const QStandardItem *item)
{
    return item ? item->data(BookRole).value<std::shared_ptr<TBook>>() : nullptr;
}
