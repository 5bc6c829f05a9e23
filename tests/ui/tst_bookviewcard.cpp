// The book grid's infocard: where it opens beside its cell (mirrored right to left), how it
// follows the cell, closes with its book, and what its controls do.
#include "bookviewfixture.h"
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "view/infocardplace.h"
#include "ui/popupdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

class TestBookViewCard : public BookViewFixture
{
    Q_OBJECT
private slots:
    void placeRule_data();
    void placeRule();
    void placement_data();
    void placement();
    void everyColumnOpensACard_data();
    void everyColumnOpensACard();
    void cardFollowsItsCell();
    void cardStaysInSightWhenItsBookMoves_data();
    void cardStaysInSightWhenItsBookMoves();
    void cardClosesWithItsBook_data();
    void cardClosesWithItsBook();
    void cardControls();
    void titleTooltips();
    void rightToLeft();
};

namespace
{
const QSize Card(500, 256);
}

void TestBookViewCard::placeRule_data()
{
    QTest::addColumn<QRect>("cell");
    QTest::addColumn<QRect>("cover"); // empty: the whole square a cover may take
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<QPoint>("expected");
    const QSize wide(1098, 598);
    QTest::newRow("after the cell") << QRect(20, 10, 192, 256) << QRect() << wide << false << QPoint(209, 11);
    QTest::newRow("before the cell") << QRect(600, 10, 192, 256) << QRect() << wide << false << QPoint(105, 11);
    // Mirrored: the first cell at the right edge, its card to its left, overlapping it by 2.
    QTest::newRow("after the cell, right to left")
        << QRect(886, 10, 192, 256) << QRect() << wide << true << QPoint(888 - 499, 11);
    QTest::newRow("before the cell, right to left")
        << QRect(306, 10, 192, 256) << QRect() << wide << true << QPoint(497 - 4, 11);
    // Neither side has room: the card stays inside the viewport, below the cover where the
    // viewport is tall enough, else as little over it as it can.
    QTest::newRow("no room, below the cover")
        << QRect(420, 10, 192, 256) << QRect() << wide << false << QPoint(598, 200);
    QTest::newRow("no room, 1024 x 600, middle column")
        << QRect(384, 0, 192, 256) << QRect() << QSize(986, 414) << false << QPoint(486, 158);
    QTest::newRow("no room, 1024 x 600, middle column, right to left")
        << QRect(410, 0, 192, 256) << QRect() << QSize(986, 414) << true << QPoint(0, 158);
    QTest::newRow("no room, first column of the least window")
        << QRect(0, 0, 192, 256) << QRect() << QSize(676, 414) << false << QPoint(176, 158);
    // A portrait cover leaves the square's edges free: the card stays on the row.
    QTest::newRow("no room, first column of the least window, portrait cover")
        << QRect(0, 0, 192, 256) << QRect(25, 2, 141, 188) << QSize(676, 414) << false << QPoint(176, 1);
    QTest::newRow("viewport narrower than the card")
        << QRect(0, 20, 192, 256) << QRect() << QSize(400, 598) << false << QPoint(0, 210);
    QTest::newRow("viewport narrower than the card, right to left")
        << QRect(208, 20, 192, 256) << QRect() << QSize(400, 598) << true << QPoint(400 - 500, 210);
}

void TestBookViewCard::placeRule()
{
    QFETCH(QRect, cell);
    QFETCH(QRect, cover);
    QFETCH(QSize, viewport);
    QFETCH(bool, rightToLeft);
    QFETCH(QPoint, expected);
    if (cover.isEmpty())
        cover = coverRect(cell);
    QCOMPARE(cover.isEmpty(), false);
    QCOMPARE(infocardPlace(cell, cover, Card, viewport, rightToLeft), expected);
}

void TestBookViewCard::placement_data()
{
    QTest::addColumn<int>("cellX");
    QTest::addColumn<int>("cardX"); // -1: over the grid
    QTest::newRow("no room on either side") << 420 << -1;
    QTest::newRow("room on the left") << 600 << 105;
    QTest::newRow("room on the right") << 20 << 209;
}

