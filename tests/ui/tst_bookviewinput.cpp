// What reaches the book grid from outside: only safe web addresses leave it, drops from other
// programs add nothing, the keyboard works the grid and its card, and a screen reader finds a
// name for each control.
#include "accessibilitywalk.h"
#include "bookviewfixture.h"
#include "isolatedprocess.h"
#include "ui/bookinfocard.h"
#include "ui/buttonwidget.h"

#include <QAccessible>
#include <QLabel>
#include <functional>
#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTranslator>
#include <QVBoxLayout>
#include <QStandardItemModel>
#include <QtTest>

class TestBookViewInput : public BookViewFixture
{
    Q_OBJECT
private slots:
    void openUrl_data();
    void openUrl();
    void dropFromOutsideAddsNothing();
    void keyboard();
    void arrowsFollowReadingDirection_data();
    void arrowsFollowReadingDirection();
    void cardControlsFollowTheGridInTabOrder();
    void cardControlsHaveNames();
};

void TestBookViewInput::openUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << "http://example.org/book?id=1" << true;
    QTest::newRow("https, upper-case scheme") << "HTTPS://example.org/book" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("mailto") << "mailto:someone@example.org" << false;
    QTest::newRow("bare path") << "/usr/bin/xterm" << false;
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBookViewInput::openUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    const TestSupport::LogView log = TestSupport::processLog();
    mView->openUrl(address);
    QCOMPARE(mCatcher.urls.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(mCatcher.urls.first(), QUrl(address, QUrl::TolerantMode));
        return;
    }
    QVERIFY(log.contains("Refusing to open book web address: " + address));
}

void TestBookViewInput::dropFromOutsideAddsNothing()
{
    addBooks(2);
    showView(1100, 600);
    // What another item view of a standard model would carry in a drag.
    QStandardItemModel other;
    other.appendRow(new QStandardItem(QStringLiteral("stranger")));
    std::unique_ptr<QMimeData> mime(other.mimeData({other.index(0, 0)}));
    // The book model underneath would take it as a new row.
    QVERIFY(mMirror->model().canDropMimeData(mime.get(), Qt::CopyAction, -1, -1, QModelIndex()));

    const QPoint pos(mView->viewport()->width() - 20, mView->viewport()->height() - 20);
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(mView->viewport(), &enter);
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(mView->viewport(), &move);
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(mView->viewport(), &drop);
    QCoreApplication::processEvents();
    QCOMPARE(mMirror->model().rowCount(), 2);
    QCOMPARE(mView->model()->rowCount(), 2);
    QVERIFY(!drop.isAccepted());
    // Nor does the model take it when handed over directly.
    QVERIFY(!mMirror->proxyModel().canDropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    QVERIFY(!mMirror->proxyModel().dropMimeData(mime.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    QCOMPARE(mMirror->model().rowCount(), 2);

    // A cell's own drag data says nothing about the book: no title, id or standard format.
    std::unique_ptr<QMimeData> own(mMirror->proxyModel().mimeData({mView->model()->index(0, 0)}));
    QVERIFY(own);
    QCOMPARE(own->formats(), QStringList{"application/x-mivo-bookcell"});
    QVERIFY(own->data("application/x-mivo-bookcell").isEmpty());
    QVERIFY(!own->hasText());
}

void TestBookViewInput::keyboard()
{
    addBooks(4);
    showView(1100, 600);
    mView->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mView.get()));
    mView->setFocus();
    mView->setCurrentIndex(mView->model()->index(0, 0));

    // Arrows move through the grid; Enter opens the current book's card and its first control
    // takes the focus.
    QTest::keyClick(mView.get(), Qt::Key_Right);
    QCOMPARE(mView->currentIndex().row(), 1);
    QTest::keyClick(mView.get(), Qt::Key_Return);
    QVERIFY(mView->infocard());
    QVERIFY(mView->selectionModel()->isSelected(mView->currentIndex()));
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused && mView->infocard()->isAncestorOf(focused));
    QCOMPARE(focused->objectName(), QStringLiteral("Close"));
    // Tab walks the card's controls.
    QTest::keyClick(focused, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Web"));

    // Escape closes the card, from its controls too, and the grid has the focus again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!mView->infocard());
    QCOMPARE(QApplication::focusWidget(), mView.get());
    QCOMPARE(mView->currentIndex().row(), 1);

    // Space opens it as well; Enter on a control presses it.
    QTest::keyClick(mView.get(), Qt::Key_Space);
    QVERIFY(mView->infocard());
    auto *web = mView->infocard()->findChild<ButtonWidget *>("Web");
    QVERIFY(web);
    web->setFocus(Qt::TabFocusReason);
    QTest::keyClick(web, Qt::Key_Return);
    QCOMPARE(mCatcher.urls.size(), 1);
    QCOMPARE(mCatcher.urls.first().toString(), QStringLiteral("https://example.org/book/2"));
}

void TestBookViewInput::arrowsFollowReadingDirection_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("left to right") << Qt::LeftToRight;
    QTest::newRow("right to left") << Qt::RightToLeft;
}

