// The book grid over the real GUI-side model mirror: where the infocard opens, how it follows,
// closes and deletes (after a question), cell refreshes, every visible cell showing its own
// row, safe web addresses, drops from outside, idle paints and the right-to-left mirror.
#include "accessibilitywalk.h"
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "ui/buttonwidget.h"
#include "ui/popupdialog.h"
#include "ui/tbookmodelmirror.h"
#include "ui/tbookview.h"
#include "app/core/tlogger.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace
{

// Presses on whatever widget is at pos (a cell's label, the card, ...), the way a real click
// travels; pos is in viewport coordinates.
void clickAt(TBookView &view, QPoint pos)
{
    QWidget *target = view.viewport()->childAt(pos);
    if (!target)
        target = view.viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view.viewport(), pos));
}

// The cell a user sees at pos: the topmost cell widget there.
BookItem *cellSeenAt(TBookView &view, QPoint pos)
{
    QWidget *w = view.viewport()->childAt(pos);
    while (w && !qobject_cast<BookItem *>(w))
        w = w->parentWidget();
    return qobject_cast<BookItem *>(w);
}

QModelIndex indexOfBook(const QAbstractItemModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(TBookModel::BookIdRole).toInt() == id)
            return index;
    }
    return {};
}

// Records which http(s)/file/javascript addresses reach the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Counts paint events of the view and everything inside it.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *root) : mRoot(root) {}
    int count = 0;
    QStringList painted;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && (w == mRoot || mRoot->isAncestorOf(w))) {
                ++count;
                painted.append(w->objectName());
            }
        }
        return false;
    }

private:
    QWidget *mRoot;
};

// The view with its cell positions open to the test.
class PlaceableView : public TBookView
{
public:
    using TBookView::setPositionForIndex;
};

} // namespace

class TestBookView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void cardFollowsItsCell();
    void cardClosesWithItsBook_data();
    void cardClosesWithItsBook();
    void deleteOnlySelected();
    void cardControls();
    void progressBar();
    void syncChangesShownTogether();
    void booksKeepIdOrder();
    void coversArriveWithoutBlocking();
    void openUrl_data();
    void openUrl();
    void dropFromOutsideAddsNothing();
    void idleGridPaintsNothing();
    void cellsStayNearVisibleArea();
    void keyboard();
    void cardControlsHaveNames();
    void visibleCellsShowTheirRows_data();
    void visibleCellsShowTheirRows();
    void reusedCellShowsDefaultPicture();
    void titleTooltips();
    void deleteAsksOnce_data();
    void deleteAsksOnce();
    void rightToLeft();

private:
    void addBooks(int count, int firstId = 1);
    // Every row in sight has one cell on top at its place, showing its own title.
    void checkVisibleCells();
    PopupDialog *deleteQuestion();
    void showView(int width, int height);

    QTemporaryDir mHome;
    std::unique_ptr<TBookModelMirror> mMirror;
    std::unique_ptr<PlaceableView> mView;
    UrlCatcher mCatcher;
};

void TestBookView::initTestCase()
{
    // The refusal of an address is logged; keep the log out of the user's folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mHome.filePath("data")));
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mCatcher, "open");
}

void TestBookView::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void TestBookView::init()
{
    mMirror = std::make_unique<TBookModelMirror>();
    mView = std::make_unique<PlaceableView>();
    mView->setModel(&mMirror->proxyModel());
    mView->sort(0, Qt::AscendingOrder);
    mCatcher.urls.clear();
}

void TestBookView::cleanup()
{
    mView.reset();
    mMirror.reset();
}

void TestBookView::addBooks(int count, int firstId)
{
    for (int id = firstId; id < firstId + count; ++id) {
        mMirror->addBook(id, QStringLiteral("en"), QStringLiteral("Book %1").arg(id));
        mMirror->setBookIcon(id, QStringLiteral(":/data/icons/Buch.png"));
        mMirror->setBookProgress(id, 100);
        auto record = std::make_shared<TBook>();
        record->name = QStringLiteral("Book %1").arg(id);
        record->url = QStringLiteral("https://example.org/book/%1").arg(id);
        mMirror->setBookRecord(id, record);
    }
}

void TestBookView::showView(int width, int height)
{
    mView->resize(width, height);
    mView->show();
    QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
    QCoreApplication::processEvents();
    // Cells exist once the first paint has run.
    QTRY_VERIFY(mView->cellCount() > 0);
}

void TestBookView::placement_data()
{
    QTest::addColumn<int>("cellX");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("cardX");
    QTest::newRow("no room on either side") << 420 << false << 0;
    QTest::newRow("room on the left") << 600 << true << 105;
    QTest::newRow("room on the right") << 20 << true << 209;
}

void TestBookView::placement()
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

void TestBookView::cardFollowsItsCell()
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

