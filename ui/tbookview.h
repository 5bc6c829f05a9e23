#pragma once

#include "ui/bookinfocard.h"

#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QTimer>

class BookItem;
class PopupDialog;

// The grid of book covers. GUI thread; reads only the GUI-side book model it is given and
// never changes it: a deletion leaves as deleteBook(id), which the window relays to the main
// manager. A click on a cell opens the book's infocard beside it (tbookviewinfocard.cpp).
//
// Cells are BookItem widgets on the viewport, created by the delegate at a row's paint and kept
// only for rows in or near the visible area: scrolled-away cells go back to a small pool and
// serve the next rows that come into view, so a grid of thousands of books holds a few dozen
// widgets.
class TBookView : public QListView
{
    Q_OBJECT
public:
    static constexpr int ChangeIntervalMs = 40;
    explicit TBookView(QWidget *parent = nullptr);
    ~TBookView() override;

    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;
    void reset() override;

    // The cell widget of a row, made (or taken from the pool) and placed on rect when needed.
    // Used by the delegate during the viewport's paint.
    BookItem *cellFor(const QModelIndex &index, const QRect &rect);
    BookItem *cellWidget(const QModelIndex &index) const;
    int cellCount() const { return mCells.size(); }
    bool isDraggingCells() const { return state() == DraggingState; }

    BookInfocard *infocard() const { return mCard; }
    QModelIndex infocardIndex() const { return mCardIndex; }
    // The open question whether to delete a book; null when none.
    PopupDialog *deleteQuestion() const;

signals:
    void deleteBook(int bookId);

public slots:
    // Sends deleteBook for index's book, without asking: the user has confirmed.
    void deleteItem(QModelIndex index);
    void sort(int column, Qt::SortOrder order);
    // Asks the user whether to delete the selected book (the infocard's Delete).
    void deleteSelectedBook();
    void deleteInfocard();
    void openUrl(QString url);
    void modelReset();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void askToDelete(const QModelIndex &index);
    // Selects index and opens its card; every book has one (view/infocardplace.h says where).
    void openInfocard(const QModelIndex &index);
    void removeInfocard();
    // Places the open card anew for where its cell is now (after the grid's layout changed).
    void placeInfocard();
    // Moves the open card along with its cell (after a scroll), keeping its place beside it.
    void followInfocard();
    // Puts the card at place, given in the viewport's coordinates.
    void moveInfocard(QPoint place);
    void recycleCells();
    void coverLoaded(const QString &path);
    void recycleAllCells();
    void showHeldChanges();

    QPointer<QAbstractItemModel> mModel;
    QPersistentModelIndex mCardIndex;
    QPointer<BookInfocard> mCard;
    // Where the open card stands from its cell's top-left corner.
    QPoint mCardOffset;

    QHash<QPersistentModelIndex, BookItem *> mCells;
    QList<BookItem *> mSpareCells;
    QTimer mRecycleTimer;
    // Record and progress changes of rows, held back while a sync changes them many times a
    // second: a change repaints a whole cell, so they are shown together every ChangeIntervalMs.
    QSet<QPersistentModelIndex> mHeldChanges;
    QTimer mChangeTimer;
    QPointer<PopupDialog> mDeleteQuestion;
};
