// The book model, the sorted proxy, and the hand-over of book changes from the library
// thread to the GUI thread's mirror.
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tbookproxymodel.h"
#include "view/tbookmodelmirror.h"
#include "warningcatcher.h"

#include <QImage>
#include <QMutex>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

namespace
{

// Makes the protected lessThan callable from the tests so the ordering rules can be checked one
// pair at a time.
class ProbeProxy : public TBookProxyModel
{
public:
    using TBookProxyModel::lessThan;
};

// Reads BookIdRole from column 0 row by row, which is the order a view would show. It accepts the
// source model and the proxy alike.
QList<int> proxyIds(const QAbstractItemModel &proxy)
{
    QList<int> ids;
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids << proxy.index(r, 0).data(TBookModel::BookIdRole).toInt();
    return ids;
}

} // namespace

// Covers the working book model, its sorted and filtered proxy, and the mirror that copies
// publisher changes into a GUI-side model. stressAcrossThreads drives the publisher from a worker
// thread while the GUI thread reads the mirror.
class TestBookModel : public QObject
{
    Q_OBJECT
private slots:
    void bookZeroKeptAside();
    void proxyOrder();
    void removeAndClear();
    void changeNotice();
    void invalidProxyIndexWarning();
    void lessThan_data();
    void lessThan();
    void mirrorFollowsPublisher();
    void stressAcrossThreads();
};

// Book 0 gets an item with a record that bookItem(0) finds, but it is never a row, so neither the
// model nor the proxy counts it. Other ids become rows.
void TestBookModel::bookZeroKeptAside()
{
    TBookModel model;
    TBookProxyModel proxy;
    proxy.setSourceModel(&model);
    QStandardItem *zero = model.addBook(0, "en", "0");
    QVERIFY(zero);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(model.bookItem(0), zero);
    QCOMPARE(TBookModel::bookId(zero), 0);
    QVERIFY(TBookModel::book(zero));

    QStandardItem *item = model.addBook(5, "de", "Five");
    // The working model has no cells; the GUI's copy gives each book the cell's size.
    QVERIFY(!item->data(Qt::SizeHintRole).isValid());
    TBookModelMirror mirror;
    mirror.addBook(5, "de", "Five");
    // Only the mirror gives a size hint, 192 by 256, so layout data stays out of the working
    // model.
    QCOMPARE(mirror.model().bookItem(5)->data(Qt::SizeHintRole).toSize(), QSize(192, 256));
    QCOMPARE(item->data(TBookModel::ProgressRole).toInt(), 0);
    QVERIFY(!item->data(Qt::DecorationRole).isValid());
    QCOMPARE(item->text(), QString("Five"));
    QCOMPARE(TBookModel::areaCode(item), QString("de"));
    auto book = TBookModel::book(item);
    QVERIFY(book && book != TBookModel::book(zero));
    QVERIFY(!book->ready && !book->wanted && book->name.isEmpty() && book->files.isEmpty());
    QCOMPARE(proxy.rowCount(), 1);
}

// Before sort() is called, the proxy keeps insertion order. After an ascending sort, a later book
// is placed by id (50 lands between 12 and 300), while the source keeps appending.
void TestBookModel::proxyOrder()
{
    TBookModel model;
    TBookProxyModel proxy;
    proxy.setSourceModel(&model);
    for (int id : {300, 12, 4500})
        model.addBook(id, "en", QString::number(id));
    model.addBook(0, "en", "0");
    QCOMPARE(proxyIds(proxy), (QList<int>{300, 12, 4500}));
    proxy.sort(0, Qt::AscendingOrder);
    QCOMPARE(proxyIds(proxy), (QList<int>{12, 300, 4500}));
    model.addBook(50, "en", "50");
    QCOMPARE(proxyIds(proxy), (QList<int>{12, 50, 300, 4500}));
    QCOMPARE(proxyIds(model), (QList<int>{300, 12, 4500, 50}));
    QCOMPARE(proxy.supportedDropActions(), Qt::MoveAction);
}

