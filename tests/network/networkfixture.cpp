/*
 * Harness for tests of the network manager. A catalogue of fixed files in a temporary folder is
 * served by a book server, and the manager runs on a thread of its own. A Recorder logs every
 * signal the manager emits. ServerFixture.setUp builds the catalogue and server and points the
 * settings at them once. prepareTest and finishTest clear the server's failures, give each test a
 * fresh downloads folder and fail the test on Qt warnings. ManagerHarness posts calls to the
 * manager's thread, queued, or blocking where an answer is needed. The Recorder's lists fill only
 * when the test thread's event loop runs, as inside QTest::qWaitFor.
 */
#include "networkfixture.h"

#include <algorithm>

#include "testground.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "syncsetup.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QRandomGenerator>
#include <QtTest>

namespace NetworkTest
{

QString statusName(TRequestStatus status)
{
    static const char *names[] = {"Success",      "Cancelled",        "NotFound", "DeviceError",
                                  "NotPermitted", "ConnectionFailed", "Pending"};
    const int v = static_cast<int>(status);
    // The array holds seven names. A value outside 0 to 6 comes back as its number, so 7 gives
    // "7".
    return v >= 0 && v <= 6 ? QString::fromLatin1(names[v]) : QString::number(v);
}

QByteArray pattern(qint64 size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(generator.bounded(256));
    return data;
}

static QString describe(const std::shared_ptr<TNetworkRequest> &request)
{
    // The text is the type name, followed by the book id for book requests.
    QString text = requestTypeName(request->type);
    if (request->isBookRequest())
        text += QLatin1Char(' ') + QString::number(request->parameters.bookId);
    return text;
}

Recorder::Recorder(TNetworkManager *manager)
{
    // Started once, so statusTimes are milliseconds since the recorder was built.
    clock.start();
    // Every connection is queued, so each lambda runs on the recorder's thread rather than the
    // manager's. The lists are therefore only touched on the thread that reads them.
    const auto queued = Qt::QueuedConnection;
    connect(
        manager, &TNetworkManager::startedDownload, this,
        [this](std::shared_ptr<TNetworkRequest> r) {
            started.append(r);
            events.append(QStringLiteral("started ") + describe(r));
        },
        queued);
    connect(
        manager, &TNetworkManager::bookResponseReady, this,
        [this](std::shared_ptr<TNetworkRequest> r) {
            responses.append(r);
            events.append(QStringLiteral("response ") + describe(r) + QLatin1Char(' ') +
                          statusName(r->status));
        },
        queued);
    connect(
        manager, &TNetworkManager::systemFileFetched, this,
        [this](QString path) {
            systemFiles.append(path);
            events.append(QStringLiteral("systemFileFetched"));
        },
        queued);
    connect(
        manager, &TNetworkManager::updateFetched, this,
        [this](QString path, TVersionInfo info) {
            updates.append({path, info});
            events.append(QStringLiteral("updateFetched"));
        },
        queued);
    connect(
        manager, &TNetworkManager::versionInfo, this,
        [this](TVersionInfo info) {
            versions.append(info);
            events.append(QStringLiteral("versionInfo"));
        },
        queued);
    connect(
        manager, &TNetworkManager::cdfsInfo, this,
        [this](TVersionInfo info) {
            cdfsVersions.append(info);
            events.append(QStringLiteral("cdfsInfo"));
        },
        queued);
    connect(
        manager, &TNetworkManager::serverStatusSignal, this,
        [this](TServerStatus status) {
            // statuses and statusTimes are appended together, so entry i of each belongs to the
            // same signal.
            statuses.append(status);
            statusTimes.append(clock.elapsed());
            events.append(QStringLiteral("status ") + serverStatusName(status));
        },
        queued);
    connect(
        manager, &TNetworkManager::stopped, this, [this] { events.append(QStringLiteral("stopped")); },
        queued);
    connect(
        manager, &TNetworkManager::resumed, this, [this] { events.append(QStringLiteral("resumed")); },
        queued);
    connect(
        manager, &TNetworkManager::resetComplete, this,
        [this] { events.append(QStringLiteral("resetComplete")); }, queued);
    connect(
        manager, &TNetworkManager::isBusy, this,
        [this](bool busy) { events.append(busy ? QStringLiteral("busy") : QStringLiteral("idle")); }, queued);
    // The progress signals only fill their own lists and add nothing to events, so count() and the
    // event order are not swamped by them.
    connect(
        manager, &TNetworkManager::bookDataReceived, this,
        [this](int id, qlonglong received, qlonglong total) {
            bookProgress.append({id, received, total});
        },
        queued);
    connect(
        manager, &TNetworkManager::updateDataReceived, this,
        [this](qlonglong received, qlonglong total) {
            updateProgress.append({received, total});
        },
        queued);
    connect(
        manager, &TNetworkManager::systemFileDataReceived, this,
        [this](qlonglong received, qlonglong total) {
            systemProgress.append({received, total});
        },
        queued);
}

// Matches by prefix: "status " counts every status change, "response" every book response.
int Recorder::count(const QString &eventPrefix) const
{
    int n = 0;
    for (const QString &event : events)
        n += event.startsWith(eventPrefix) ? 1 : 0;
    return n;
}

// Returns the first match in arrival order. A negative id matches any book, and null means no
// match.
std::shared_ptr<TNetworkRequest> Recorder::response(TRequestType type, int id) const
{
    for (const auto &r : responses) {
        if (r->type == type && (id < 0 || r->parameters.bookId == id))
            return r;
    }
    return nullptr;
}

ManagerHarness::ManagerHarness(const TNetworkManager::Config &config) : manager(new TNetworkManager(TestSupport::ground().settings(), TestSupport::ground().folders(), TestSupport::ground().hardware(), config))
{
    // The recorder is made before the manager moves, so it stays on the constructing thread and
    // receives the queued signals there.
    recorder = new Recorder(manager);
    manager->moveToThread(&thread);
    // Connected before start(), so init runs first, on the manager's own thread.
    QObject::connect(&thread, &QThread::started, manager, &TNetworkManager::init);
    thread.start();
}

ManagerHarness::~ManagerHarness()
{
    // The thread is stopped and joined before the manager is deleted, so no slot of the manager is
    // still running when it goes.
    thread.quit();
    thread.wait();
    delete manager;
    delete recorder;
}

// Returns at once; f runs later on the manager's thread, in the order the calls were posted.
void ManagerHarness::run(std::function<void(TNetworkManager *)> f)
{
    TNetworkManager *m = manager;
    QMetaObject::invokeMethod(
        manager, [m, f] { f(m); }, Qt::QueuedConnection);
}

void ManagerHarness::append(const std::shared_ptr<TNetworkRequest> &request)
{
    run([request](TNetworkManager *m) { m->appendRequest(request); });
}

TServerStatus ManagerHarness::status()
{
    TServerStatus result = TServerStatus::Online;
    TNetworkManager *m = manager;
    QMetaObject::invokeMethod(
        manager, [m, &result] { result = m->serverStatus(); }, Qt::BlockingQueuedConnection);
    return result;
}

int ManagerHarness::queued()
{
    int result = 0;
    TNetworkManager *m = manager;
    QMetaObject::invokeMethod(
        manager, [m, &result] { result = m->queuedCount(); }, Qt::BlockingQueuedConnection);
    return result;
}

Catalogue::Catalogue()
{
    // Fixed seeds give a 3 MiB container and 100 KiB and 50 KiB thumbnails. Book B has only a
    // thumbnail.
    container = pattern(3 * 1024 * 1024, 1);
    thumbA = pattern(100 * 1024, 2);
    thumbB = pattern(50 * 1024, 3);
    descriptionA = "Book Name=Sample\r\nBook Version=1.0\r\n";
    systemFile = pattern(20 * 1024, 4);
    appUpdate = pattern(300 * 1024, 5);
    cdfsUpdate = pattern(400 * 1024, 6);
    appVersionFile = "Version 3.1.0\r\nReleaseDate 2024-05-01\r\nFeatures Faster\\nSmaller\r\nSize 300 KB\r\n"
                     "DownloadLink http://127.0.0.1/updates/mivo_setup.exe\r\n"
                     "MD5Checksum 0123456789abcdef0123456789abcdef\r\n";
    cdfsVersionFile = "Version 3.6\nMD5Checksum fedcba9876543210fedcba9876543210\nDownloadLink x\n";
    // The && chain stops at the first write that fails, leaving the later files unwritten and
    // isValid() false.
    mValid = mDir.isValid() &&
             write(CatalogueLayout::booksFolder() + "/" + CatalogueLayout::bookFileName(BookA, "en", "ouf"),
                   container) &&
             write(CatalogueLayout::booksFolder() + "/" + CatalogueLayout::bookFileName(BookA, "en", "png"),
                   thumbA) &&
             write(CatalogueLayout::booksFolder() + "/" + CatalogueLayout::bookFileName(BookA, "en", "txt"),
                   descriptionA) &&
             write(CatalogueLayout::booksFolder() + "/" + CatalogueLayout::bookFileName(BookB, "en", "png"),
                   thumbB) &&
             write(CatalogueLayout::systemFolder() + "/ding.wav", systemFile) &&
             write(CatalogueLayout::systemFolder() + "/" + CatalogueLayout::appVersionFileName(),
                   appVersionFile) &&
             write(CatalogueLayout::systemFolder() + "/" + CatalogueLayout::cdfsVersionFileName(),
                   cdfsVersionFile) &&
             write(CatalogueLayout::updatesFolder() + "/mivo_setup.exe", appUpdate) &&
             write(CatalogueLayout::updatesFolder() + "/pen 01.iso", cdfsUpdate);
}

// Creates the parent folders first. Returns false if the open fails or fewer bytes are written
// than given.
bool Catalogue::write(const QString &relative, const QByteArray &data)
{
    const QString path = mDir.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

void ServerFixture::setUp()
{
    // Each QVERIFY returns early on failure, leaving catalogue or server unset.
    QVERIFY(dir.isValid());
    QVERIFY(TestSupport::isolateProcess(dir.path()));
    catalogue = std::make_unique<Catalogue>();
    QVERIFY(catalogue->isValid());
    server = std::make_unique<BookServer>(catalogue->path());
    QVERIFY2(server->listen(), qPrintable(server->errorString()));
    // Before the first request is made, even in a test's data: the serial number is read once.
    pointAtServer();
}

void ServerFixture::pointAtServer()
{
    // The serial number that SerialNumber stands for in the server's paths.
    TestSupport::pointAtBookServer(server->authority(), QStringLiteral("00:00:00:00:01:0A"));
}

void ServerFixture::prepareTest()
{
    pointAtServer(); // a test may have pointed the settings elsewhere
    server->clearFailures();
    server->setBusyAnswer("NOTBUSY");
    server->resetCounts();
    // Each test gets a new downloads folder under dir, and replacing the old QTemporaryDir removes
    // the last test's folder. config(), keptFolder() and tempPath() all read temp, so they need
    // this to have run.
    temp = std::make_unique<QTemporaryDir>(dir.filePath("downloads-XXXXXX"));
    QVERIFY(temp->isValid());
    warnings.reset(); // one catcher at a time
    warnings = std::make_unique<TestSupport::WarningCatcher>();
}

void ServerFixture::finishTest()
{
    // Failures are cleared here as well as in prepareTest.
    server->clearFailures();
    const QStringList messages = warnings ? warnings->messages() : QStringList();
    warnings.reset();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

TNetworkManager::Config ServerFixture::config(int probeIntervalMs) const
{
    // Short timeouts of 1000 ms and a 100 ms idle look keep the tests quick. Downloads and kept
    // parts go into this test's temporary folder.
    TNetworkManager::Config c;
    c.probeIntervalMs = probeIntervalMs;
    c.probeTimeoutMs = 1000;
    c.idleLookMs = 100;
    c.stallTimeoutMs = 1000;
    c.reachabilityReports = false;
    c.tempFolderPath = temp->path();
    c.partialFolderPath = keptFolder();
    return c;
}

QString ServerFixture::keptFolder() const
{
    return QDir(temp->path()).filePath(QStringLiteral("kept"));
}

// Adds up only the *.part files directly in the kept folder. The result is 0 when the folder is
// missing or empty.
qint64 ServerFixture::keptBytes() const
{
    qint64 bytes = 0;
    for (const QFileInfo &part : QDir(keptFolder()).entryInfoList({QStringLiteral("*.part")}, QDir::Files))
        bytes += part.size();
    return bytes;
}

QString ServerFixture::tempPath(const QString &name) const
{
    // Every download has a numbered folder of its own; the newest one holding the name wins.
    const QDir dir(temp->path());
    QList<qulonglong> numbers;
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qulonglong n = sub.toULongLong(&ok);
        if (ok)
            numbers << n;
    }
    // Sorted as numbers, newest first. With folders 3, 12 and abc, the name abc is skipped and 12
    // is checked before 3, which a string sort would reverse.
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    for (qulonglong n : std::as_const(numbers)) {
        const QString path = dir.filePath(QString::number(n) + QLatin1Char('/') + name);
        if (QFileInfo::exists(path))
            return path;
    }
    // If no numbered folder holds the name, a path directly under temp is returned, whether it
    // exists or not.
    return dir.filePath(name);
}

QByteArray ServerFixture::readAll(const QString &path)
{
    QFile file(path);
    // The marker makes a failed read show up in a comparison rather than look like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::shared_ptr<TNetworkRequest> bookRequest(TRequestType type, int id, int priority)
{
    // Uses the serial number read from the hardware, which setUp points at the server before any
    // request is made.
    return std::make_shared<TNetworkRequest>(type, TRequestParameters::book(id, "en"), priority,
                                             TestSupport::ground().hardware().serialNumberValue());
}

QString requestPath(TRequestType type, int id)
{
    switch (type) {
    case TRequestType::BookContainer:
        return CatalogueLayout::containerRequestPath(id, "en", SerialNumber);
    case TRequestType::BookThumbnail:
        return CatalogueLayout::thumbnailRequestPath(id, "en", SerialNumber);
    case TRequestType::BookScript:
        return CatalogueLayout::scriptRequestPath(id, SerialNumber);
    // Description and every other type fall through to the description path.
    default:
        return CatalogueLayout::descriptionRequestPath(id, "en", SerialNumber);
    }
}

QString systemPath(const QString &name)
{
    return CatalogueLayout::systemFileRequestPath(name, SerialNumber);
}

} // namespace NetworkTest
