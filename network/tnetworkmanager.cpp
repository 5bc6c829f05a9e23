// TNetworkManager's set-up and shutdown, the server's address, the forwards to its server probe
// and the run state (suspend, reset, restart).
#include "network/tnetworkmanager.h"

#include "ground/thardwarefacts.h"
#include "ground/tpensettings.h"
#include "ground/trunfolders.h"
#include "ground/tlogger.h"
#include "network/tdownloadqueue.h"
#include "network/tmeteredgate.h"
#include "network/tmeteredsource.h"
#include "network/tpartialstore.h"
#include "network/tresumabledownload.h"
#include "network/tserverprobe.h"
#include "network/ttransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <atomic>

bool TNetworkManager::isUpdate(TRequestType type)
{
    return type == TRequestType::AppUpdate || type == TRequestType::CDFSUpdate;
}

// A folder no download of this run has used; an existing one is never reused.
QString TNetworkManager::newDownloadFolder(const QString &folder)
{
    static std::atomic<quint64> serial{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = QDir(folder).filePath(QString::number(++serial));
        if (QDir().mkdir(candidate))
            return candidate;
        if (!QFileInfo::exists(candidate))
            break; // the folder itself cannot be written
    }
    return QString();
}

qint64 TNetworkManager::sizeLimit(TRequestType type)
{
    return TTransfer::sizeLimit(type);
}

TNetworkManager::TNetworkManager(TPenSettings &settings, TRunFolders &folders, THardwareFacts &hardware)
    : TNetworkManager(settings, folders, hardware, Config())
{
}

TNetworkManager::TNetworkManager(TPenSettings &settings, TRunFolders &folders, THardwareFacts &hardware,
                                 const Config &config)
    : QObject(nullptr), mLogger(TLogger::instance()), mSettings(settings), mFolders(folders), mHardware(hardware),
      mConfig(config)
{
    mConfig.maxTransfers = qBound(1, mConfig.maxTransfers, MaxTransfers);
    mConfig.maxLarge = qBound(1, mConfig.maxLarge, mConfig.maxTransfers);
    mDownloads = std::make_unique<TDownloadQueue>(mConfig.maxTransfers, mConfig.maxLarge);
    registerNetworkMetaTypes();
    qRegisterMetaType<QNetworkInformation::Reachability>();
    connect(this, &TNetworkManager::wake, this, &TNetworkManager::checkQueue);
    connect(this, &TNetworkManager::finished, this, &TNetworkManager::checkQueue);

    mProbe = new TServerProbe(
        mConfig.probeIntervalMs, mConfig.probeTimeoutMs,
        [this](const QString &path) { return serverUrl(path); }, this);
    connect(mProbe, &TServerProbe::probeEnded, this, &TNetworkManager::serverStatusSignal);
    // Requests that waited for the server start now rather than at the next idle look.
    connect(mProbe, &TServerProbe::statusChanged, this, [this](TServerStatus status) {
        if (status == TServerStatus::Online)
            emit wake();
        else if (status == TServerStatus::Busy && mDownloads->narrow())
            // A busy server gets one request at a time until successes ask for more again.
            mLogger->network(QStringLiteral("One download at a time while the server is busy"));
    });

    TMeteredSource *metered = mConfig.meteredSource;
    if (!metered && mConfig.reachabilityReports) {
        mOwnMeteredSource.reset(TMeteredSource::system());
        metered = mOwnMeteredSource.get();
    }
    mGate = new TMeteredGate(
        metered && metered->isMetered(), mConfig.meteredBudgetBytes,
        [this] { return mDownloads->waitingLarge(); },
        [this](const TNetworkRequest &request) {
            return isUpdate(request.type) ? QUrl(request.url, QUrl::TolerantMode) : serverUrl(request.url);
        },
        this);
    connect(mGate, &TMeteredGate::question, this, &TNetworkManager::meteredQuestion);
    connect(mGate, &TMeteredGate::changed, this, &TNetworkManager::wake);
    if (metered)
        connect(metered, &TMeteredSource::connectionChanged, mGate, &TMeteredGate::connectionChanged);

    // The backend object lives on the constructing (main) thread; its reports reach this
    // object queued once it has moved to its own thread.
    if (mConfig.reachabilityReports &&
        (QNetworkInformation::loadDefaultBackend() ||
         QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))) {
        QNetworkInformation *info = QNetworkInformation::instance();
        if (info && info->supports(QNetworkInformation::Feature::Reachability))
            connect(info, &QNetworkInformation::reachabilityChanged, this,
                    &TNetworkManager::updateReachability);
    }
}

TNetworkManager::~TNetworkManager()
{
    shutdown();
}

