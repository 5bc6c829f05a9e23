// Deleting from the book grid: only the book whose card is open, and only after a question
// that names it and does not default to deleting.
#include "bookviewfixture.h"
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "ui/popupdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestBookViewDelete : public BookViewFixture
{
    Q_OBJECT
private slots:
    void deleteOnlySelected();
    void deleteAsksOnce_data();
    void deleteAsksOnce();
};

void TestBookViewDelete::deleteOnlySelected()
{
    addBooks(10);
    showView(1100, 600);
    QSignalSpy deleted(mView.get(), &TBookView::deleteBook);

    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QCOMPARE(deleted.count(), 0);

    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 4)).center());
    QVERIFY(mView->infocard());
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QVERIFY(deleteQuestion());
    QTest::mouseClick(deleteQuestion()->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(deleted.takeFirst().at(0).toInt(), 4);
    QVERIFY(!mView->infocard());
    // The view never changes the model itself.
    QCOMPARE(mView->model()->rowCount(), 10);

    // Closing the card leaves nothing for Delete.
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 5)).center());
    QVERIFY(mView->infocard());
    mView->deleteInfocard();
    QVERIFY(!mView->currentIndex().isValid());
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QCOMPARE(deleted.count(), 0);

    // Nor does a click on empty space.
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 5)).center());
    clickAt(*mView, QPoint(mView->viewport()->width() - 5, mView->viewport()->height() - 5));
    QVERIFY(!mView->infocard());
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QCOMPARE(deleted.count(), 0);
}

void TestBookViewDelete::deleteAsksOnce_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deletes");
    for (bool byKey : {true, false}) {
        const char *how = byKey ? "Delete key" : "card's Delete";
        QTest::addRow("%s, confirmed", how) << byKey << "confirm" << true;
        QTest::addRow("%s, cancelled", how) << byKey << "cancel" << false;
        QTest::addRow("%s, Escape", how) << byKey << "escape" << false;
        QTest::addRow("%s, Return", how) << byKey << "return" << false;
        QTest::addRow("%s, Return on the focused Delete", how) << byKey << "return on delete" << true;
        QTest::addRow("%s, Space on the focused Delete", how) << byKey << "space on delete" << true;
    }
}

void TestBookViewDelete::deleteAsksOnce()
{
    QFETCH(bool, byKey);
    QFETCH(QString, answer);
    QFETCH(bool, deletes);
    addBooks(5);
    mMirror->setBookTitle(3, QStringLiteral("The Clockwork Fox"));
    showView(1100, 600);
    QSignalSpy deleted(mView.get(), &TBookView::deleteBook);
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 3)).center());
    QPointer<BookInfocard> card = mView->infocard();
    QVERIFY(card);
    if (byKey)
        QTest::keyClick(mView.get(), Qt::Key_Delete);
    else
        QTest::mouseClick(card->controls()->row("Delete"), Qt::LeftButton);

    // Nothing is deleted yet; the question names the book, and deleting is not the default.
    QCOMPARE(deleted.count(), 0);
    PopupDialog *question = deleteQuestion();
    QVERIFY(question);
    QVERIFY(question->isModal());
    QVERIFY(question->findChild<QLabel *>("Textbox")->text().contains(QStringLiteral("The Clockwork Fox")));
    auto *ok = question->findChild<QPushButton *>("OKButton");
    auto *cancel = question->findChild<QPushButton *>("CancelButton");
    QVERIFY(ok->isVisible() && cancel->isVisible());
    QVERIFY(!ok->isDefault());
    QVERIFY(cancel->isDefault());
    // A second press while the question is open asks nothing more.
    QTest::keyClick(mView.get(), Qt::Key_Delete);
    QCOMPARE(mView->findChildren<PopupDialog *>().size(), 1);

    // Keys go where the focus is: Cancel at first.
    QCOMPARE(question->focusWidget(), cancel);
    if (answer == "confirm") {
        QTest::mouseClick(ok, Qt::LeftButton);
    } else if (answer == "cancel") {
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (answer.endsWith("on delete")) {
        // Shift+Tab takes the focus from Cancel to Delete.
        question->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(question));
        QTest::keyClick(cancel, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(question->focusWidget(), ok);
        QTest::keyClick(ok, answer.startsWith("return") ? Qt::Key_Return : Qt::Key_Space);
    } else {
        QTest::keyClick(cancel, answer == "escape" ? Qt::Key_Escape : Qt::Key_Return);
    }
    QTRY_VERIFY(!deleteQuestion());
    QCOMPARE(deleted.count(), deletes ? 1 : 0);
    if (deletes) {
        QCOMPARE(deleted.first().at(0).toInt(), 3);
        QTRY_VERIFY(!card);
    } else {
        // The book stays, and so does its card.
        QVERIFY(card);
        QCOMPARE(mView->infocardIndex().data(TBookModel::BookIdRole).toInt(), 3);
    }
}

QTEST_MAIN(TestBookViewDelete)
#include "tst_bookviewdelete.moc"