void TestBookViewCard::placement()
{
    QFETCH(int, cellX);
    QFETCH(int, cardX);
    addBooks(1);
    showView(1100, 600);
    const QModelIndex index = mView->model()->index(0, 0);
    mView->setPositionForIndex(QPoint(cellX, 10), index);
    QCoreApplication::processEvents();
    const QRect cell = mView->visualRect(index);
    QCOMPARE(cell.left(), cellX);
    QCOMPARE(cell.width(), 192);

    clickAt(*mView, cell.center());
    QVERIFY(mView->infocard());
    QVERIFY(mView->infocard()->isVisible());
    QCOMPARE(mView->infocard()->size(), Card);
    QVERIFY(mView->selectionModel()->isSelected(index));
    const QRect card = cardInViewport();
    if (cardX >= 0) {
        QCOMPARE(card.topLeft(), QPoint(cardX, cell.top() + 1));
    } else {
        // Over the grid, inside the view, the cover of the book in sight.
        QVERIFY2(mView->viewport()->rect().contains(card), qPrintable(QDebug::toString(card)));
        QVERIFY(!card.intersects(coverRect(cell)));
    }
    // The book is the one Delete reaches.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QVERIFY(deleteQuestion());
    QCOMPARE(deleteQuestion()->findChild<QLabel *>("Textbox")->text().contains("Book 1"), true);
    deleteQuestion()->reject();
}

void TestBookViewCard::everyColumnOpensACard_data()
{
    // The grid's size in the main window on these screens (the window at the screen's width; at
    // its least width, which leaves three columns).
    QTest::addColumn<QSize>("viewSize");
    // At the least width a card over a middle column covers the whole width of its cover.
    QTest::addColumn<bool>("coverCentreInSight");
    QTest::newRow("1024 x 600") << QSize(1002, 416) << true;
    QTest::newRow("1366 x 768 at 125 %") << QSize(1071, 416) << true;
    QTest::newRow("least window width") << QSize(692, 416) << false;
}

void TestBookViewCard::everyColumnOpensACard()
{
    QFETCH(QSize, viewSize);
    QFETCH(bool, coverCentreInSight);
    mView->setStyleSheet(QStringLiteral("TBookView{border: 1px solid rgb(163,162,202);}"));
    addBooks(20);
    showView(viewSize.width(), viewSize.height());
    QAbstractItemModel *model = mView->model();
    const int columns = mView->viewport()->width() / 192;
    QVERIFY(columns >= 3);
    // The first two rows, the second only partly in sight until a click scrolls to it.
    for (int row = 0; row < 2 * columns; ++row) {
        for (bool byKey : {false, true}) {
            const QString what = QStringLiteral("book %1 by %2").arg(row + 1).arg(byKey ? "Enter" : "click");
            mView->deleteInfocard();
            const QModelIndex index = model->index(row, 0);
            if (byKey) {
                mView->setFocus();
                mView->setCurrentIndex(index);
                QTest::keyClick(mView.get(), Qt::Key_Return);
            } else {
                QRect cell = mView->visualRect(index).intersected(mView->viewport()->rect());
                QVERIFY2(!cell.isEmpty(), qPrintable(what));
                clickAt(*mView, QPoint(cell.center().x(), cell.top() + 20));
            }
            QVERIFY2(mView->infocard(), qPrintable(what));
            QCOMPARE(mView->infocardIndex(), QModelIndex(index));
            QVERIFY(mView->selectionModel()->isSelected(index));
            QCOMPARE(mView->currentIndex(), index);
            // Inside the view, whole, and the book's cover (at least partly) in sight.
            const QRect card = cardInViewport();
            const QRect cell = mView->visualRect(index);
            QVERIFY2(mView->viewport()->rect().contains(card),
                     qPrintable(what + " " + QDebug::toString(card)));
            QVERIFY2(mView->viewport()->rect().contains(cell), qPrintable(what));
            const QRect cover = coverRect(cell);
            QVERIFY2(!card.contains(cover), qPrintable(what + " " + QDebug::toString(card)));
            if (coverCentreInSight)
                QVERIFY2(!card.contains(cover.center()), qPrintable(what + " " + QDebug::toString(card)));
        }
    }
    // Delete reaches the book of the last card.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QVERIFY(deleteQuestion());
    deleteQuestion()->reject();
}

