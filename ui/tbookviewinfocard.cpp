// TBookView's infocard: opened beside a cell by a click or from the keyboard (where the grid's
// other keys are handled too), kept beside its cell while the grid moves, and closed.
#include "ui/tbookview.h"

#include "app/core/tlogger.h"
#include "ui/bookinfocard.h"
#include "ui/focusring.h"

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
