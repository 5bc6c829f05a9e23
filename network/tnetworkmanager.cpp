// TNetworkManager's set-up and shutdown, its settings and the forwards to its server probe.
#include "network/tnetworkmanager.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "network/tpartialstore.h"
#include "network/tresumabledownload.h"
#include "network/tserverprobe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QThread>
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
    constexpr qint64 MiB = 1048576;
    switch (type) {
    case TRequestType::BookVersion:
    case TRequestType::BookDescription:
    case TRequestType::BookConfirm:
    case TRequestType::AppVersionInfo:
    case TRequestType::CDFSVersionInfo:
        return MiB;
    case TRequestType::BookThumbnail:
        return 32 * MiB;
    case TRequestType::SystemFile:
        return 64 * MiB;
    case TRequestType::BookScript:
        return 1024 * MiB;
    default: // containers and updates
        return 16 * 1024 * MiB;
    }
}

TNetworkManager::TNetworkManager() : TNetworkManager(Config()) {}

TNetworkManager::TNetworkManager(const Config &config)
    : QObject(nullptr), mLogger(TLogger::instance()), mConfig(config)
{
    registerNetworkMetaTypes();
    qRegisterMetaType<std::shared_ptr<TFileOperation>>("std::shared_ptr<TFileOperation>");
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
    });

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

void TNetworkManager::init()
{
    if (mNetworkAccess || mShutDown)
        return;
    mReadBuffer.resize(ReadBufferSize);
    mNetworkAccess = new QNetworkAccessManager(this);
    mResume = std::make_unique<TResumableDownload>(
        mConfig.partialFolderPath.isEmpty() ? TPartialStore::defaultFolder() : mConfig.partialFolderPath,
        mConfig.partialMaxBytes, mConfig.checkpointBytes, mConfig.checkpointMs);

    mIdleTimer = new QTimer(this);
    mIdleTimer->setSingleShot(true);
    connect(mIdleTimer, &QTimer::timeout, this, &TNetworkManager::wake);

    mStallTimer = new QTimer(this);
    mStallTimer->setSingleShot(true);
    connect(mStallTimer, &QTimer::timeout, this, &TNetworkManager::onStalled);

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
    for (QTimer *timer : {mIdleTimer, mStallTimer}) {
        if (timer)
            timer->stop();
    }
    mProbe->stop();
    if (mReply) {
        disconnect(mReply, nullptr, this, nullptr);
        mReply->abort();
        delete mReply;
    }
    mReply = nullptr;
    if (mResume && mResume->isActive()) {
        // The program ends mid-download: what arrived is kept for the next run.
        TRequestStatus status = TRequestStatus::Cancelled;
        finishPart(status, mCurrent);
    }
    if (mCurrent && mCurrent->file)
        mCurrent->file->close();
    mCurrent.reset();
    delete mNetworkAccess;
    mNetworkAccess = nullptr;
}

int TNetworkManager::queuedCount() const
{
    return int(mQueue.size());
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
    return mConfig.tempFolderPath.isEmpty() ? TCore::instance()->tempFolderPath() : mConfig.tempFolderPath;
}

QString TNetworkManager::currentTypeName() const
{
    return mCurrent ? requestTypeName(mCurrent->type) : QString();
}

// ---- the server's address ----------------------------------------------------------------

QString TNetworkManager::urlScheme()
{
    const QString scheme = TCore::instance()->getSetting(TSettingKey::URLScheme).trimmed().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return scheme;
    // The setting lives in a file on the pen: anything else falls back to the built-in scheme.
    // An empty value is the settings store's first read of a missing key, not a choice.
    const QString builtIn = TCore::settingDefault(TSettingKey::URLScheme);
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
    url.setAuthority(TCore::instance()->getSetting(TSettingKey::Server));
    return url;
}