void TestBookViewInput::arrowsFollowReadingDirection()
{
    QFETCH(Qt::LayoutDirection, direction);
    addBooks(4);
    mView->setLayoutDirection(direction);
    showView(1100, 600);
    mView->setFocus();
    QAbstractItemModel *model = mView->model();
    mView->setCurrentIndex(model->index(1, 0));
    // The arrow pointing the way lines run goes on to the next book, the other one back; each
    // moves to the cell on the side it points to.
    const Qt::Key onward = direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
    const Qt::Key back = direction == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {{onward, 2}, {onward, 3}, {back, 2}, {back, 1}, {back, 0}};
    for (const auto &step : steps) {
        const int before = mView->visualRect(mView->currentIndex()).center().x();
        QTest::keyClick(mView.get(), step.key);
        QCOMPARE(mView->currentIndex().row(), step.row);
        const int after = mView->visualRect(mView->currentIndex()).center().x();
        QVERIFY(step.key == Qt::Key_Right ? after > before : after < before);
    }
}

void TestBookViewInput::cardControlsFollowTheGridInTabOrder()
{
    // The grid between two other controls, as in the window; the card is made after all of them.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("before"));
    before->setObjectName(QStringLiteral("before"));
    auto *after = new QPushButton(QStringLiteral("after"));
    after->setObjectName(QStringLiteral("after"));
    layout->addWidget(before);
    layout->addWidget(mView.get());
    layout->addWidget(after);
    // The fixture deletes the grid itself.
    const auto giveBack = qScopeGuard([this] { mView->setParent(nullptr); });
    addBooks(3);
    window.resize(1100, 700);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(mView->cellCount() > 0);

    clickAt(*mView, mView->visualRect(mView->model()->index(0, 0)).center());
    QVERIFY(mView->infocard());
    QCOMPARE(QApplication::focusWidget(), mView.get());
    const QStringList onward{"Close", "Web", "Delete", "after", "before", "mView"};
    mView->setObjectName(QStringLiteral("mView"));
    for (const QString &name : onward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), mView.get());
}

