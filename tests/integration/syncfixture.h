#pragma once

#include "app/tmainmanager.h"
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "penvolume.h"
#include "view/tbookmodelmirror.h"

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Shared set-up of the end-to-end tests: a local book server with a generated catalogue, a
// real pen volume, and the main manager with its three workers on their threads, running with
// short intervals.
class SyncFixture : public QObject
{
    Q_OBJECT
public:
    SyncFixture();
    ~SyncFixture() override;

    // Once per process: catalogue folder, system and version files, the server.
    bool setUpServer();
    // Once per process, instead of setUpServer alone: works in workFolder (a start without a
    // pen leaves its files there), finds pens among the real mounted volumes, has no MivoHWA
    // (serial number 0), then sets up the server.
    bool setUpProcess(const QString &workFolder);
    // Per test: a fresh pen of the given size, found by the ground, its settings opened there
    // and pointed at the server, in English.
    bool setUpPen(qint64 size = 64 * 1024 * 1024);
    // beforeStart runs once the workers exist and before their threads start, for connections
    // that must not miss the first operation.
    void startManager(const TMainManagerConfig &config = shortConfig(),
                      const std::function<void(TMainManager *)> &beforeStart = {});
    void tearDown();
    // Ends the main manager (and its threads) as quitting the program does.
    void tearDownManager()
    {
        mMirror.reset();
        mManager.reset();
    }
    // File or resource path of the book's picture as the GUI thread sees it.
    QString iconPath(int id) const;
    static TMainManagerConfig shortConfig();
    // A book of the catalogue in area "en", with a web address.
    static SampleBook sampleBook(int id, qint64 containerSize = 64 * 1024, bool script = true,
                                 const QString &version = QStringLiteral("1.0"));

    // Writes a book into the server's catalogue.
    SampleBookDigests addToCatalogue(const SampleBook &book);
    // Writes a book into a catalogue folder of its own and copies its files onto the pen.
    SampleBookDigests putOnPen(const SampleBook &book);
    bool writeUpdates(const SampleUpdate &app, const SampleUpdate &cdfs);
    QString catalogueDir() const { return mCatalogueDir->path(); }
    bool writeCache(int id, const QString &area, const QString &container, const QString &thumb,
                    const QString &script);
    bool writeWantedList(const QByteArray &content);

    // The book as the GUI thread sees it (a snapshot), or null.
    std::shared_ptr<TBook> book(int id) const;
    int progress(int id) const;
    bool bookReady(int id) const;
    QString penFile(int id, const QString &area, TBookFileType type) const;
    static QString md5Of(const QString &path);
    // This process's whole log.
    QByteArray log() const;
    int md5Operations(int id) const;

    BookServer *server() { return mServer.get(); }
    TMainManager *manager() { return mManager.get(); }
    TBookModelMirror *mirror() { return mMirror.get(); }
    TestSupport::PenVolume &pen() { return mPen; }
    QList<std::shared_ptr<TFileOperation>> operations;

private:
    std::unique_ptr<QTemporaryDir> mCatalogueDir;
    std::unique_ptr<BookServer> mServer;
    TestSupport::PenVolume mPen;
    std::unique_ptr<TMainManager> mManager;
    std::unique_ptr<TBookModelMirror> mMirror;
};