void TestBookViewCard::cardFollowsItsCell()
{
    addBooks(60, 10);
    showView(1100, 600);
    const QPersistentModelIndex index = indexOfBook(mView->model(), 11);
    const QRect cell = mView->visualRect(index);
    clickAt(*mView, cell.center());
    QPointer<BookInfocard> card = mView->infocard();
    QVERIFY(card);
    const QPoint offset = card->pos() - mView->visualRect(index).topLeft();

    // Clicking the open card's cell keeps the very same card.
    clickAt(*mView, cell.center() + QPoint(0, 40));
    QCOMPARE(mView->infocard(), card.data());

    mView->verticalScrollBar()->setValue(100);
    QCoreApplication::processEvents();
    QCOMPARE(mView->visualRect(index).top(), cell.top() - 100);
    QCOMPARE(card->pos() - mView->visualRect(index).topLeft(), offset);

    // A book added before it moves its cell one place on, to the middle column; the card goes
    // along and, as that column has no room beside it, over the grid.
    mMirror->addBook(5, "en", "late");
    mView->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QTRY_COMPARE(mView->visualRect(index).left(), cell.left() + 192);
    const QRect moved = mView->visualRect(index);
    const QRect placed = cardInViewport();
    QVERIFY(mView->viewport()->rect().contains(placed));
    QVERIFY(placed.left() < moved.right() && placed.right() > moved.left());

    mView->resize(1000, 600);
    QTRY_VERIFY(!card);
    QVERIFY(!mView->infocard());
    QVERIFY(mView->selectionModel()->selectedIndexes().isEmpty());
}

void TestBookViewCard::cardStaysInSightWhenItsBookMoves_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("books removed before it") << "remove";
    QTest::newRow("sorted the other way") << "sort";
    QTest::newRow("books inserted before it") << "insert";
}

void TestBookViewCard::cardStaysInSightWhenItsBookMoves()
{
    QFETCH(QString, change);
    addBooks(5, 20);
    showView(1100, 600);
    const int lastColumn = mView->viewport()->width() / 192 - 1;
    QCOMPARE(lastColumn, 4);
    // The book in the last column, its card to its left; the change takes it to the first
    // column (or, inserted behind four more books, to the second row's first), where the card
    // no longer fits on the left.
    const QPersistentModelIndex index = indexOfBook(mView->model(), 24);
    clickAt(*mView, mView->visualRect(index).center());
    QVERIFY(mView->infocard());
    QVERIFY(cardInViewport().right() < mView->visualRect(index).left() + 10);
    if (change == "remove") {
        for (int id : {20, 21, 22, 23})
            mMirror->removeBook(id);
    } else if (change == "sort") {
        mView->sort(0, Qt::DescendingOrder);
    } else {
        addBooks(1, 10);
    }
    QTRY_COMPARE(mView->visualRect(index).left(), 0);
    QTRY_VERIFY(mView->infocard());
    const QRect card = cardInViewport();
    QVERIFY2(card.left() >= 0 && card.right() < mView->viewport()->width(), qPrintable(QDebug::toString(card)));
    QCOMPARE(card.left(), mView->visualRect(index).right() - 2);
    QCOMPARE(card.top(), mView->visualRect(index).top() + 1);
}

void TestBookViewCard::cardClosesWithItsBook_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the book is removed") << "remove";
    QTest::newRow("the books are cleared") << "clear";
    QTest::newRow("the main manager resets") << "reset";
    QTest::newRow("another book is removed") << "other";
}

void TestBookViewCard::cardClosesWithItsBook()
{
    QFETCH(QString, change);
    addBooks(10);
    showView(1100, 600);
    QSignalSpy deleted(mView.get(), &TBookView::deleteBook);
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 3)).center());
    QPointer<BookInfocard> card = mView->infocard();
    QVERIFY(card);
    if (change == "remove")
        mMirror->removeBook(3);
    else if (change == "clear")
        mMirror->clearBooks();
    else if (change == "reset")
        mView->modelReset();
    else
        mMirror->removeBook(7);
    QCoreApplication::processEvents();
    if (change == "other") {
        QVERIFY(card);
        QCOMPARE(mView->infocardIndex().data(TBookModel::BookIdRole).toInt(), 3);
        return;
    }
    QTRY_VERIFY(!card);
    QVERIFY(!mView->infocardIndex().isValid());
    // Nothing is left selected that a Delete could still remove.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    if (change != "reset")
        QCOMPARE(deleted.count(), 0);
}

