#pragma once

// The network manager on a thread of its own, the local book server with a small catalogue, and
// a recorder of everything the manager emits.
#include "bookserver.h"
#include "network/tnetworkmanager.h"
#include "warningcatcher.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

namespace NetworkTest
{

constexpr qint64 SerialNumber = 266; // the fixture's pen reads 00:00:00:00:01:0A
constexpr int BookA = 12345;
constexpr int BookB = 222;

QString statusName(TRequestStatus status);
QByteArray pattern(qint64 size, quint32 seed);

// Lives on the test thread; every connection to the manager is queued, so the lists are only
// touched here.
class Recorder : public QObject
{
    Q_OBJECT
public:
    explicit Recorder(TNetworkManager *manager);

    QStringList events; // in order: "started BookThumbnail 12345", "response ... Success", "stopped", ...
    QList<std::shared_ptr<TNetworkRequest>> started;
    QList<std::shared_ptr<TNetworkRequest>> responses;
    QStringList systemFiles;                        // paths of fetched system files
    QList<std::pair<QString, TVersionInfo>> updates; // ended update downloads
    QList<TVersionInfo> versions;
    QList<TVersionInfo> cdfsVersions;
    QList<TServerStatus> statuses;
    QList<qint64> statusTimes; // ms since the recorder was made
    QList<QList<qlonglong>> bookProgress, updateProgress, systemProgress;
    QElapsedTimer clock;

    int count(const QString &eventPrefix) const;
    std::shared_ptr<TNetworkRequest> response(TRequestType type, int id = -1) const;
};

// A manager moved to its own started thread; stopping follows the owner's rule (quit, wait,
// delete).
class ManagerHarness
{
public:
    explicit ManagerHarness(const TNetworkManager::Config &config);
    ~ManagerHarness();

    // Runs f on the manager's thread.
    void run(std::function<void(TNetworkManager *)> f);
    void append(const std::shared_ptr<TNetworkRequest> &request);
    // Reads a value on the manager's thread, waiting for it.
    TServerStatus status();
    int queued();

    TNetworkManager *manager;
    QThread thread;
    Recorder *recorder;
};

// The catalogue folder the book server serves: two books, a system file, version and update
// files, with their contents kept for comparison.
class Catalogue
{
public:
    Catalogue();
    QString path() const { return mDir.path(); }
    bool isValid() const { return mValid; }

    QByteArray container; // book A, 3 MiB
    QByteArray thumbA, thumbB, descriptionA, systemFile, appUpdate, cdfsUpdate;
    QByteArray appVersionFile, cdfsVersionFile;

private:
    bool write(const QString &relative, const QByteArray &data);
    QTemporaryDir mDir;
    bool mValid = true;
};

// What the manager tests share: an isolated process, the catalogue and the server on the test
// thread, and a fresh download folder per test function.
class ServerFixture
{
public:
    // Once, from initTestCase().
    void setUp();
    // From init(): default settings, a clean failure table and counters, a new download
    // folder; every warning from then on fails the test (threads, timers or sockets misused
    // show up so).
    void prepareTest();
    // From cleanup(): releases stalled connections, fails on the warnings.
    void finishTest();
    // Short waits for tests; no periodic probe unless asked for.
    TNetworkManager::Config config(int probeIntervalMs = 60000) const;
    QString tempPath(const QString &name) const;
    // The folder of kept parts that config() names, and the bytes its parts hold.
    QString keptFolder() const;
    qint64 keptBytes() const;
    static QByteArray readAll(const QString &path);
    // The pen's settings pointed at the server, with the serial number the paths carry.
    void pointAtServer();

    QTemporaryDir dir;
    std::unique_ptr<Catalogue> catalogue;
    std::unique_ptr<BookServer> server;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<TestSupport::WarningCatcher> warnings;
};

std::shared_ptr<TNetworkRequest> bookRequest(TRequestType type, int id, int priority);
QString requestPath(TRequestType type, int id);
QString systemPath(const QString &name);

} // namespace NetworkTest
