/*
 * Builds the end-to-end environment that the sync tests share: a temporary catalogue folder served
 * by a local book server, a mounted pen whose settings point at that server, and a main manager
 * built on the ground with the short timings of shortConfig. setUpProcess or setUpServer runs once
 * per process, setUpPen and startManager once per test, and tearDown undoes the per-test part
 * while keeping the server and catalogue. Tests write books into the catalogue or onto the pen,
 * then read the result through the GUI-side mirror and through the file operations that
 * startManager collects.
 */
#include "syncfixture.h"

#include "testground.h"
#include "filesystem/tfilemanager.h"
#include "isolatedprocess.h"
#include "library/tbookmodel.h"
#include "library/tlibrary.h"
#include "syncsetup.h"
#include "testenv.h"
#include "view/tbookmodelmirror.h"

#include <QDir>
#include <QFile>
#include <QStandardItem>
#include <QTest>

SyncFixture::SyncFixture() = default;

SyncFixture::~SyncFixture()
{
    // The destructor also unmounts the pen and ends the manager when a test left them in place.
    tearDown();
}

bool SyncFixture::setUpProcess(const QString &workFolder)
{
    // The current folder changes first, so relative paths that later code resolves land in
    // workFolder; if it cannot be entered, nothing else is set up.
    if (!QDir::setCurrent(workFolder))
        return false;
    TestSupport::setVolumes({});
    // && short-circuits: the server is not started if the program folder cannot be set.
    return TestSupport::setProgramFolder(workFolder) && setUpServer();
}

bool SyncFixture::setUpServer()
{
    mCatalogueDir = std::make_unique<QTemporaryDir>();
    // Returns true only if the server was created for the new catalogue folder.
    mServer = TestSupport::serveCatalogue(mCatalogueDir->path(), true);
    return mServer != nullptr;
}

bool SyncFixture::setUpPen(qint64 size)
{
    if (!TestSupport::mountDetectedPen(mPen, size))
        return false;
    TestSupport::openPenSettings(mPen);
    TestSupport::pointAtBookServer(mServer->authority());
    TPenSettings &settings = TestSupport::ground().settings();
    // Set after openPenSettings, so these values are written into the settings of the pen just
    // opened.
    settings.setValue(TSettingKey::Locale, QStringLiteral("en_US"));
    settings.setValue(TSettingKey::Language, QStringLiteral("English"));
    return true;
}

SampleBook SyncFixture::sampleBook(int id, qint64 containerSize, bool script, const QString &version)
{
    SampleBook b;
    b.id = id;
    b.area = QStringLiteral("en");
    b.name = QStringLiteral("Book %1").arg(id);
    b.publisher = QStringLiteral("Publisher");
    b.author = QStringLiteral("Author");
    b.bookVersion = version;
    b.url = QStringLiteral("https://example.com/books/%1").arg(id);
    b.containerSize = containerSize;
    b.withScript = script;
    return b;
}

TMainManagerConfig SyncFixture::shortConfig()
{
    TMainManagerConfig config;
    config.drivePollMs = 200;
    config.libraryRetryMs = 300;
    config.network.probeIntervalMs = 300;
    config.network.probeTimeoutMs = 1000;
    config.network.idleLookMs = 200;
    config.network.stallTimeoutMs = 3000;
    // Every interval here is in milliseconds and short, so that tests finish within their QTRY
    // timeouts.
    config.network.reachabilityReports = false;
    return config;
}

void SyncFixture::startManager(const TMainManagerConfig &config,
                               const std::function<void(TMainManager *)> &beforeStart)
{
    mManager = std::make_unique<TMainManager>(TestSupport::ground(), config);
    // The GUI thread's copy of the books, as the window keeps it.
    mMirror = std::make_unique<TBookModelMirror>();
    mMirror->attach(mManager->library()->publisher());
    // With this as the context object, an emit from another thread is queued onto the test thread,
    // and operations grows only while that thread runs its event loop, as inside QTRY waits.
    connect(mManager->fileManager(), &TFileManager::fileOperationReady, this,
            [this](std::shared_ptr<TFileOperation> op) { operations << op; });
    if (beforeStart)
        beforeStart(mManager.get());
    // Starts only after beforeStart, so connections made there see the first operation.
    mManager->start();
}

