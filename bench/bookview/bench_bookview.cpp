// The real book view over the real model mirror with thousands of books that each have their
// own thumbnail file: time to first paint, time per one-row scroll step from top to bottom
// (median, 95th percentile, worst) and memory. Optionally saves a picture of the grid with a
// book in progress and an open infocard.
#include "benchsupport.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"
#include "view/tbookmodelmirror.h"
#include "ui/tbookview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{

// Counts paint events on the viewport it is installed on, to detect the first paint. Returning
// false lets every event through unchanged.
class PaintWatch : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A cover of its own for every book, so no decode is shared.
bool writeCover(const QString &path, int id)
{
    QImage cover(300, 400, QImage::Format_RGB32);
    // The hue steps by 37 degrees per id, wrapping at 360: id 10 gives 370 % 360 = 10.
    cover.fill(QColor::fromHsv((id * 37) % 360, 120, 200));
    QPainter painter(&cover);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(60);
    painter.setFont(font);
    painter.drawText(cover.rect(), Qt::AlignCenter, QString::number(id));
    painter.end();
    return cover.save(path);
}

// Indexed by id % 6, so neighbouring books get titles of different lengths.
const char *const Titles[] = {
    "The Little Dragon Learns to Read",
    "Animals of the Forest",
    "My First English Words",
    "Stories from the Sea and the Harbour of the Old Town",
    "Counting with Max",
    "The Great Big Book of Everything that Moves, Flies and Swims",
};

