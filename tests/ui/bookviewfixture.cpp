/*
 * Implements the shared helpers of the book grid tests. For each test function, init builds a
 * fresh TBookModelMirror and a PlaceableView sorted ascending on column 0, and cleanup destroys
 * them. The URL handlers installed in initTestCase send the five listed schemes to mCatcher for
 * the whole test case, and init empties the catcher. clickAt and cellSeenAt turn a viewport point
 * into the widget a user would hit, and checkVisibleCells checks those widgets against the view's
 * visualRect.
 */
#include "bookviewfixture.h"

#include "testenv.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "ui/popupdialog.h"

#include <QDesktopServices>
#include <QtTest>

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    // Returning false lets every event reach its widget, so counting changes nothing; only paints
    // of mRoot or widgets inside it are counted.
    if (event->type() == QEvent::Paint) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && (w == mRoot || mRoot->isAncestorOf(w))) {
            ++count;
            painted.append(w->objectName());
        }
    }
    return false;
}

void BookViewFixture::clickAt(TBookView &view, QPoint pos)
{
    // childAt gives the deepest child at pos, such as a cell's label; an empty spot falls back to
    // the viewport, and pos is mapped into the target's own coordinates.
    QWidget *target = view.viewport()->childAt(pos);
    if (!target)
        target = view.viewport();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view.viewport(), pos));
}

BookItem *BookViewFixture::cellSeenAt(TBookView &view, QPoint pos)
{
    QWidget *w = view.viewport()->childAt(pos);
    // Climbs from the deepest widget to the BookItem holding it, giving null when none encloses
    // the point.
    while (w && !qobject_cast<BookItem *>(w))
        w = w->parentWidget();
    return qobject_cast<BookItem *>(w);
}

QModelIndex BookViewFixture::indexOfBook(const QAbstractItemModel *model, int id)
{
    // A linear scan over column 0; an invalid index comes back when no row has the id.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(TBookModel::BookIdRole).toInt() == id)
            return index;
    }
    return {};
}

void BookViewFixture::initTestCase()
{
    // The refusal of an address is logged; keep the log out of the user's folder.
    QVERIFY(TestSupport::isolateFolders(mHome.path()));
    // QDesktopServices calls mCatcher's open slot for these schemes, so an address the grid opens
    // is recorded.
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mCatcher, "open");
}

void BookViewFixture::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "file", "javascript", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void BookViewFixture::init()
{
    mMirror = std::make_unique<TBookModelMirror>();
    mView = std::make_unique<PlaceableView>();
    mView->setModel(&mMirror->proxyModel());
    mView->sort(0, Qt::AscendingOrder);
    mCatcher.urls.clear();
}

void BookViewFixture::cleanup()
{
    // The view goes first because it still refers to the mirror's proxy model.
    mView.reset();
    mMirror.reset();
}

void BookViewFixture::addBooks(int count, int firstId)
{
    // Ids run from firstId to firstId + count - 1; addBooks(3, 5) adds books 5, 6 and 7.
    for (int id = firstId; id < firstId + count; ++id) {
        mMirror->addBook(id, QStringLiteral("en"), QStringLiteral("Book %1").arg(id));
        mMirror->setBookCover(id, TBookCover::pending());
        mMirror->setBookProgress(id, 100);
        auto record = std::make_shared<TBook>();
        record->name = QStringLiteral("Book %1").arg(id);
        record->url = QStringLiteral("https://example.org/book/%1").arg(id);
        mMirror->setBookRecord(id, record);
    }
}

void BookViewFixture::showView(int width, int height)
{
    mView->resize(width, height);
    mView->show();
    QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
    QCoreApplication::processEvents();
    // Cells exist once the first paint has run.
    QTRY_VERIFY(mView->cellCount() > 0);
}

PopupDialog *BookViewFixture::deleteQuestion()
{
    // Null also while the question exists but is hidden.
    PopupDialog *question = mView->deleteQuestion();
    return question && question->isVisible() ? question : nullptr;
}

QRect BookViewFixture::cardInViewport() const
{
    BookInfocard *card = mView->infocard();
    // Shifts the card's geometry by the viewport's position; an empty rect when no card is open.
    return card ? card->geometry().translated(-mView->viewport()->pos()) : QRect();
}

void BookViewFixture::checkVisibleCells()
{
    QAbstractItemModel *model = mView->model();
    const QRect sight = mView->viewport()->rect();
    // Only direct children of the viewport count as cells.
    const QList<BookItem *> cells = mView->viewport()->findChildren<BookItem *>(Qt::FindDirectChildrenOnly);
    int checked = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QRect rect = mView->visualRect(index);
        if (!rect.intersects(sight))
            continue;
        const QString title = index.data().toString();
        // Probes the centre of the row's visible part, so rows partly scrolled out of sight are
        // still checked.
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
    // At least one row must have been in sight, so an empty or unshown grid fails.
    QVERIFY(checked > 0);
}
