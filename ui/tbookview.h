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
    // Where the card of a cell goes, on the side where lines start (left in a left-to-right
    // language) or on the side where they end.
    QPoint cardPosition(const QRect &cell, bool onStartSide) const;
    void openInfocard(const QModelIndex &index, QPoint position, bool onLeft);
    // Where the card of index goes, beside its cell (onStartSide: before it in reading order);
    // false when neither side has room.
    bool cardPlace(const QModelIndex &index, QPoint *position, bool *onStartSide) const;
    void removeInfocard();
    void placeInfocard();
    void recycleCells();
    void coverLoaded(const QString &path);
    void recycleAllCells();
    void showHeldChanges();

    QPointer<QAbstractItemModel> mModel;
    QPersistentModelIndex mCardIndex;
    QPointer<BookInfocard> mCard;
    // On the side where lines start: the left, or the right in a right-to-left language.
    bool mCardOnLeft = false;
    const int mCardWidth = 500;
    const int mLeftOffset = 5;
    const int mRightOffset = -2;
    const int mVerticalOffset = 1;

    QHash<QPersistentModelIndex, BookItem *> mCells;
    QList<BookItem *> mSpareCells;
    QTimer mRecycleTimer;
    // Record and progress changes of rows, held back while a sync changes them many times a
    // second: a change repaints a whole cell, so they are shown together every ChangeIntervalMs.
    QSet<QPersistentModelIndex> mHeldChanges;
    QTimer mChangeTimer;
    QPointer<PopupDialog> mDeleteQuestion;
};
