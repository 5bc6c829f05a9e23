// The book grid's cells: refreshed from the model, in id order, covers decoded off the GUI
// thread, every visible cell showing its own row whatever the model does, and cells kept only
// near the part in sight.
#include "bookviewfixture.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

class TestBookViewCells : public BookViewFixture
{
    Q_OBJECT
private slots:
    void progressBar();
    void booksKeepIdOrder();
    void coversArriveWithoutBlocking();
    void visibleCellsShowTheirRows_data();
    void visibleCellsShowTheirRows();
    void reusedCellShowsDefaultPicture();
    void cellsStayNearVisibleArea();
};

void TestBookViewCells::progressBar()
{
    addBooks(3);
    showView(1100, 600);
    const QModelIndex index = indexOfBook(mView->model(), 2);
    BookItem *cell = mView->cellWidget(index);
    QVERIFY(cell);
    QVERIFY(!cell->isProgressShown());
    mMirror->setBookProgress(2, 40);
    QTRY_COMPARE(cell->progress(), 40);
    QVERIFY(cell->isProgressShown());
    mMirror->setBookProgress(2, 100);
    QTRY_VERIFY(!cell->isProgressShown());
    mMirror->setBookProgress(2, 0);
    QTRY_VERIFY(cell->isProgressShown());
    QCOMPARE(cell->progress(), 0);

    // A new title reaches the cell through the model's change notice, not a timer.
    mMirror->setBookTitle(2, QStringLiteral("Renamed"));
    QTRY_COMPARE(cell->title(), QStringLiteral("Renamed"));
}

void TestBookViewCells::booksKeepIdOrder()
{
    for (int id : {300, 12, 4500})
        mMirror->addBook(id, "en", QString::number(id));
    showView(1100, 600);
    mMirror->addBook(50, "en", "50");
    QCoreApplication::processEvents();
    const QList<int> expected{12, 50, 300, 4500};
    QTRY_COMPARE(mView->model()->rowCount(), 4);
    QList<int> shown;
    QList<QPoint> positions;
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = mView->model()->index(row, 0);
        shown.append(index.data(TBookModel::BookIdRole).toInt());
        positions.append(mView->visualRect(index).topLeft());
    }
    QCOMPARE(shown, expected);
    QTRY_VERIFY(mView->visualRect(mView->model()->index(3, 0)).left() >
                mView->visualRect(mView->model()->index(0, 0)).left());
    for (int row = 1; row < 4; ++row) {
        const QRect previous = mView->visualRect(mView->model()->index(row - 1, 0));
        const QRect current = mView->visualRect(mView->model()->index(row, 0));
        QVERIFY(current.top() > previous.top() ||
                (current.top() == previous.top() && current.left() > previous.left()));
    }
}

