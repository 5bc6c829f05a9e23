// What the book grid paints: a burst of changes during a sync shows together, at most every
// interval, and an idle grid paints nothing at all.
#include "bookviewfixture.h"
#include "ui/bookitem.h"

#include <QElapsedTimer>
#include <QtTest>

class TestBookViewPaints : public BookViewFixture
{
    Q_OBJECT
private slots:
    void syncChangesShownTogether();
    void idleGridPaintsNothing();
};

// A sync changes a book's state and percentage many times a second; each change would repaint
// the whole cell. The first change shows at once, the rest together, at most every interval.
void TestBookViewPaints::syncChangesShownTogether()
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

void TestBookViewPaints::idleGridPaintsNothing()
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

QTEST_MAIN(TestBookViewPaints)
#include "tst_bookviewpaints.moc"
