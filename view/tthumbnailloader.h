#pragma once

#include <QAtomicInt>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QThreadPool>

// Decodes book cover files on the thread pool so that scrolling the grid never waits for a
// PNG decoder. Decoded covers, scaled to the size asked for, go into QPixmapCache (bounded);
// loaded(path) tells the view to refresh the cells showing that file. One instance per process,
// on the GUI thread.
class TThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    static TThumbnailLoader *instance();

    enum class Result { Ready, Pending, Failed };
    // The cover of path fitted into size (never scaled up). version tells apart two pictures
    // written to the same path one after the other. Ready fills pixmap; Pending means loaded()
    // follows; Failed means the file cannot be read. size is in logical pixels: the cover is
    // decoded for the screen's device pixel ratio dpr, so it is sharp on a high-density screen.
    Result pixmap(const QString &path, qint64 version, const QSize &size, QPixmap *pixmap, qreal dpr = 1.0);

signals:
    void loaded(const QString &path);

private:
    TThumbnailLoader();
    void finished(const QString &key, const QString &path, const QImage &image);
    void skipped(const QString &key, const QString &path);

    // Requests this far behind the newest are dropped unread: more covers than a screen holds.
    static constexpr int StaleAfter = 96;

    QSet<QString> mPending;
    QSet<QString> mFailed;
    // Leaves one core to the GUI thread, which must keep scrolling while covers decode.
    QThreadPool mPool;
    int mRequests = 0;
    QAtomicInt mLatestRequest;
};