void TestBookViewInput::cardControlsHaveNames()
{
    QTranslator english;
    QVERIFY(english.load(qEnvironmentVariable("MIVO_BIN_DIR") + QStringLiteral("/translations/mivo_en_US.qm")));
    QCoreApplication::installTranslator(&english);
    const auto removeEnglish = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
    addBooks(3);
    auto record = std::make_shared<TBook>();
    record->name = QStringLiteral("Book 1");
    record->author = QStringLiteral("Ann Author");
    record->url = QStringLiteral("https://example.org/book/1");
    mMirror->setBookRecord(1, record);
    mMirror->setBookProgress(2, 40);
    showView(1100, 600);
    mView->setAccessibleName("Books"); // as the main window names it
    const QModelIndex index = mView->model()->index(0, 0);
    clickAt(*mView, mView->visualRect(index).center());
    QVERIFY(mView->infocard());
    const QString size = mView->infocard()->findChild<QLabel *>("SizeStr")->text();

    // Walked from the grid, as a screen reader does: nothing that takes input is unnamed, and
    // the books, a book's progress and the open card with its texts and controls are all there.
    int visited = 0;
    const QStringList unnamed = AccessibilityWalk::unnamedControls(mView.get(), &visited);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    QStringList seen;
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        QString entry = QStringLiteral("%1:%2").arg(int(node->role()), 0, 16).arg(node->text(QAccessible::Name));
        if (QAccessibleValueInterface *value = node->valueInterface())
            entry += QStringLiteral("=%1").arg(value->currentValue().toInt());
        seen << entry;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            QVERIFY(child);
            // Each element knows where it sits, so a reader can walk back up.
            QCOMPARE(child->parent(), node);
            QCOMPARE(node->indexOfChild(child), i);
            walk(child);
        }
    };
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(mView.get());
    walk(grid);
    const auto role = [](QAccessible::Role r) { return QString::number(int(r), 16) + u':'; };
    const QStringList expected{
        role(QAccessible::List) + "Books",
        role(QAccessible::ListItem) + "Book 1",
        role(QAccessible::ListItem) + "Book 2",
        role(QAccessible::ProgressBar) + "Book 2=40",
        role(QAccessible::ListItem) + "Book 3",
        role(QAccessible::Grouping) + "Book 1",
        role(QAccessible::StaticText) + "Book 1",
        role(QAccessible::StaticText) + "Ann Author",
        role(QAccessible::StaticText) + size,
        role(QAccessible::Button) + "Close",
        role(QAccessible::Button) + "Website",
        role(QAccessible::Button) + "Delete",
    };
    for (const QString &item : expected)
        QVERIFY2(seen.contains(item), qPrintable(item + "\n in \n" + seen.join('\n')));
    QCOMPARE(visited, seen.size());
    // The card comes after the books.
    QCOMPARE(grid->childCount(), 4);
    QCOMPARE(grid->child(3)->object(), mView->infocard());

    // The grid tells where the focus is: on the current book, or on the card's control.
    mView->setFocus();
    QCOMPARE(grid->focusChild()->text(QAccessible::Name), QStringLiteral("Book 1"));
    QWidget *close = mView->infocard()->findChild<QWidget *>("Close");
    close->setFocus();
    QCOMPARE(grid->focusChild()->object(), close);

    // Pressing a book by the reader's action opens its card.
    QAccessibleInterface *third = grid->child(2);
    QVERIFY(third->actionInterface());
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(mView->infocard());
    QCOMPARE(mView->infocardIndex().data().toString(), QStringLiteral("Book 3"));

    // A book whose download finishes loses its progress bar; one removed leaves the list.
    mMirror->setBookProgress(2, 100);
    QTRY_COMPARE(grid->child(1)->childCount(), 0);
    mMirror->removeBook(1);
    QCOMPARE(grid->childCount(), 2 + 1);
    QCOMPARE(grid->child(0)->text(QAccessible::Name), QStringLiteral("Book 2"));
    // An element a reader holds never turns into another book when the books move.
    const QAccessible::Id held = QAccessible::uniqueId(grid->child(1));
    QCOMPARE(QAccessible::accessibleInterface(held)->text(QAccessible::Name), QStringLiteral("Book 3"));
    mView->sort(0, Qt::DescendingOrder);
    QCOMPARE(grid->child(1)->text(QAccessible::Name), QStringLiteral("Book 2"));
    QAccessibleInterface *after = QAccessible::accessibleInterface(held);
    QVERIFY(!after || after->text(QAccessible::Name) == QStringLiteral("Book 3"));
}

QTEST_MAIN(TestBookViewInput)
#include "tst_bookviewinput.moc"