void TestBookView::cardClosesWithItsBook_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("the book is removed") << "remove";
    QTest::newRow("the books are cleared") << "clear";
    QTest::newRow("the main manager resets") << "reset";
    QTest::newRow("another book is removed") << "other";
}

void TestBookView::cardClosesWithItsBook()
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

void TestBookView::deleteOnlySelected()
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

void TestBookView::cardControls()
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

void TestBookView::progressBar()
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
    mMirror->setBookText(2, QStringLiteral("Renamed"));
    QTRY_COMPARE(cell->title(), QStringLiteral("Renamed"));
}

// A sync changes a book's state and percentage many times a second; each change would repaint
// the whole cell. The first change shows at once, the rest together, at most every interval.
void TestBookView::syncChangesShownTogether()
{
    addBooks(3);
    showView(1100, 600);
    const QModelIndex index = indexOfBook(mView->model(), 2);
    BookItem *cell = mView->cellWidget(index);
    QVERIFY(cell);
    QTest::qWait(2 * TBookView::ChangeIntervalMs);

    auto *bar = cell->findChild<QWidget *>(QStringLiteral("progressBar"));
    QVERIFY(bar);
    PaintCounter counter(bar);
    qApp->installEventFilter(&counter);
    QElapsedTimer burst;
    burst.start();
    for (int percent = 1; percent <= 60; ++percent) {
        mMirror->setBookProgress(2, percent);
        mMirror->setBookRecord(2, std::make_shared<TBook>());
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = burst.elapsed();
    QTRY_COMPARE(cell->progress(), 60);
    QTest::qWait(2 * TBookView::ChangeIntervalMs);
    qApp->removeEventFilter(&counter);
    QVERIFY(counter.count > 0);
    // At once, then once per interval the burst lasted, then its last change.
    const int allowed = int(2 + elapsed / TBookView::ChangeIntervalMs + 1);
    QVERIFY2(counter.count <= allowed,
             qPrintable(QStringLiteral("%1 paints in %2 ms").arg(counter.count).arg(elapsed)));
}

void TestBookView::booksKeepIdOrder()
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

void TestBookView::coversArriveWithoutBlocking()
{
    QTemporaryDir dir;
    const QColor colours[] = {Qt::darkCyan, Qt::darkRed};
    for (int id : {1, 2}) {
        QImage cover(300, 400, QImage::Format_RGB32);
        cover.fill(colours[id - 1]);
        QVERIFY(cover.save(dir.filePath(QStringLiteral("%1.png").arg(id))));
        mMirror->addBook(id, "en", QString::number(id));
        mMirror->setBookIcon(id, dir.filePath(QStringLiteral("%1.png").arg(id)));
    }
    mMirror->setBookIcon(2, dir.filePath("missing.png"));
    showView(1100, 600);
    auto picture = [this](int id) {
        BookItem *cell = mView->cellWidget(indexOfBook(mView->model(), id));
        return cell ? cell->findChild<QLabel *>("icon")->pixmap().toImage() : QImage();
    };
    // Decoded off the GUI thread, fitted into the cell, and shown once ready.
    QTRY_VERIFY(!picture(1).isNull());
    QCOMPARE(picture(1).size(), QSize(144, 192));
    QCOMPARE(picture(1).pixelColor(72, 96), QColor(Qt::darkCyan));
    // An unreadable file leaves the cell without a picture rather than waiting forever.
    QTest::qWait(200);
    QVERIFY(picture(2).isNull());

    // A new cover for the same path (a newer book version) replaces the old one.
    QImage cover(300, 400, QImage::Format_RGB32);
    cover.fill(Qt::darkGreen);
    QVERIFY(cover.save(dir.filePath("1.png")));
    mMirror->setBookIcon(1, dir.filePath("1.png"));
    QTRY_COMPARE(picture(1).pixelColor(72, 96), QColor(Qt::darkGreen));
}

void TestBookView::openUrl_data()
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

void TestBookView::openUrl()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    mView->openUrl(address);
    QCOMPARE(mCatcher.urls.size(), opened ? 1 : 0);
    if (opened) {
        QCOMPARE(mCatcher.urls.first(), QUrl(address, QUrl::TolerantMode));
        return;
    }
    QFile log(TLogger::instance()->filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains(("Refusing to open book web address: " + address).toUtf8()));
}

void TestBookView::dropFromOutsideAddsNothing()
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