void TestBookViewCard::cardControls()
{
    addBooks(3);
    showView(1100, 600);
    QSignalSpy deleted(mView.get(), &TBookView::deleteBook);
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 2)).center());
    QPointer<BookInfocard> card = mView->infocard();
    QVERIFY(card);
    QWidget *web = card->controls()->row("Web");
    QTest::mouseClick(web->findChild<QLabel *>("WebStr"), Qt::LeftButton);
    QTRY_COMPARE(mCatcher.urls.size(), 1);
    QCOMPARE(mCatcher.urls.first(), QUrl("https://example.org/book/2"));
    // The press on the card never reaches the cells underneath.
    QCOMPARE(mView->infocard(), card.data());

    QTest::mouseClick(card->controls()->row("Delete")->findChild<QLabel *>("DeleteBtn"), Qt::LeftButton);
    QVERIFY(deleteQuestion());
    QTest::mouseClick(deleteQuestion()->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.first().at(0).toInt(), 2);
    QTRY_VERIFY(!card);

    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 1)).center());
    card = mView->infocard();
    QTest::mouseClick(card->controls()->row("Close"), Qt::LeftButton);
    QTRY_VERIFY(!card);
    QVERIFY(mView->selectionModel()->selectedIndexes().isEmpty());
    QVERIFY(!mView->currentIndex().isValid());
}

void TestBookViewCard::titleTooltips()
{
    const QString title = QStringLiteral("A very long title of a book that goes on and on about many things");
    mMirror->addBook(1, QStringLiteral("en"), title);
    auto record = std::make_shared<TBook>();
    record->name = title;
    mMirror->setBookRecord(1, record);
    showView(1100, 600);
    BookItem *cell = mView->cellWidget(mView->model()->index(0, 0));
    QVERIFY(cell->title().endsWith(QStringLiteral(" \u2026")));
    QCOMPARE(cell->toolTip(), title);
    clickAt(*mView, mView->visualRect(mView->model()->index(0, 0)).center());
    QVERIFY(mView->infocard());
    auto *shown = mView->infocard()->findChild<QLabel *>("TitleStr");
    QVERIFY(shown->text().endsWith(QStringLiteral(" \u2026")));
    QCOMPARE(shown->toolTip(), title);
}

void TestBookViewCard::rightToLeft()
{
    const QString catalogue =
        qEnvironmentVariable("MIVO_BIN_DIR") + QStringLiteral("/translations/mivo_ar_EG.qm");
    QTranslator arabic;
    QVERIFY2(arabic.load(catalogue), qPrintable(catalogue));
    addBooks(12);
    showView(1100, 600);
    auto firstCard = [this] {
        const QRect cell = mView->visualRect(mView->model()->index(0, 0));
        clickAt(*mView, cell.center());
        return std::make_pair(cell, cardInViewport());
    };
    // Left to right, the first book sits at the left edge and its card opens on its right.
    auto [cell, card] = firstCard();
    QVERIFY(cell.left() < 100);
    QVERIFY(card.isValid());
    QCOMPARE(card.left(), cell.right() - 2);

    // The Arabic catalogue turns the whole application round, at once.
    QCoreApplication::installTranslator(&arabic);
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QVERIFY(mView->isRightToLeft());
    QVERIFY(!mView->infocard());
    QTest::qWait(50);
    std::tie(cell, card) = firstCard();
    QVERIFY2(cell.right() > mView->viewport()->width() - 100, qPrintable(QString::number(cell.right())));
    QVERIFY(card.isValid());
    QCOMPARE(card.right(), cell.left() + 2);
    // The card follows its cell when the grid scrolls, on the same side.
    const QPoint offset = card.topLeft() - cell.topLeft();
    mView->verticalScrollBar()->setValue(30);
    QCoreApplication::processEvents();
    QCOMPARE(cardInViewport().topLeft() - mView->visualRect(mView->model()->index(0, 0)).topLeft(), offset);
    mView->verticalScrollBar()->setValue(0);

    // A cell at the far end of a row has no room beside it on the left: the card goes right.
    QModelIndex farEnd;
    for (int row = 0; row < mView->model()->rowCount(); ++row)
        if (mView->visualRect(mView->model()->index(row, 0)).left() < 300)
            farEnd = mView->model()->index(row, 0);
    QVERIFY(farEnd.isValid());
    const QRect farCell = mView->visualRect(farEnd);
    clickAt(*mView, farCell.center());
    QVERIFY(mView->infocard());
    QCOMPARE(cardInViewport().left(), farCell.right() - 4);

    // English again: back to left to right.
    QCoreApplication::removeTranslator(&arabic);
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QTest::qWait(50);
    std::tie(cell, card) = firstCard();
    QVERIFY(cell.left() < 100);
    QCOMPARE(card.left(), cell.right() - 2);
}

QTEST_MAIN(TestBookViewCard)
#include "tst_bookviewcard.moc"