void TNetworkManager::answerMetered(bool download)
{
    mGate->answer(download);
}

void TNetworkManager::init()
{
    if (mNetworkAccess || mShutDown)
        return;
    mNetworkAccess = new QNetworkAccessManager(this);
    mGate->setAccess(mNetworkAccess);
    mParts = std::make_unique<TPartialStore>(
        mConfig.partialFolderPath.isEmpty() ? TPartialStore::defaultFolder() : mConfig.partialFolderPath,
        mConfig.partialMaxBytes);
    QStringList notes;
    mParts->prune(QString(), 0, &notes);
    for (const QString &note : std::as_const(notes))
        mLogger->network(note);
    // One hashing thread per core; idle ones go after a while.
    mHashPool = std::make_unique<QThreadPool>();
    mHashPool->setMaxThreadCount(qMax(2, QThread::idealThreadCount()));

    mIdleTimer = new QTimer(this);
    mIdleTimer->setSingleShot(true);
    connect(mIdleTimer, &QTimer::timeout, this, &TNetworkManager::wake);

    mProbe->start(mNetworkAccess);

    // Timers and sockets must be released on the thread that owns them.
    QThread *own = thread();
    if (own && own != QCoreApplication::instance()->thread())
        connect(own, &QThread::finished, this, &TNetworkManager::shutdown, Qt::DirectConnection);
}

void TNetworkManager::shutdown()
{
    if (mShutDown)
        return;
    mShutDown = true;
    if (mIdleTimer)
        mIdleTimer->stop();
    mProbe->stop();
    // The program ends mid-download: what arrived is kept for the next run; nothing is handed on.
    const QList<TTransfer *> transfers = mDownloads->takeTransfers();
    for (TTransfer *transfer : transfers) {
        transfer->shutdown();
        delete transfer;
    }
    if (mHashPool)
        mHashPool->waitForDone();
    delete mNetworkAccess;
    mNetworkAccess = nullptr;
}

int TNetworkManager::queuedCount() const
{
    return mDownloads->queuedCount();
}

int TNetworkManager::transferCount() const
{
    return int(mDownloads->transfers().size());
}

int TNetworkManager::transferSlots() const
{
    return mDownloads->slotCount();
}

TServerStatus TNetworkManager::serverStatus() const
{
    return mProbe->status();
}

void TNetworkManager::checkServerConnection()
{
    mProbe->checkServerConnection();
}

void TNetworkManager::updateReachability(QNetworkInformation::Reachability reachability)
{
    if (mShutDown)
        return;
    init();
    mProbe->updateReachability(reachability);
}

QString TNetworkManager::tempFolder() const
{
    return mConfig.tempFolderPath.isEmpty() ? mFolders.tempFolderPath() : mConfig.tempFolderPath;
}

// ---- run state --------------------------------------------------------------------------

void TNetworkManager::completeEnded()
{
    const QList<TTransfer *> transfers = mDownloads->transfers();
    for (TTransfer *transfer : transfers)
        transfer->completeNow();
}

void TNetworkManager::abortAll()
{
    // Whole answers first, in the order they ended, then the cancelled ones.
    completeEnded();
    const QList<TTransfer *> transfers = mDownloads->transfers();
    for (TTransfer *transfer : transfers)
        transfer->cancel();
}

void TNetworkManager::suspend()
{
    init();
    mPaused = true;
    abortAll();
    emit stopped();
}

void TNetworkManager::reset()
{
    init();
    mLogger->network(QStringLiteral("Reset!"));
    mPaused = true;
    abortAll();
    emit stopped();
    emit resetComplete();
}

void TNetworkManager::restart()
{
    init();
    mPaused = false;
    emit resumed();
    emit wake();
}

// ---- the server's address ----------------------------------------------------------------

QString TNetworkManager::urlScheme()
{
    const QString scheme = mSettings.value(TSettingKey::URLScheme).trimmed().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return scheme;
    // The setting lives in a file on the pen: anything else falls back to the built-in scheme.
    // An empty value is the settings store's first read of a missing key, not a choice.
    const QString builtIn = TPenSettings::defaultValue(TSettingKey::URLScheme);
    if (!scheme.isEmpty() && mRejectedScheme != scheme) {
        mRejectedScheme = scheme;
        mLogger->network(
            QStringLiteral("Unsupported URL scheme \"%1\" in settings, using %2").arg(scheme, builtIn));
    }
    return builtIn;
}

QUrl TNetworkManager::serverUrl(const QString &path)
{
    QUrl url(path, QUrl::TolerantMode);
    url.setScheme(urlScheme());
    url.setAuthority(mSettings.value(TSettingKey::Server));
    return url;
}