// CPU time of the calling (GUI) thread in ms: unlike wall time, other programs on a busy machine
// do not inflate it.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds are summed as milliseconds: 1 s and 500 000 ns give 1000.5.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes the vector by value, so the caller's samples stay unsorted. Empty input yields 0.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // The index is p·(n−1) rounded to the nearest rank and clamped. For n = 100 and p = 0.95:
    // 94.05 + 0.5 gives index 94.
    const size_t i = std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5));
    return values[i];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"books", "number of books", "n", "2000"});
    parser.addOption({"shared-picture", "give every book the same resource picture (no cover files)"});
    parser.addOption({"screenshot", "save a picture of the grid with an open infocard", "file"});
    parser.process(app);
    // Text that is not a number gives 0, so no covers or books are made.
    const int books = parser.value("books").toInt();
    // The program's English catalogue, built beside it, gives the captions their shown form.
    QTranslator english;
    // The path is relative to the program's folder. If the load fails, captions stay untranslated
    // and the run goes on.
    if (english.load(QCoreApplication::applicationDirPath() +
                     QStringLiteral("/../bin/translations/mivo_en_US.qm")))
        QCoreApplication::installTranslator(&english);

    QTemporaryDir dir;
    for (int id = 1; id <= books; ++id) {
        // Names are zero-padded to five digits: id 7 gives "00007_en.png". The model below builds
        // the same name.
        if (!writeCover(dir.filePath(QStringLiteral("%1_en.png").arg(id, 5, 10, QLatin1Char('0'))), id)) {
            std::fprintf(stderr, "cannot write covers\n");
            return 1;
        }
    }
    // Memory is measured after the cover files are written and before the model exists, so the
    // model's figure is its own.
    const qint64 rssStart = BenchSupport::statusKiB("VmRSS:");

    TBookModelMirror mirror;
    for (int id = 1; id <= books; ++id) {
        const QString title = QString::fromLatin1(Titles[id % 6]) + QStringLiteral(" %1").arg(id);
        mirror.addBook(id, QStringLiteral("en"), title);
        // With --shared-picture every book gets a pending cover and no file path at all.
        mirror.setBookCover(id, parser.isSet("shared-picture")
                                    ? TBookCover::pending()
                                    : TBookCover::thumbnail(dir.filePath(
                                          QStringLiteral("%1_en.png").arg(id, 5, 10, QLatin1Char('0')))));
        // Ids 3, 53, 103 and so on show as in progress at 42; every other book is complete.
        mirror.setBookProgress(id, id % 50 == 3 ? 42 : 100);
        auto record = std::make_shared<TBook>();
        record->name = title;
        record->author = QStringLiteral("Anna Example");
        record->publisher = QStringLiteral("Mivo Books");
        record->bookVersion = QStringLiteral("2");
        record->url = QStringLiteral("https://example.org/books/%1").arg(id);
        mirror.setBookRecord(id, record);
    }
    const qint64 rssModel = BenchSupport::statusKiB("VmRSS:");

    TBookView view;
    view.setModel(&mirror.proxyModel());
    view.sort(0, Qt::AscendingOrder);
    view.resize(1200, 800);
    PaintWatch watch;
    view.viewport()->installEventFilter(&watch);
    QElapsedTimer clock;
    clock.start();
    view.show();
    // Each pass handles events for at most 5 ms. The wait gives up after 10 s; the timed figure
    // then shows about 10 000 ms.
    while (watch.paints == 0 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double firstPaintMs = clock.nsecsElapsed() / 1e6;
    QTest::qWait(200);
    const qint64 rssShown = BenchSupport::statusKiB("VmRSS:");

    QScrollBar *bar = view.verticalScrollBar();
    const QModelIndex first = view.model()->index(0, 0);
    // Counts how many items share the first item's top edge. If items 0–4 share it and item 5
    // starts lower, there are 5 columns.
    int columns = 1;
    while (columns < view.model()->rowCount() &&
           view.visualRect(view.model()->index(columns, 0)).top() == view.visualRect(first).top())
        ++columns;
    // The pitch is the vertical distance to the first cell of the second row. When every book fits
    // in one row, it falls back to 256.
    const int rowPitch =
        columns < view.model()->rowCount()
            ? view.visualRect(view.model()->index(columns, 0)).top() - view.visualRect(first).top()
            : 256;
    std::vector<double> steps;
    std::vector<double> cpuSteps;
    int mostCells = 0;
    // Steps one row at a time and clamps the last step. With maximum 1000 and pitch 300, the
    // values are 300, 600, 900 and 1000, since 1200 − 300 < 1000, and then the loop stops.
    for (int value = rowPitch; value - rowPitch < bar->maximum(); value += rowPitch) {
        const qint64 start = clock.nsecsElapsed();
        const double cpuStart = threadCpuMs();
        bar->setValue(std::min(value, bar->maximum()));
        QCoreApplication::processEvents();
        // A second pass handles events posted while the first one ran, so that work also falls
        // inside this step's time.
        QCoreApplication::processEvents();
        steps.push_back((clock.nsecsElapsed() - start) / 1e6);
        cpuSteps.push_back(threadCpuMs() - cpuStart);
        mostCells = std::max(mostCells, view.cellCount());
    }
    // Covers are decoded in the background: how long until every cell on screen at the bottom
    // shows its own.
    const qint64 coversStart = clock.nsecsElapsed();
    // Only rows whose cell intersects the viewport are checked. A missing cell widget or an empty
    // "icon" pixmap means covers are still pending.
    auto coversShown = [&view] {
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            const QModelIndex index = view.model()->index(row, 0);
            if (!view.visualRect(index).intersects(view.viewport()->rect()))
                continue;
            BookItem *cell = view.cellWidget(index);
            if (!cell || cell->findChild<QLabel *>("icon")->pixmap().isNull())
                return false;
        }
        return true;
    };
    // The cap is 10 s, written in nanoseconds to match nsecsElapsed().
    while (!coversShown() && clock.nsecsElapsed() - coversStart < 10'000'000'000LL)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double coversMs = (clock.nsecsElapsed() - coversStart) / 1e6;
    QTest::qWait(200);
    const qint64 rssScrolled = BenchSupport::statusKiB("VmRSS:");

    std::printf("books %d, view 1200x800, %d columns, row pitch %d px, %zu scroll steps\n", books, columns,
                rowPitch, steps.size());
    std::printf("time to first paint: %.1f ms\n", firstPaintMs);
    std::printf("scroll step, wall time: median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(steps, 0.5), percentile(steps, 0.95),
                steps.empty() ? 0.0 : *std::max_element(steps.begin(), steps.end()));
    std::printf("scroll step, GUI thread CPU: median %.2f ms, p95 %.2f ms, worst %.2f ms\n",
                percentile(cpuSteps, 0.5), percentile(cpuSteps, 0.95),
                cpuSteps.empty() ? 0.0 : *std::max_element(cpuSteps.begin(), cpuSteps.end()));
    std::printf("covers on screen after the last step: all shown %.1f ms later\n", coversMs);
    std::printf("cell widgets: at most %d alive while scrolling\n", mostCells);
    // The RSS figures come in KiB and are divided by 1024 to give MB. Each figure is the growth
    // since the previous measurement.
    std::printf("memory (RSS): start %.1f MB, model +%.1f MB, view shown +%.1f MB, after scroll +%.1f MB "
                "(growth from start %.1f MB)\n",
                rssStart / 1024.0, (rssModel - rssStart) / 1024.0, (rssShown - rssModel) / 1024.0,
                (rssScrolled - rssShown) / 1024.0, (rssScrolled - rssStart) / 1024.0);

    if (parser.isSet("screenshot")) {
        // Back at the top, book 2 gets an overlong title and book 9 goes back to in progress, so
        // the picture shows title cutting and a progress bar.
        bar->setValue(0);
        mirror.setBookTitle(
            2, QStringLiteral("A title far too long to be shown on two lines of a book cell, so it is cut"));
        mirror.setBookProgress(9, 42);
        QTest::qWait(100);
        const QRect cell = view.visualRect(view.model()->index(1, 0));
        // The click goes to the widget under the cell's centre, in that widget's own coordinates,
        // or to the viewport if none is there. It should open the infocard for model row 1.
        QWidget *target = view.viewport()->childAt(cell.center());
        QTest::mouseClick(target ? target : view.viewport(), Qt::LeftButton, {},
                          (target ? target : view.viewport())->mapFrom(view.viewport(), cell.center()));
        QTest::qWait(200);
        // The run exits with code 1 if no infocard opened or the picture could not be saved.
        if (!view.infocard() || !view.grab().save(parser.value("screenshot"))) {
            std::fprintf(stderr, "no screenshot\n");
            return 1;
        }
        std::printf("screenshot: %s\n", qPrintable(parser.value("screenshot")));
    }
    return 0;
}