// Removing an unknown id does nothing. clearBooks drops book 0 as well, and afterwards book 0 can
// be added again without becoming a row.
void TestBookModel::removeAndClear()
{
    TBookModel model;
    model.addBook(0, "en", "0");
    model.addBook(12, "en", "12");
    model.addBook(13, "en", "13");
    model.removeBook(999);
    QCOMPARE(model.rowCount(), 2);
    model.removeBook(12);
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.bookItem(12));
    QCOMPARE(TBookModel::bookId(model.item(0)), 13);
    model.clearBooks();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.bookItem(0));
    QVERIFY(!model.bookItem(13));
    // The model is usable again after a clear.
    model.addBook(0, "en", "0");
    model.addBook(14, "en", "14");
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(model.bookItem(0));
}

// bookUpdated stays silent for a null item, book 0, which has no row, and an item from another
// model. For book 12, which is at proxy row 0 after sorting, it emits exactly one dataChanged with
// equal corners and only BookRole in the roles.
void TestBookModel::changeNotice()
{
    TBookModel model;
    TBookModel other;
    ProbeProxy proxy;
    proxy.setSourceModel(&model);
    proxy.sort(0);
    QStandardItem *zero = model.addBook(0, "en", "0");
    model.addBook(300, "en", "300");
    QStandardItem *twelve = model.addBook(12, "en", "12");
    QStandardItem *foreign = other.addBook(1, "en", "1");
    QSignalSpy spy(&proxy, &QAbstractItemModel::dataChanged);
    TestSupport::WarningCatcher warnings;

    proxy.bookUpdated(nullptr);
    proxy.bookUpdated(zero);
    proxy.bookUpdated(foreign);
    QCOMPARE(spy.count(), 0);

    proxy.bookUpdated(twelve);
    QCOMPARE(spy.count(), 1);
    const QModelIndex index = spy.at(0).at(0).toModelIndex();
    QCOMPARE(index, spy.at(0).at(1).toModelIndex());
    QCOMPARE(index.row(), 0);
    QCOMPARE(index.data(TBookModel::BookIdRole).toInt(), 12);
    QCOMPARE(spy.at(0).at(2).value<QList<int>>(), QList<int>{TBookModel::BookRole});
    QVERIFY(warnings.messages().isEmpty());
}

// The row is appended directly, bypassing addBook. It is a real source row, but the proxy filters
// out id 0, so mapping it fails. Unlike book 0 from addBook, this produces the warning and no
// signal.
void TestBookModel::invalidProxyIndexWarning()
{
    TBookModel model;
    TBookProxyModel proxy;
    proxy.setSourceModel(&model);
    // A row that claims id 0 is filtered out, so it has no place in the proxy.
    auto *stray = new QStandardItem("stray");
    stray->setData(0, TBookModel::BookIdRole);
    model.appendRow(stray);
    QCOMPARE(proxy.rowCount(), 0);
    QSignalSpy spy(&proxy, &QAbstractItemModel::dataChanged);
    TestSupport::WarningCatcher warnings;
    proxy.bookUpdated(stray);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(warnings.messages(), QStringList{"bookUpdated: source item mapped to invalid proxy index"});
}

// Numbers compare as numbers, even when one side is numeric text (50 < "300"). Two values of the
// same text type compare exactly, so "B" sorts before "a" by code point. Different text types
// compare ignoring case. Any other pair of types returns false and warns with both type names.
void TestBookModel::lessThan_data()
{
    QTest::addColumn<QVariant>("left");
    QTest::addColumn<QVariant>("right");
    QTest::addColumn<bool>("less");
    QTest::addColumn<QString>("warning");
    QTest::newRow("ints") << QVariant(12) << QVariant(300) << true << "";
    QTest::newRow("ints reversed") << QVariant(300) << QVariant(12) << false << "";
    QTest::newRow("equal ints") << QVariant(7) << QVariant(7) << false << "";
    QTest::newRow("int against numeric text") << QVariant(50) << QVariant(QString("300")) << true << "";
    QTest::newRow("double against int") << QVariant(7.5) << QVariant(8) << true << "";
    QTest::newRow("texts of one type compare exactly")
        << QVariant(QString("B")) << QVariant(QString("a")) << true << "";
    QTest::newRow("mixed texts ignore case") << QVariant(QUrl("a")) << QVariant(QString("B")) << true << "";
    QTest::newRow("mixed texts ignore case reversed")
        << QVariant(QString("B")) << QVariant(QUrl("a")) << false << "";
    QTest::newRow("unsupported") << QVariant(QSize(1, 1)) << QVariant(QPoint(0, 0)) << false
                                 << "Unsupported comparison types: QSize vs QPoint";
}

