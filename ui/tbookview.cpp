#include "tbookview.h"

#include "bookinfocard.h"
#include "bookitem.h"
#include "bookitemdelegate.h"
#include "focusring.h"
#include "tbookmodel.h"
#include "tlogger.h"
#include "tstyleconstants.h"
#include "tthumbnailloader.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

namespace
{
// Spare cells kept for reuse; more than a screenful's worth would only hold memory.
constexpr int SpareCellLimit = 48;
} // namespace

TBookView::TBookView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSpacing(TStyleConstants::instance().gridSpacing);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setItemDelegate(new BookItemDelegate(this));
    mRecycleTimer.setSingleShot(true);
    mRecycleTimer.setInterval(0);
    connect(&mRecycleTimer, &QTimer::timeout, this, &TBookView::recycleCells);
    connect(TThumbnailLoader::instance(), &TThumbnailLoader::loaded, this, &TBookView::coverLoaded);
}

TBookView::~TBookView() = default;

void TBookView::setModel(QAbstractItemModel *model)
{
    removeInfocard();
    QListView::setModel(model);
    mModel = model;
    const TStyleConstants &style = TStyleConstants::instance();
    const QSize cell(style.cellWidth(), style.cellHeight());
    setIconSize(cell);
    setGridSize(cell);
}

void TBookView::doItemsLayout()
{
    QListView::doItemsLayout();
    // Rows inserted or sorted before the card's book move its cell.
    placeInfocard();
    mRecycleTimer.start();
}

void TBookView::reset()
{
    removeInfocard();
    recycleAllCells();
    QListView::reset();
}

BookItem *TBookView::cellFor(const QModelIndex &index, const QRect &rect)
{
    const QPersistentModelIndex key(index);
    if (BookItem *cell = mCells.value(key)) {
        cell->setCellGeometry(rect);
        return cell;
    }
    BookItem *cell = nullptr;
    if (!mSpareCells.isEmpty()) {
        cell = mSpareCells.takeLast();
        cell->setCellGeometry(rect);
    } else {
        cell = new BookItem(rect, viewport());
    }
    cell->show();
    mCells.insert(key, cell);
    return cell;
}

BookItem *TBookView::cellWidget(const QModelIndex &index) const
{
    return mCells.value(QPersistentModelIndex(index));
}

void TBookView::deleteItem(QModelIndex index)
{
    removeInfocard();
    const QModelIndex idColumn = index.isValid() ? index.sibling(index.row(), 0) : QModelIndex();
    if (selectionModel())
        selectionModel()->clear();
    if (!mModel || !idColumn.isValid() || idColumn.model() != mModel)
        return;
    emit deleteBook(idColumn.data(TBookModel::BookIdRole).toInt());
}

void TBookView::sort(int column, Qt::SortOrder order)
{
    if (mModel)
        mModel->sort(column, order);
}

void TBookView::deleteSelectedBook()
{
    if (!selectionModel())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        deleteItem(selected.first());
}

void TBookView::deleteInfocard()
{
    removeInfocard();
    // Both the selection and the current index go, so a later Delete finds nothing to delete.
    if (selectionModel())
        selectionModel()->clear();
}

void TBookView::openUrl(QString url)
{
    // The address comes from a book description fetched over plain HTTP: only web pages are
    // handed to the desktop, never files, programs or other schemes.
    const QUrl target(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != u"http" && scheme != u"https") || target.host().isEmpty()) {
        TLogger::instance()->core(QStringLiteral("Refusing to open book web address: ") + url);
        return;
    }
    QDesktopServices::openUrl(target);
}

void TBookView::modelReset()
{
    removeInfocard();
}

void TBookView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        deleteInfocard();
        QListView::mousePressEvent(event);
        return;
    }
    if (mCard && index == mCardIndex) {
        QListView::mousePressEvent(event);
        return;
    }
    QPoint position;
    bool onLeft = false;
    if (!cardPlace(index, &position, &onLeft)) {
        event->accept();
        return;
    }
    openInfocard(index, position, onLeft);
    QListView::mousePressEvent(event);
}

bool TBookView::cardPlace(const QModelIndex &index, QPoint *position, bool *onLeft) const
{
    const QRect cell = visualRect(index);
    *onLeft = false;
    if (cell.right() + mCardWidth + 10 < width()) {
        *position = QPoint(cell.right() + mRightOffset, cell.top() + mVerticalOffset);
        return true;
    }
    if (cell.left() <= mCardWidth)
        return false;
    *position = QPoint(cell.left() + mLeftOffset - mCardWidth, cell.top() + mVerticalOffset);
    *onLeft = true;
    return true;
}