void TestBookView::idleGridPaintsNothing()
{
    addBooks(200);
    // One book in progress: its bar is drawn, but nothing changes while idle.
    mMirror->setBookProgress(3, 42);
    showView(1200, 800);
    clickAt(*mView, mView->visualRect(indexOfBook(mView->model(), 2)).center());
    QVERIFY(mView->infocard());
    QTest::qWait(1000);

    PaintCounter counter(mView.get());
    qApp->installEventFilter(&counter);
    QTest::qWait(1000);
    qApp->removeEventFilter(&counter);
    QVERIFY2(counter.count == 0, qPrintable(counter.painted.join(u' ')));

    // A new record (the states of a book's files) shows nowhere in the grid: nothing is painted.
    qApp->installEventFilter(&counter);
    mMirror->setBookRecord(3, std::make_shared<TBook>());
    QTest::qWait(2 * TBookView::ChangeIntervalMs);
    qApp->removeEventFilter(&counter);
    QVERIFY2(counter.count == 0, qPrintable(counter.painted.join(u' ')));

    // The counter does see paints when something changes.
    qApp->installEventFilter(&counter);
    mMirror->setBookProgress(3, 43);
    QTRY_VERIFY(counter.count > 0);
    qApp->removeEventFilter(&counter);
}

void TestBookView::cellsStayNearVisibleArea()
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

PopupDialog *TestBookView::deleteQuestion()
{
    PopupDialog *question = mView->deleteQuestion();
    return question && question->isVisible() ? question : nullptr;
}

void TestBookView::checkVisibleCells()
{
    QAbstractItemModel *model = mView->model();
    const QRect sight = mView->viewport()->rect();
    const QList<BookItem *> cells = mView->viewport()->findChildren<BookItem *>(Qt::FindDirectChildrenOnly);
    int checked = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect rect = mView->visualRect(index);
        if (!rect.intersects(sight))
            continue;
        const QString title = index.data().toString();
        const QPoint probe = rect.intersected(sight).center();
        BookItem *seen = cellSeenAt(*mView, probe);
        QVERIFY2(seen, qPrintable(title));
        QCOMPARE(seen->title(), title);
        QCOMPARE(seen->toolTip(), title);
        // No other shown cell lies over the row's place, under or above.
        for (BookItem *other : cells)
            QVERIFY2(other == seen || !other->isVisible() || !other->geometry().intersects(rect),
                     qPrintable(title + " covered by " + other->title()));
        ++checked;
    }
    QVERIFY(checked > 0);
}

void TestBookView::visibleCellsShowTheirRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a book inserted in front") << "insert";
    QTest::newRow("books inserted in front at once") << "insert many";
    QTest::newRow("a visible book removed") << "remove";
    QTest::newRow("sorted the other way") << "sort";
    QTest::newRow("scrolled a little") << "scroll";
    QTest::newRow("rebuilt after a reset") << "reset";
}

void TestBookView::visibleCellsShowTheirRows()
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

void TestBookView::reusedCellShowsDefaultPicture()
{
    // Books with their own cover first, then books whose picture has not arrived yet.
    for (int id = 1; id <= 60; ++id) {
        mMirror->addBook(id, QStringLiteral("en"), QStringLiteral("Book %1").arg(id));
        if (id <= 30)
            mMirror->setBookIcon(id, QStringLiteral(":/data/icons/broken_book.png"));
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

void TestBookView::titleTooltips()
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

void TestBookView::deleteAsksOnce_data()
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
    }
}

void TestBookView::deleteAsksOnce()
{
    QFETCH(bool, byKey);
    QFETCH(QString, answer);
    QFETCH(bool, deletes);
    addBooks(5);
    mMirror->setBookText(3, QStringLiteral("The Clockwork Fox"));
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

    if (answer == "confirm")
        QTest::mouseClick(ok, Qt::LeftButton);
    else if (answer == "cancel")
        QTest::mouseClick(cancel, Qt::LeftButton);
    else
        QTest::keyClick(question, answer == "escape" ? Qt::Key_Escape : Qt::Key_Return);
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

void TestBookView::rightToLeft()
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

void TestBookView::keyboard()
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

void TestBookView::cardControlsHaveNames()
{
    addBooks(3);
    showView(1100, 600);
    const QModelIndex index = mView->model()->index(0, 0);
    clickAt(*mView, mView->visualRect(index).center());
    QVERIFY(mView->infocard());
    mView->setAccessibleName("Books"); // as the main window names it
    int visited = 0;
    QStringList unnamed = AccessibilityWalk::unnamedControls(mView.get(), &visited);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    QCOMPARE(visited, 4); // the grid and its three books
    // The card is not one of the grid's items: a screen reader reaches it as a child widget.
    unnamed = AccessibilityWalk::unnamedControls(mView->infocard(), &visited);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    QVERIFY2(visited > 5, qPrintable(QString::number(visited)));
    // The card's rows are buttons named by their captions; the cells by their titles.
    auto *close = QAccessible::queryAccessibleInterface(mView->infocard()->findChild<QWidget *>("Close"));
    QCOMPARE(close->role(), QAccessible::Button);
    QVERIFY(!close->text(QAccessible::Name).isEmpty());
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(mView.get());
    bool titled = false;
    for (int i = 0; i < grid->childCount(); ++i)
        titled |= grid->child(i)->text(QAccessible::Name) == QStringLiteral("Book 1");
    QVERIFY(titled);
}

QTEST_MAIN(TestBookView)
#include "tst_bookview.moc"
