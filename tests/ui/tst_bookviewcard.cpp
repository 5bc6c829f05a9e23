// The book grid's infocard: where it opens beside its cell (mirrored right to left), how it
// follows the cell, closes with its book, and what its controls do.
#include "bookviewfixture.h"
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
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
    void placement_data();
    void placement();
    void cardFollowsItsCell();
    void cardClosesWithItsBook_data();
    void cardClosesWithItsBook();
    void cardControls();
    void titleTooltips();
    void rightToLeft();
};

void TestBookViewCard::placement_data()
{
    QTest::addColumn<int>("cellX");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("cardX");
    QTest::newRow("no room on either side") << 420 << false << 0;
    QTest::newRow("room on the left") << 600 << true << 105;
    QTest::newRow("room on the right") << 20 << true << 209;
}

void TestBookViewCard::placement()
{
    QFETCH(int, cellX);
    QFETCH(bool, opens);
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
    QCOMPARE(mView->infocard() != nullptr, opens);
    QCOMPARE(mView->selectionModel()->isSelected(index), opens);
    if (!opens)
        return;
    QCOMPARE(mView->infocard()->pos(), QPoint(cardX, cell.top() + 1));
    QCOMPARE(mView->infocard()->size(), QSize(500, 256));
    QVERIFY(mView->infocard()->isVisible());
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

    // A book added before it moves its cell; the card goes along.
    mMirror->addBook(5, "en", "late");
    mView->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    QTRY_COMPARE(card->pos() - mView->visualRect(index).topLeft(), offset);

    mView->resize(1000, 600);
    QTRY_VERIFY(!card);
    QVERIFY(!mView->infocard());
    QVERIFY(mView->selectionModel()->selectedIndexes().isEmpty());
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
        BookInfocard *card = mView->infocard();
        return card ? std::make_pair(cell, card->geometry()) : std::make_pair(cell, QRect());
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
    QCOMPARE(mView->infocard()->pos() - mView->visualRect(mView->model()->index(0, 0)).topLeft(), offset);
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
    QCOMPARE(mView->infocard()->geometry().left(), farCell.right() - 4);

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