void TBookView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Escape && mCard) {
        // Also when the key came from the card's controls: the focus comes back to the grid.
        removeInfocard();
        setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    if (isActivationKey(event) && current.isValid()) {
        event->accept();
        if (mCard && current == mCardIndex)
            return;
        QPoint position;
        bool onLeft = false;
        if (!cardPlace(current, &position, &onLeft))
            return;
        openInfocard(current, position, onLeft);
        if (selectionModel())
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
        // Opened from the keyboard: the card's first control takes the focus.
        for (QWidget *next = mCard->nextInFocusChain(); next && next != mCard;
             next = next->nextInFocusChain()) {
            if (mCard->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // Only the book the user sees selected is deleted.
        if (current.isValid() && selectionModel() && selectionModel()->isSelected(current)) {
            deleteItem(current);
            event->ignore();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void TBookView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    removeInfocard();
    if (selectionModel())
        selectionModel()->clear();
    reset();
    scheduleDelayedItemsLayout();
}

void TBookView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeInfocard();
    mRecycleTimer.start();
}

// Drags from elsewhere are refused here; the model also refuses to turn any drop into a row and
// gives its own drags only a private marker (TBookProxyModel).
void TBookView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListView::dragEnterEvent(event);
}

void TBookView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListView::dragMoveEvent(event);
}

void TBookView::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    QListView::dropEvent(event);
}

void TBookView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    if (mCard && mCardIndex.parent() == parent && mCardIndex.row() >= start && mCardIndex.row() <= end)
        deleteInfocard();
    QListView::rowsAboutToBeRemoved(parent, start, end);
    mRecycleTimer.start();
}

void TBookView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    // The card's Delete removes the selected book, so the card must not outlive its selection.
    if (mCard && (!mCardIndex.isValid() || !selectionModel()->isSelected(mCardIndex)))
        removeInfocard();
}

void TBookView::openInfocard(const QModelIndex &index, QPoint position, bool onLeft)
{
    removeInfocard();
    if (selectionModel())
        selectionModel()->clearSelection();
    auto *card = new BookInfocard(position, this);
    connect(card, &BookInfocard::closeSignal, this, &TBookView::deleteInfocard);
    connect(card, &BookInfocard::deleteSignal, this, &TBookView::deleteSelectedBook);
    connect(card, &BookInfocard::openWebSignal, this, &TBookView::openUrl);
    card->setBook(mModel ? mModel->itemData(index) : QMap<int, QVariant>());
    card->show();
    mCard = card;
    mCardOnLeft = onLeft;
    mCardIndex = index;
}

void TBookView::removeInfocard()
{
    if (mCard) {
        mCard->hide();
        mCard->deleteLater();
    }
    mCard = nullptr;
    mCardIndex = QPersistentModelIndex();
}

void TBookView::placeInfocard()
{
    if (!mCard)
        return;
    if (!mCardIndex.isValid()) {
        deleteInfocard();
        return;
    }
    const QRect cell = visualRect(mCardIndex);
    const QPoint position = mCardOnLeft
                                ? QPoint(cell.left() + mLeftOffset - mCardWidth, cell.top() + mVerticalOffset)
                                : QPoint(cell.right() + mRightOffset, cell.top() + mVerticalOffset);
    if (mCard->pos() != position)
        mCard->move(position);
}

void TBookView::recycleCells()
{
    const int margin = gridSize().height() > 0 ? gridSize().height() : 256;
    const QRect keep = viewport()->rect().adjusted(0, -margin, 0, margin);
    for (auto it = mCells.begin(); it != mCells.end();) {
        if (it.key().isValid() && visualRect(it.key()).intersects(keep)) {
            ++it;
            continue;
        }
        BookItem *cell = it.value();
        it = mCells.erase(it);
        cell->hide();
        if (mSpareCells.size() < SpareCellLimit)
            mSpareCells.append(cell);
        else
            cell->deleteLater();
    }
}

void TBookView::coverLoaded(const QString &path)
{
    for (auto it = mCells.cbegin(); it != mCells.cend(); ++it) {
        if (it.key().isValid() && it.key().data(TBookModel::IconPathRole).toString() == path)
            viewport()->update(visualRect(it.key()));
    }
}

void TBookView::recycleAllCells()
{
    for (BookItem *cell : std::as_const(mCells)) {
        cell->hide();
        if (mSpareCells.size() < SpareCellLimit)
            mSpareCells.append(cell);
        else
            cell->deleteLater();
    }
    mCells.clear();
}
