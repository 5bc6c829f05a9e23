// Start-up cost of the library: a pen holding N complete books with matching cache files,
// timed from TLibrary::startup to every book Ready in the GUI thread's model.
//
//   bench_startup [N ...]        default: 500 1000 2000 4000
#include "tbook.h"
#include "tbookmodel.h"
#include "tbookmodelmirror.h"
#include "tbookproxymodel.h"
#include "tcore.h"
#include "tlibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace
{

QString md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

bool write(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// N books with description, thumbnail, container and a cache file that matches them.
void writePen(const QString &bookFolder, int count)
{
    for (int id = 1; id <= count; ++id) {
        const QByteArray thumb = "png-" + QByteArray::number(id);
        const QByteArray container = QByteArray(4096, char(id % 251));
        const QString thumbMD5 = md5(thumb), fileMD5 = md5(container);
        const QDir dir(bookFolder);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Thumbnail)), thumb);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Container)), container);
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Description)),
              QStringLiteral(
                  "Name: Book %1\nPublisher: P\nAuthor: A\nBook Version: 1.0\nURL: https://example.com/%1\n"
                  "Book Area Code: en\nThumbMD5: %2\nFileMD5: %3\n")
                  .arg(id)
                  .arg(thumbMD5, fileMD5)
                  .toUtf8());
        write(dir.filePath(bookFileName(id, "en", TBookFileType::Cache)),
              QStringLiteral("CachedContainerMD5: %1\nCachedThumbMD5: %2\nCachedScriptMD5: \n")
                  .arg(fileMD5, thumbMD5)
                  .toUtf8());
    }
}

// Books become ready in id order of the scan; the scan position only moves forward, so the
// checks cost O(N) in all.
bool allReady(TBookModelMirror &mirror, int count, int &next)
{
    while (next <= count) {
        QStandardItem *item = mirror.model().bookItem(next);
        const auto book = item ? TBookModel::book(item) : nullptr;
        if (!book || !book->ready)
            return false;
        ++next;
    }
    return true;
}

double runOnce(int count)
{
    QTemporaryDir pen;
    QDir(pen.path()).mkdir(QStringLiteral("$mivo"));
    const QString bookFolder = QDir(pen.path()).filePath(QStringLiteral("$mivo"));
    writePen(bookFolder, count);
    const QString root = pen.path();
    TCore::setVolumeProvider([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    TCore::instance()->detectPen();
    TCore::instance()->openSettings(QDir(bookFolder).filePath(QStringLiteral("settings.ini")));

    auto *library = new TLibrary;
    QThread thread;
    library->moveToThread(&thread);
    TBookModelMirror mirror;
    mirror.attach(library->publisher());
    mirror.proxyModel().sort(0);
    QObject::connect(&thread, &QThread::finished, library, &QObject::deleteLater);
    thread.start();

    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(library, &TLibrary::startup, Qt::QueuedConnection);
    // Check readiness only after the event queue has drained a little, so the check itself
    // does not dominate.
    int next = 1;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (allReady(mirror, count, next) && mirror.proxyModel().rowCount() == count)
            break;
        if (timer.elapsed() > 120000) {
            std::fprintf(stderr, "timed out\n");
            break;
        }
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    thread.quit();
    thread.wait();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QDir::setCurrent(data.path()); // settings.ini of the first, pen-less start lands here
    QGuiApplication app(argc, argv);
    registerBookMetaTypes();
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {500, 1000, 2000, 4000};

    std::printf("%8s %12s %14s\n", "books", "ms (best)", "us per book");
    for (int n : sizes) {
        double best = 1e300;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, runOnce(n));
        std::printf("%8d %12.1f %14.1f\n", n, best, best * 1000.0 / n);
        std::fflush(stdout);
    }
    return 0;
}