void SyncFixture::tearDown()
{
    if (QTest::currentTestFailed()) {
        // The program's own log tells what the workers did; show its tail with the failure.
        const QList<QByteArray> lines = log().split('\n');
        // Only the last 80 lines: with 200 lines the loop starts at 120, and with 30 lines qMax
        // makes it start at 0.
        for (qsizetype i = qMax<qsizetype>(0, lines.size() - 80); i < lines.size(); ++i)
            qInfo("log: %s", lines.at(i).trimmed().constData());
    }
    // The mirror goes before the manager, as in tearDownManager, since it is attached to the
    // manager's library.
    mMirror.reset();
    mManager.reset();
    mPen.unmount();
    // Cleared so that md5Operations counts only the current test's operations.
    operations.clear();
    if (mServer) {
        mServer->clearFailures();
        // The server lives on for the next test; only its injected failures and request counts are
        // reset.
        mServer->resetCounts();
    }
}

SampleBookDigests SyncFixture::addToCatalogue(const SampleBook &book)
{
    CatalogueGenerator generator(mCatalogueDir->path());
    SampleBookDigests digests;
    generator.writeBook(book, &digests);
    return digests;
}

SampleBookDigests SyncFixture::putOnPen(const SampleBook &book)
{
    // A throwaway catalogue, removed on return. Only the files of its books folder are copied onto
    // the pen.
    QTemporaryDir other;
    CatalogueGenerator generator(other.path());
    SampleBookDigests digests;
    generator.writeBook(book, &digests);
    const QDir books(QDir(other.path()).filePath(QStringLiteral("books")));
    for (const QString &name : books.entryList(QDir::Files))
        QFile::copy(books.filePath(name), QDir(mPen.bookFolderPath()).filePath(name));
    return digests;
}

bool SyncFixture::writeUpdates(const SampleUpdate &app, const SampleUpdate &cdfs)
{
    CatalogueGenerator generator(mCatalogueDir->path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    return generator.writeVersionFiles(app, cdfs);
}

bool SyncFixture::writeCache(int id, const QString &area, const QString &container, const QString &thumb,
                             const QString &script)
{
    QFile file(penFile(id, area, TBookFileType::Cache));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write(QStringLiteral("CachedContainerMD5: %1\nCachedThumbMD5: %2\nCachedScriptMD5: %3\n")
                   .arg(container, thumb, script)
                   .toUtf8());
    return true;
}

bool SyncFixture::writeWantedList(const QByteArray &content)
{
    QFile file(QDir(mPen.bookFolderPath()).filePath(QStringLiteral("tbd.txt")));
    // True only if the file opened and every byte of content was written.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

std::shared_ptr<TBook> SyncFixture::book(int id) const
{
    // Before startManager or after teardown there is no mirror, so book gives null, progress -1
    // and iconPath an empty string.
    QStandardItem *item = mManager ? mMirror->model().bookItem(id) : nullptr;
    return item ? TBookModel::book(item) : nullptr;
}

int SyncFixture::progress(int id) const
{
    QStandardItem *item = mManager ? mMirror->model().bookItem(id) : nullptr;
    return item ? item->data(TBookModel::ProgressRole).toInt() : -1;
}

QString SyncFixture::iconPath(int id) const
{
    QStandardItem *item = mManager ? mMirror->model().bookItem(id) : nullptr;
    return item ? item->data(TBookModel::IconPathRole).toString() : QString();
}

bool SyncFixture::bookReady(int id) const
{
    const std::shared_ptr<TBook> b = book(id);
    return b && b->ready;
}

QString SyncFixture::penFile(int id, const QString &area, TBookFileType type) const
{
    return QDir(mPen.bookFolderPath()).filePath(bookFileName(id, area, type));
}

QString SyncFixture::md5Of(const QString &path)
{
    return TestSupport::md5Of(path);
}

QByteArray SyncFixture::log() const
{
    // Reads from the start of the process, so the result also holds earlier tests' lines.
    return TestSupport::processLog(TestSupport::LogView::From::Start).bytes();
}

int SyncFixture::md5Operations(int id) const
{
    int count = 0;
    for (const auto &op : operations)
        if (op->kind == TFileOperationType::BookFileMD5 && op->parameters.bookId.value_or(0) == id)
            ++count;
    return count;
}
