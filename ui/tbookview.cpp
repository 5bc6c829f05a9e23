#include "ui/tbookview.h"

#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "ui/bookitemdelegate.h"
#include "ui/focusring.h"
#include "ui/popupdialog.h"
#include "library/tbookmodel.h"
#include "app/core/tlogger.h"
#include "ui/tstyleconstants.h"
#include "ui/tthumbnailloader.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <utility>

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
    mChangeTimer.setSingleShot(true);
    mChangeTimer.setInterval(ChangeIntervalMs);
    connect(&mChangeTimer, &QTimer::timeout, this, &TBookView::showHeldChanges);
    connect(TThumbnailLoader::instance(), &TThumbnailLoader::loaded, this, &TBookView::coverLoaded);
}

TBookView::~TBookView() = default;

void TBookView::setModel(QAbstractItemModel *model)
{
    removeInfocard();
    mHeldChanges.clear();
    QListView::setModel(model);
    mModel = model;
    const TStyleConstants &style = TStyleConstants::instance();
    const QSize cell(style.cellWidth(), style.cellHeight());
    setIconSize(cell);
    setGridSize(cell);
}

// A book's record (its files' states) shows nowhere in its cell, only in an infocard opened
// afterwards, so a change of the record alone repaints nothing; a screen reader is still told.
// For the percentage, the first change after a calm spell shows at once; while changes keep
// coming (a sync reports them many times a second) each row is repainted at most once per
// ChangeIntervalMs. Other changes (title, cover, size) show at once, as they may move cells.
void TBookView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (roles == QList<int>{TBookModel::BookRole} && !QAccessible::isActive())
        return;
    const bool stateOnly = !roles.isEmpty() && std::all_of(roles.cbegin(), roles.cend(), [](int role) {
        return role == TBookModel::BookRole || role == TBookModel::ProgressRole;
    });
    if (!stateOnly || topLeft != bottomRight || !mChangeTimer.isActive()) {
        QListView::dataChanged(topLeft, bottomRight, roles);
        if (stateOnly)
            mChangeTimer.start();
        return;
    }
    mHeldChanges.insert(QPersistentModelIndex(topLeft));
}

void TBookView::showHeldChanges()
{
    const QSet<QPersistentModelIndex> rows = std::exchange(mHeldChanges, {});
    for (const QPersistentModelIndex &row : rows) {
        if (row.isValid())
            QListView::dataChanged(row, row, {TBookModel::BookRole, TBookModel::ProgressRole});
    }
    // Still busy: the next changes wait their turn too.
    if (!rows.isEmpty())
        mChangeTimer.start();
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
        askToDelete(selected.first());
}

PopupDialog *TBookView::deleteQuestion() const
{
    return mDeleteQuestion;
}

void TBookView::askToDelete(const QModelIndex &index)
{
    // One key press must not take a book off the pen: the user confirms, naming the book.
    if (!mModel || !index.isValid() || index.model() != mModel || mDeleteQuestion)
        return;
    const QPersistentModelIndex row(index.sibling(index.row(), 0));
    const int id = row.data(TBookModel::BookIdRole).toInt();
    QString name = row.data(Qt::DisplayRole).toString().simplified();
    if (name.isEmpty())
        name = QString::number(id);
    auto *question = new PopupDialog(this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setMode(PopupDialog::OkCancel);
    question->setTexts(tr("&Delete book"), tr("&Delete “%1” from the pen?").arg(name));
    question->setDestructive(tr("&Delete"));
    connect(question, &QDialog::accepted, this, [this, row, id] {
        // The book may have gone, or moved, while the question was open.
        if (row.isValid() && row.data(TBookModel::BookIdRole).toInt() == id)
            deleteItem(row);
    });
    mDeleteQuestion = question;
    question->show(0);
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
    const QUrl target = BookInfocard::webPage(url);
    if (!target.isValid()) {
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
    bool onStartSide = false;
    if (!cardPlace(index, &position, &onStartSide)) {
        event->accept();
        return;
    }
    openInfocard(index, position, onStartSide);
    QListView::mousePressEvent(event);
}

bool TBookView::cardPlace(const QModelIndex &index, QPoint *position, bool *onStartSide) const
{
    // Measured from the edge where lines start, the same rule serves both directions.
    const QRect cell = visualRect(index);
    const bool rtl = isRightToLeft();
    const int start = rtl ? width() - 1 - cell.right() : cell.left();
    const int end = rtl ? width() - 1 - cell.left() : cell.right();
    if (end + mCardWidth + 10 < width())
        *onStartSide = false;
    else if (start <= mCardWidth)
        return false;
    else
        *onStartSide = true;
    *position = cardPosition(cell, *onStartSide);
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
        bool onStartSide = false;
        if (!cardPlace(current, &position, &onStartSide))
            return;
        openInfocard(current, position, onStartSide);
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
            askToDelete(current);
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

void TBookView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    // A language that runs the other way mirrors the grid: every cell moves, as on a resize.
    if (event->type() == QEvent::LayoutDirectionChange) {
        removeInfocard();
        if (selectionModel())
            selectionModel()->clear();
        reset();
        scheduleDelayedItemsLayout();
    }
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

QPoint TBookView::cardPosition(const QRect &cell, bool onStartSide) const
{
    const bool rtl = isRightToLeft();
    const int start = rtl ? width() - 1 - cell.right() : cell.left();
    const int end = rtl ? width() - 1 - cell.left() : cell.right();
    const int x = onStartSide ? start + mLeftOffset - mCardWidth : end + mRightOffset;
    // Back from the start edge to the view's own x.
    return QPoint(rtl ? width() - x - mCardWidth : x, cell.top() + mVerticalOffset);
}

void TBookView::placeInfocard()
{
    if (!mCard)
        return;
    if (!mCardIndex.isValid()) {
        deleteInfocard();
        return;
    }
    const QPoint position = cardPosition(visualRect(mCardIndex), mCardOnLeft);
    if (mCard->pos() != position)
        mCard->move(position);
}

void TBookView::recycleCells()
{
    const int margin = gridSize().height() > 0 ? gridSize().height() : 256;
    const QRect keep = viewport()->rect().adjusted(0, -margin, 0, margin);
    for (auto it = mCells.begin(); it != mCells.end();) {
        const QRect rect = it.key().isValid() ? visualRect(it.key()) : QRect();
        if (rect.intersects(keep)) {
            // Only visible rows are painted, and only a paint places a cell: a cell whose row
            // moved just out of sight would stay where another row now shows.
            it.value()->setCellGeometry(rect);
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