void TestBookModel::lessThan()
{
    QFETCH(QVariant, left);
    QFETCH(QVariant, right);
    QFETCH(bool, less);
    QFETCH(QString, warning);
    // A plain item model holds the two values in BookIdRole only, one per row, so the outcome
    // depends on those values alone.
    QStandardItemModel model;
    for (const QVariant &value : {left, right}) {
        auto *item = new QStandardItem;
        item->setData(value, TBookModel::BookIdRole);
        model.appendRow(item);
    }
    ProbeProxy proxy;
    proxy.setSourceModel(&model);
    TestSupport::WarningCatcher warnings;
    QCOMPARE(proxy.lessThan(model.index(0, 0), model.index(1, 0)), less);
    QCOMPARE(warnings.messages(), warning.isEmpty() ? QStringList() : QStringList{warning});
}

// Everything runs on one thread, so each publisher call is checked against the mirror straight
// after it returns. Book 0 is mirrored as an item but not as a row.
void TestBookModel::mirrorFollowsPublisher()
{
    QTemporaryDir dir;
    const QString thumb = dir.filePath("00005_de.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(thumb));

    TBookModelPublisher publisher;
    TBookModelMirror mirror;
    mirror.attach(&publisher);
    TBookModel &gui = mirror.model();
    QSignalSpy repaint(&mirror.proxyModel(), &QAbstractItemModel::dataChanged);

    QStandardItem *item = publisher.addBook(5, "de", "00005_de");
    publisher.addBook(0, "en", "0");
    QCOMPARE(gui.rowCount(), 1);
    QVERIFY(gui.bookItem(0));
    QStandardItem *mirrored = gui.bookItem(5);
    QCOMPARE(mirrored->text(), QString("00005_de"));
    QCOMPARE(TBookModel::areaCode(mirrored), QString("de"));

    publisher.setBookTitle(item, "Title");
    publisher.setBookProgress(item, 40);
    publisher.setBookCover(item, TBookCover::thumbnail(thumb));
    QCOMPARE(mirrored->text(), QString("Title"));
    QCOMPARE(mirrored->data(TBookModel::ProgressRole).toInt(), 40);
    QCOMPARE(mirrored->data(TBookModel::IconPathRole).toString(), thumb);
    QVERIFY(!mirrored->data(Qt::DecorationRole).value<QIcon>().isNull());
    // The working model holds the cover as a fact, never a picture.
    QCOMPARE(item->data(TBookModel::CoverRole).value<TBookCover>(), TBookCover::thumbnail(thumb));
    QVERIFY(!item->data(Qt::DecorationRole).isValid());
    QVERIFY(!item->data(TBookModel::IconPathRole).isValid());
    // The mirror picks the picture for a cover without a file.
    publisher.setBookCover(item, TBookCover::broken());
    QCOMPARE(mirrored->data(TBookModel::IconPathRole).toString(), QString(":/data/icons/broken_book.png"));
    publisher.setBookCover(item, TBookCover::pending());
    QCOMPARE(mirrored->data(TBookModel::IconPathRole).toString(), QString(":/data/icons/Buch.png"));
    QVERIFY(!mirrored->data(Qt::DecorationRole).value<QIcon>().isNull());

    // Records reach the GUI as copies, and only when published.
    auto book = TBookModel::book(item);
    book->name = "Title";
    book->files[TBookFileType::Thumbnail].state = TBookState::Ready;
    book->files[TBookFileType::Thumbnail].fileInfo = QFileInfo(thumb);
    QVERIFY(TBookModel::book(mirrored)->name.isEmpty());
    repaint.clear();
    publisher.notifyBookUpdated(item);
    auto copy = TBookModel::book(mirrored);
    QVERIFY(copy != book);
    QCOMPARE(copy->name, QString("Title"));
    QCOMPARE(copy->files.value(TBookFileType::Thumbnail).state, TBookState::Ready);
    QCOMPARE(copy->files.value(TBookFileType::Thumbnail).fileInfo.absoluteFilePath(), thumb);
    QVERIFY(!repaint.isEmpty());
    QCOMPARE(repaint.last().at(2).value<QList<int>>(), QList<int>{TBookModel::BookRole});
    book->files[TBookFileType::Thumbnail].state = TBookState::Requested;
    QCOMPARE(copy->files.value(TBookFileType::Thumbnail).state, TBookState::Ready);

    publisher.removeBook(5);
    QCOMPARE(gui.rowCount(), 0);
    QVERIFY(!gui.bookItem(5));
    publisher.clearBooks();
    QVERIFY(!gui.bookItem(0));
}

// Pairs the working and mirror rows by position, then book 0, so the mirror must keep the working
// model's row order. It checks ids, lookups, texts, areas, covers and progress. The icon path must
// equal coverPicture of the working cover, or be empty when there is no cover. Each mirror record
// must be a separate object whose name, wanted flag and per-file state, path, computed MD5 and
// request count match.
static void compareModels(TBookModel &working, TBookModel &mirror)
{
    QCOMPARE(mirror.rowCount(), working.rowCount());
    QList<QStandardItem *> pairs;
    for (int r = 0; r < working.rowCount(); ++r)
        pairs << working.item(r) << mirror.item(r);
    pairs << working.bookItem(0) << mirror.bookItem(0);
    for (int i = 0; i < pairs.size(); i += 2) {
        QStandardItem *w = pairs.at(i);
        QStandardItem *m = pairs.at(i + 1);
        QVERIFY(w && m);
        const int id = TBookModel::bookId(w);
        QCOMPARE(TBookModel::bookId(m), id);
        QCOMPARE(mirror.bookItem(id), m);
        QCOMPARE(m->text(), w->text());
        QCOMPARE(TBookModel::areaCode(m), TBookModel::areaCode(w));
        QCOMPARE(m->data(TBookModel::CoverRole).value<TBookCover>(),
                 w->data(TBookModel::CoverRole).value<TBookCover>());
        QCOMPARE(m->data(TBookModel::IconPathRole).toString(),
                 w->data(TBookModel::CoverRole).isValid()
                     ? TBookModelMirror::coverPicture(w->data(TBookModel::CoverRole).value<TBookCover>())
                     : QString());
        QCOMPARE(m->data(TBookModel::ProgressRole), w->data(TBookModel::ProgressRole));
        const auto wb = TBookModel::book(w);
        const auto mb = TBookModel::book(m);
        QVERIFY(wb && mb && wb != mb);
        QCOMPARE(mb->name, wb->name);
        QCOMPARE(mb->wanted, wb->wanted);
        QCOMPARE(mb->files.keys(), wb->files.keys());
        for (auto it = wb->files.cbegin(); it != wb->files.cend(); ++it) {
            const TBookFile &mf = mb->files.value(it.key());
            QCOMPARE(mf.state, it->state);
            QCOMPARE(mf.fileInfo.filePath(), it->fileInfo.filePath());
            QCOMPARE(mf.calculatedMD5, it->calculatedMD5);
            QCOMPARE(mf.requestCount, it->requestCount);
        }
    }
}

// The publisher lives on a worker thread and builds 2000 books there, each with a cover and three
// record updates, while the GUI thread keeps pumping events and reading the whole mirror. At the
// end the publisher's model must match the mirror and no warning may have been logged.
void TestBookModel::stressAcrossThreads()
{
    QTemporaryDir dir;
    const QString thumb = dir.filePath("thumb.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QVERIFY(image.save(thumb));
    const QList<TBookCover> pictures = {TBookCover::pending(), TBookCover::broken(), TBookCover::thumbnail(thumb)};
    constexpr int BookCount = 2000;

    TestSupport::WarningCatcher warnings;
    QThread worker;
    auto *publisher = new TBookModelPublisher;
    TBookModelMirror mirror;
    mirror.attach(publisher);
    mirror.proxyModel().sort(0);
    publisher->moveToThread(&worker);
    worker.start();

    // Atomic because the worker sets it and the GUI loop polls it.
    std::atomic<bool> done{false};
    QThread *guiThread = QThread::currentThread();
    // The lambda runs on the worker thread, where the publisher now lives. Its reference captures
    // stay valid because the test does not return before done is set and the worker has stopped.
    QMetaObject::invokeMethod(publisher, [&] {
        publisher->addBook(0, "en", "0");
        for (int n = 0; n < BookCount; ++n) {
            // Ids out of order so the sorted proxy keeps moving rows.
            const int id = 1 + (n * 7919) % 100000;
            QStandardItem *item = publisher->addBook(id, "en", QString::number(id));
            publisher->setBookCover(item, pictures.at(n % 3));
            for (int step = 1; step <= 3; ++step) {
                publisher->setBookProgress(item, step * 30);
                auto book = TBookModel::book(item);
                book->name = QStringLiteral("Book %1 step %2").arg(id).arg(step);
                // The cast stores a different state value at each of the three steps, so every
                // notice carries a changed record.
                book->files[TBookFileType::Thumbnail].state = static_cast<TBookState>(step + 3);
                book->files[TBookFileType::Thumbnail].fileInfo = QFileInfo(thumb);
                book->files[TBookFileType::Container].requestCount = step;
                publisher->notifyBookUpdated(item);
            }
            publisher->setBookTitle(item, TBookModel::book(item)->name);
            if (n % 10 == 0)
                publisher->setBookCover(item, pictures.at((n + 1) % 3));
            // The id added at n/2 is removed, for n = 0, 97, …, 1940. That is 21 removals, leaving
            // 1979 rows, and n=0 removes the book it has just added.
            if (n % 97 == 0)
                publisher->removeBook(1 + ((n / 2) * 7919) % 100000);
        }
        publisher->notifyBookUpdated(publisher->bookItem(0));
        // moveToThread must be called from the object's current thread, so the publisher is handed
        // back to the GUI thread from inside the worker, just before done is set.
        publisher->moveToThread(guiThread);
        done = true;
    });

    // The GUI thread reads everything the view would, while the books change.
    int passes = 0;
    // Touches every role a view reads, including building a pixmap from the icon. Returns -1 if a
    // proxy index does not survive a map round trip or the ids are not strictly ascending;
    // otherwise it returns a sum that keeps the reads in use.
    auto readAll = [&mirror] {
        TBookModel &model = mirror.model();
        TBookProxyModel &proxy = mirror.proxyModel();
        int seen = 0;
        for (int r = 0; r < proxy.rowCount(); ++r) {
            const QModelIndex p = proxy.index(r, 0);
            const QModelIndex s = proxy.mapToSource(p);
            if (proxy.mapFromSource(s) != p)
                return -1;
            const QStandardItem *item = model.itemFromIndex(s);
            seen += item->text().size();
            seen += p.data(TBookModel::BookIdRole).toInt() > 0;
            seen += p.data(TBookModel::AreaCodeRole).toString().size();
            seen += p.data(TBookModel::ProgressRole).toInt();
            seen += p.data(Qt::SizeHintRole).toSize().width();
            seen += p.data(Qt::DecorationRole).value<QIcon>().pixmap(16).width();
            if (auto book = p.data(TBookModel::BookRole).value<std::shared_ptr<TBook>>())
                seen += book->name.size() + book->files.value(TBookFileType::Thumbnail).fileInfo.exists();
            if (r > 0 && proxy.index(r - 1, 0).data(TBookModel::BookIdRole).toInt() >=
                             p.data(TBookModel::BookIdRole).toInt())
                return -1;
        }
        return seen;
    };
    while (!done) {
        QCoreApplication::processEvents();
        QVERIFY(readAll() >= 0);
        ++passes;
    }
    worker.quit();
    QVERIFY(worker.wait(10000));
    // Delivers mirror updates still queued to the GUI thread after the worker has stopped, so the
    // final comparison sees every change.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(readAll() >= 0);

    compareModels(publisher->model(), mirror.model());
    // 2000 books minus 21 removals leave 1979 rows, above the 1800 threshold.
    QVERIFY(mirror.model().rowCount() > BookCount * 9 / 10);
    QCOMPARE(mirror.proxyModel().rowCount(), mirror.model().rowCount());
    QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    qInfo("GUI passes over the mirror while the library worked: %d", passes);
    // The publisher has no parent and is back on the GUI thread, so it is deleted here.
    delete publisher;
}

// A full GUI application is created because the mirror and readAll build icons and pixmaps.
QTEST_MAIN(TestBookModel)
#include "tst_bookmodel.moc"
