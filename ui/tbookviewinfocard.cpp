// TBookView's infocard: opened for a cell by a click or from the keyboard (where the grid's
// other keys are handled too), kept in place while the grid moves, and closed.
#include "ui/tbookview.h"

#include "ground/tlogger.h"
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "ui/focusring.h"
#include "view/infocardplace.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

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
    // The base class makes the cell current (without scrolling, for a drag); a cell only partly
    // in sight is then scrolled into it, so that its card opens whole beside it.
    const QPersistentModelIndex pressed(index);
    QListView::mousePressEvent(event);
    if (!pressed.isValid())
        return;
    scrollTo(pressed);
    openInfocard(pressed);
}

QModelIndex TBookView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Right to left the grid starts at the right edge, and the arrow pointing the way the eye
    // reads (Left) goes on to the next book. QListView moves by its unmirrored layout, where
    // Right is the next book in either direction.
    if (isRightToLeft()) {
        if (cursorAction == MoveLeft)
            cursorAction = MoveRight;
        else if (cursorAction == MoveRight)
            cursorAction = MoveLeft;
    }
    return QListView::moveCursor(cursorAction, modifiers);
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
        scrollTo(current);
        openInfocard(current);
        // Opened from the keyboard: the card's first control takes the focus.
        for (QWidget *next = mCard->nextInFocusChain(); next && next != mCard;
             next = next->nextInFocusChain()) {
            if (mCard->isAncestorOf(next) && next->isVisibleTo(mCard) && (next->focusPolicy() & Qt::TabFocus)) {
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

void TBookView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QListView::selectionChanged(selected, deselected);
    // The card's Delete removes the selected book, so the card must not outlive its selection.
    if (mCard && (!mCardIndex.isValid() || !selectionModel()->isSelected(mCardIndex)))
        removeInfocard();
}

void TBookView::openInfocard(const QModelIndex &index)
{
    removeInfocard();
    // Selected before the card exists: the card lives exactly as long as its book's selection.
    if (selectionModel())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    auto *card = new BookInfocard(QPoint(), this);
    connect(card, &BookInfocard::closeSignal, this, &TBookView::deleteInfocard);
    connect(card, &BookInfocard::deleteSignal, this, &TBookView::deleteSelectedBook);
    connect(card, &BookInfocard::openWebSignal, this, &TBookView::openUrl);
    card->setBook(mModel ? mModel->itemData(index) : QMap<int, QVariant>());
    mCard = card;
    mCardIndex = index;
    placeInfocard();
    // A new widget goes last in the window's Tab order; the card's controls belong right after
    // the grid, and Tab from the last of them goes on where Tab from the grid went before.
    QWidget *previous = this;
    for (QWidget *row : card->controls()->rows()) {
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    card->show();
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
    // The picture the cell shows, where it has been painted; else all it may cover.
    QRect cover = coverRect(cell);
    if (const BookItem *item = cellWidget(mCardIndex); item && !item->pictureRect().isEmpty())
        cover = item->pictureRect().translated(cell.topLeft());
    const QPoint place = infocardPlace(cell, cover, mCard->size(), viewport()->size(), isRightToLeft());
    mCardOffset = place - cell.topLeft();
    moveInfocard(place);
}

void TBookView::followInfocard()
{
    if (mCard && mCardIndex.isValid())
        moveInfocard(visualRect(mCardIndex).topLeft() + mCardOffset);
}

void TBookView::moveInfocard(QPoint place)
{
    // The card is the view's child (above the viewport, so the cells never paint over it).
    const QPoint position = place + viewport()->pos();
    if (mCard->pos() != position)
        mCard->move(position);
}
