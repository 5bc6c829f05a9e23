#include "ui/tbookview.h"

#include "library/tbookmodel.h"
#include "ui/accessiblebookview.h"
#include "ui/bookitem.h"
#include "ui/bookitemdelegate.h"
#include "ui/popupdialog.h"
#include "view/tstyleconstants.h"
#include "view/tthumbnailloader.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QScrollBar>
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
    installAccessibleBookView();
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
void TBookView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                            const QList<int> &roles)
{
    if (QAccessible::isActive() && (roles.isEmpty() || roles.contains(TBookModel::ProgressRole))) {
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
            announceBookProgress(this, topLeft.siblingAtRow(row));
    }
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
    // Rows inserted, removed or sorted before the card's book move its cell, maybe to where the
    // card no longer fits on its side.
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
    question->setTexts(tr("&Delete book"), tr("&Delete “%1” from the pen?").arg(PopupDialog::isolate(name)));
    question->setDestructive(tr("&Delete"));
    connect(question, &QDialog::accepted, this, [this, row, id] {
        // The book may have gone, or moved, while the question was open.
        if (row.isValid() && row.data(TBookModel::BookIdRole).toInt() == id)
            deleteItem(row);
    });
    mDeleteQuestion = question;
    question->show(0);
}

void TBookView::modelReset()
{
    removeInfocard();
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
    followInfocard();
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