void TestBookViewCells::coversArriveWithoutBlocking()
{
    QTemporaryDir dir;
    const QColor colours[] = {Qt::darkCyan, Qt::darkRed};
    for (int id : {1, 2}) {
        QImage cover(300, 400, QImage::Format_RGB32);
        cover.fill(colours[id - 1]);
        QVERIFY(cover.save(dir.filePath(QStringLiteral("%1.png").arg(id))));
        mMirror->addBook(id, "en", QString::number(id));
        mMirror->setBookCover(id, TBookCover::thumbnail(dir.filePath(QStringLiteral("%1.png").arg(id))));
    }
    // Covers that cannot be shown: a file gone, and one whose bytes are no picture Qt can
    // decode (its MD5 matched what the server announced, so the library keeps it).
    mMirror->setBookCover(2, TBookCover::thumbnail(dir.filePath("missing.png")));
    QFile garbage(dir.filePath("3.png"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    QVERIFY(garbage.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(4000, 'x')) > 0);
    garbage.close();
    mMirror->addBook(3, "en", "3");
    mMirror->setBookCover(3, TBookCover::thumbnail(garbage.fileName()));
    showView(1100, 600);
    auto picture = [this](int id) {
        BookItem *cell = mView->cellWidget(indexOfBook(mView->model(), id));
        return cell ? cell->findChild<QLabel *>("icon")->pixmap().toImage() : QImage();
    };
    // Decoded off the GUI thread, fitted into the cell, and shown once ready.
    QTRY_VERIFY(!picture(1).isNull());
    QCOMPARE(picture(1).size(), QSize(144, 192));
    QCOMPARE(picture(1).pixelColor(72, 96), QColor(Qt::darkCyan));
    // Unreadable covers show the picture of a book without one, not an empty cell.
    const QImage fallback = BookItem::defaultPicture().pixmap(QSize(192, 192)).toImage();
    QVERIFY(!fallback.isNull());
    QTRY_COMPARE(picture(2), fallback);
    QTRY_COMPARE(picture(3), fallback);

    // A new cover for the same path (a newer book version) replaces the old one.
    QImage cover(300, 400, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    QVERIFY(cover.save(dir.filePath("1.png")));
    mMirror->setBookCover(1, TBookCover::thumbnail(dir.filePath("1.png")));
    QTRY_COMPARE(picture(1).pixelColor(72, 96), QColor(Qt::darkGreen));
}

void TestBookViewCells::visibleCellsShowTheirRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a book inserted in front") << "insert";
    QTest::newRow("books inserted in front at once") << "insert many";
    QTest::newRow("a visible book removed") << "remove";
    QTest::newRow("sorted the other way") << "sort";
    QTest::newRow("scrolled a little") << "scroll";
    QTest::newRow("rebuilt after a reset") << "reset";
}

void TestBookViewCells::visibleCellsShowTheirRows()
{
    QFETCH(QString, change);
    addBooks(30, 100);
    // Two and a half rows in sight: the rows just below have cells ready but are not painted.
    showView(1100, 700);
    QTest::qWait(50);
    checkVisibleCells();

    if (change == "insert") {
        addBooks(1, 5);
    } else if (change == "insert many") {
        addBooks(7, 1);
    } else if (change == "remove") {
        mMirror->removeBook(101);
    } else if (change == "sort") {
        mView->sort(0, Qt::DescendingOrder);
    } else if (change == "scroll") {
        mView->verticalScrollBar()->setValue(90);
    } else {
        mMirror->clearBooks();
        addBooks(30, 100);
        addBooks(1, 5);
    }
    QTest::qWait(100);
    checkVisibleCells();

    // A click on the last cell in sight opens the card of the book shown there.
    QAbstractItemModel *model = mView->model();
    QModelIndex last;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QRect rect = mView->visualRect(model->index(row, 0));
        if (rect.intersects(mView->viewport()->rect()) && rect.center().y() < mView->viewport()->height())
            last = model->index(row, 0);
    }
    QVERIFY(last.isValid());
    const QRect rect = mView->visualRect(last);
    // A spot of the cell in sight and free of any card, on its title.
    const QPoint spot(rect.center().x(), qMin(rect.bottom() - 40, mView->viewport()->height() - 5));
    const QString shown = cellSeenAt(*mView, spot)->title();
    clickAt(*mView, spot);
    BookInfocard *card = mView->infocard();
    if (!card) {
        // No room for a card beside this cell: the one before it in the same row has.
        QSKIP("no room for a card");
    }
    QCOMPARE(mView->infocardIndex().data().toString(), shown);
    QCOMPARE(card->findChild<QLabel *>("TitleStr")->toolTip(), shown);
}

void TestBookViewCells::reusedCellShowsDefaultPicture()
{
    // Books with their own cover first, then books whose picture has not arrived yet.
    for (int id = 1; id <= 60; ++id) {
        mMirror->addBook(id, QStringLiteral("en"), QStringLiteral("Book %1").arg(id));
        if (id <= 30)
            mMirror->setBookCover(id, TBookCover::broken());
    }
    showView(1100, 600);
    const QImage cover =
        QIcon(QStringLiteral(":/data/icons/broken_book.png")).pixmap(QSize(192, 192)).toImage();
    const QImage fallback = QIcon(QStringLiteral(":/data/icons/Buch.png")).pixmap(QSize(192, 192)).toImage();
    QVERIFY(cover != fallback);
    auto picture = [](BookItem *cell) { return cell->findChild<QLabel *>("icon")->pixmap().toImage(); };
    QCOMPARE(picture(mView->cellWidget(indexOfBook(mView->model(), 1))), cover);

    // Scrolled to the end, the cells of the first rows serve the last ones.
    QScrollBar *bar = mView->verticalScrollBar();
    for (int value = 0; value <= bar->maximum(); value += 100) {
        bar->setValue(value);
        QTest::qWait(20);
    }
    bar->setValue(bar->maximum());
    QTest::qWait(50);
    const QModelIndex last = indexOfBook(mView->model(), 60);
    BookItem *cell = cellSeenAt(*mView, mView->visualRect(last).center());
    QVERIFY(cell);
    QCOMPARE(cell->title(), QStringLiteral("Book 60"));
    QCOMPARE(picture(cell), fallback);
}

void TestBookViewCells::cellsStayNearVisibleArea()
{
    addBooks(500);
    showView(1200, 800);
    QScrollBar *bar = mView->verticalScrollBar();
    int most = 0;
    for (int value = 0; value <= bar->maximum(); value += 120) {
        bar->setValue(value);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        most = qMax(most, mView->cellCount());
    }
    // 5 columns, about 3 rows visible plus one row either side.
    QVERIFY2(most <= 40, QByteArray::number(most).constData());
    // Every visible row has its own cell, showing its own book.
    const QModelIndex last = mView->model()->index(mView->model()->rowCount() - 1, 0);
    QTRY_VERIFY(mView->cellWidget(last));
    QCOMPARE(mView->cellWidget(last)->title(), last.data().toString());
    QCOMPARE(mView->cellWidget(last)->geometry(), mView->visualRect(last));
}

QTEST_MAIN(TestBookViewCells)
#include "tst_bookviewcells.moc"
