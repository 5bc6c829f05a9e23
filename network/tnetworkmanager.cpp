#include "network/tnetworkmanager.h"

#include "filesystem/tpartialfile.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>

namespace
{

bool isUpdate(TRequestType type)
{
    return type == TRequestType::AppUpdate || type == TRequestType::CDFSUpdate;
}

QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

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
    mParts = std::make_unique<TPartialStore>(
        mConfig.partialFolderPath.isEmpty() ? TPartialStore::defaultFolder() : mConfig.partialFolderPath);
    QStringList notes;
    mParts->prune(QString(), &notes);
    logNotes(notes);

    mIdleTimer = new QTimer(this);
    mIdleTimer->setSingleShot(true);
    connect(mIdleTimer, &QTimer::timeout, this, &TNetworkManager::wake);

    mStallTimer = new QTimer(this);
    mStallTimer->setSingleShot(true);
    connect(mStallTimer, &QTimer::timeout, this, &TNetworkManager::onStalled);

    mProbeTimeout = new QTimer(this);
    mProbeTimeout->setSingleShot(true);
    mProbeTimeout->setTimerType(Qt::PreciseTimer); // a coarse timer may end the probe up to 5% early or late
    connect(mProbeTimeout, &QTimer::timeout, this, &TNetworkManager::onConnectionTimeout);

    mProbeInterval = new QTimer(this);
    connect(mProbeInterval, &QTimer::timeout, this, &TNetworkManager::checkServerConnection);
    mProbeInterval->start(mConfig.probeIntervalMs);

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
    for (QTimer *timer : {mIdleTimer, mStallTimer, mProbeTimeout, mProbeInterval}) {
        if (timer)
            timer->stop();
    }
    for (QNetworkReply *reply : {mReply, mProbeReply}) {
        if (reply) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
            delete reply;
        }
    }
    mReply = nullptr;
    mProbeReply = nullptr;
    if (mPartActive) {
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
    return mQueue[0].size() + mQueue[1].size() + mQueue[2].size();
}

QString TNetworkManager::tempFolder() const
{
    return mConfig.tempFolderPath.isEmpty() ? TCore::instance()->tempFolderPath() : mConfig.tempFolderPath;
}

QString TNetworkManager::currentTypeName() const
{
    return mCurrent ? requestTypeName(mCurrent->type) : QString();
}

// ---- one download -----------------------------------------------------------------------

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

void TNetworkManager::startDownload(const std::shared_ptr<TNetworkRequest> &request)
{
    mCurrent = request;
    mWriteFailed = false;
    mStalled = false;
    mOverLimit = false;
    mRefused = false;
    mBodyAccepted = false;
    mPartActive = false;
    mDropPart = false;
    mRangeAsked = false;
    mResumeFrom = 0;
    mCheckpointed = 0;
    mBytesWritten = 0;
    mDigest.reset();
    mOpenError.clear();

    mUrl = isUpdate(request->type) ? QUrl(request->url, QUrl::TolerantMode) : serverUrl(request->url);

    // Every download gets a folder of its own, so a second request for the same name never
    // empties a file that the file manager is still hashing or copying.
    const QString folder = tempFolder();
    QString own;
    if (folder.isEmpty())
        mOpenError = QStringLiteral("No temporary folder");
    else if (!isPlainFileName(request->fileName))
        mOpenError = QStringLiteral("Invalid local file name \"%1\"").arg(request->fileName);
    else if ((own = newDownloadFolder(folder)).isEmpty())
        mOpenError = QStringLiteral("Could not create a download folder in ") + folder;
    request->file.reset();
    request->file = std::make_unique<QFile>(
        own.isEmpty() ? (folder.isEmpty() ? request->fileName : QDir(folder).filePath(request->fileName))
                      : QDir(own).filePath(request->fileName));
    mSink = request->file.get();
    // A resumable file is written to its kept part and moved into its folder once whole.
    if (mOpenError.isEmpty() && !openPart(request) &&
        !request->file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
        mOpenError = request->file->errorString();

    mLogger->network(QStringLiteral("Downloading ") + requestTypeName(request->type) +
                     QStringLiteral(" from ") + mUrl.toString());
    if (!mOpenError.isEmpty()) {
        // Nothing could be stored: end as a device error instead of a download to nowhere.
        QMetaObject::invokeMethod(this, &TNetworkManager::finishUnstarted, Qt::QueuedConnection);
        return;
    }
    sendGet();
    emit startedDownload(mCurrent);
    if (mResumeFrom > 0 && mPart.total > 0)
        dataReceived(0, mPart.total - mResumeFrom); // the bar starts at the bytes already held
}

qint64 TNetworkManager::bodyLimit() const
{
    qint64 limit = sizeLimit(mCurrent->type);
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity"))
        limit = qMin(limit, mResumeFrom + length.toLongLong());
    return limit;
}

bool TNetworkManager::writeAvailable()
{
    QFile *file = mSink;
    const qint64 limit = bodyLimit();
    while (mReply->bytesAvailable() > 0) {
        // Asking for exactly what the reply holds hands over its received block without a copy
        // when it holds one block, as it mostly does; the reply's buffer limit bounds the size.
        const QByteArray block = mReply->read(mReply->bytesAvailable());
        const qint64 n = block.size();
        if (n <= 0)
            break;
        if (n > limit - mBytesWritten) {
            // More than announced, or more than such a file can be: never stored, never trusted.
            mOverLimit = true;
            return false;
        }
        // A short write (a volume filling up) is retried, so the second attempt reports why.
        for (qint64 done = 0; done < n;) {
            const qint64 written = file->write(block.constData() + done, n - done);
            if (written <= 0)
                return false;
            done += written;
        }
        mBytesWritten += n;
        mDigest.addData(block);
    }
    // A run killed now loses at most the bytes since the last record: about half a second's worth.
    if (mPartActive && mBytesWritten - mCheckpointed >= mConfig.checkpointBytes &&
        mCheckpointClock.elapsed() >= mConfig.checkpointMs)
        checkpointPart();
    return true;
}

void TNetworkManager::dataArrive()
{
    if (!mReply || !mCurrent || !mSink || !mSink->isOpen() || mReply->bytesAvailable() <= 0 || mRefused)
        return;
    mStallTimer->start(mConfig.stallTimeoutMs);
    if (writeAvailable())
        return;
    if (mOverLimit) {
        mLogger->network(QStringLiteral("Download too large for ") + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url +
                         QStringLiteral(", more than %1 bytes").arg(bodyLimit()));
    } else {
        mLogger->network(QStringLiteral("Device error occured for ") + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url);
        mWriteFailed = true;
    }
    mReply->abort(); // ends the download at once; nothing of this reply may be touched after it
}

void TNetworkManager::dataReceived(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (!mCurrent)
        return;
    mStallTimer->start(mConfig.stallTimeoutMs);
    // A resumed download reports the whole file.
    bytesReceived += mResumeFrom;
    if (bytesTotal >= 0)
        bytesTotal += mResumeFrom;
    if (isUpdate(mCurrent->type))
        emit updateDataReceived(bytesReceived, bytesTotal);
    else if (mCurrent->isBookRequest())
        emit bookDataReceived(mCurrent->parameters.bookId, bytesReceived, bytesTotal);
    else if (mCurrent->type == TRequestType::SystemFile)
        emit systemFileDataReceived(bytesReceived, bytesTotal);
}

void TNetworkManager::onStalled()
{
    if (!mReply)
        return;
    mStalled = true;
    mReply->abort();
}

// A reply closed by the server is whole only when all of an announced length arrived, or no
// length was announced. A chunked body would have ended normally had its last chunk come, and
// an encoded body cannot be counted against its announced length.
bool TNetworkManager::hasStatusLine() const
{
    return mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// A reply the toolkit ended without an error: whole when it had a status line and, unless the
// body was encoded (then it cannot be counted), all of an announced length arrived.
bool TNetworkManager::answerComplete() const
{
    if (!hasStatusLine())
        return false;
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!length.isValid() || (!encoding.isEmpty() && encoding != "identity"))
        return true;
    return mBytesWritten - mResumeFrom == length.toLongLong();
}

bool TNetworkManager::bodyComplete() const
{
    // A connection closed before any status line delivered no answer at all.
    if (!hasStatusLine())
        return false;
    if (mReply->rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        return false;
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return true;
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    return mBytesWritten - mResumeFrom >= length.toLongLong();
}

void TNetworkManager::finishedFileDownload()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != mReply || !mCurrent) {
        if (reply)
            reply->deleteLater();
        return;
    }
    mStallTimer->stop();
    disconnect(reply, nullptr, this, nullptr);
    const std::shared_ptr<TNetworkRequest> request = mCurrent;
    QFile *file = mSink;

    // Whatever the reply still holds is stored before judging whether the body is whole.
    if (!mWriteFailed && !mOverLimit && !mRefused && file->isOpen() && !writeAvailable() && !mOverLimit)
        mWriteFailed = true;

    const QNetworkReply::NetworkError error = mStalled ? QNetworkReply::TimeoutError : reply->error();
    const QString errorText =
        mStalled ? QStringLiteral("No data received for %1 seconds").arg(mConfig.stallTimeoutMs / 1000.0)
                 : reply->errorString();
    const QString name = requestTypeName(request->type);
    TRequestStatus status;
    if (mWriteFailed) {
        // A failed write always wins: the file on disk is not what the server sent.
        status = TRequestStatus::DeviceError;
        mLogger->network(QStringLiteral("Device error:") + file->errorString());
        mWriteFailed = false;
    } else if (mOverLimit || mRefused) {
        status = TRequestStatus::ConnectionFailed;
    } else if (error == QNetworkReply::NoError && !answerComplete()) {
        // The toolkit sometimes ends a reply cut short without an error: only a status line and
        // the whole announced body make an answer.
        status = TRequestStatus::ConnectionFailed;
        mLogger->network(
            QStringLiteral("Incomplete answer for ") + name + QStringLiteral(" from ") + request->url +
            (hasStatusLine() ? QStringLiteral(": %1 of %2 bytes")
                                   .arg(mBytesWritten)
                                   .arg(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong())
                             : QStringLiteral(": no status line")));
    } else if (error == QNetworkReply::NoError ||
               (error == QNetworkReply::RemoteHostClosedError && bodyComplete())) {
        status = TRequestStatus::Success;
        mLogger->network(QStringLiteral("Download ended successfully: %1").arg(reply->url().toString()));
    } else if (error == QNetworkReply::ContentOperationNotPermittedError) {
        status = TRequestStatus::NotPermitted;
    } else if (error == QNetworkReply::OperationCanceledError) {
        status = TRequestStatus::Cancelled;
        mLogger->network(QStringLiteral("Download cancelled for ") + name + QStringLiteral(" from ") +
                         request->url + QStringLiteral(": ") + errorText);
    } else if (error == QNetworkReply::ContentNotFoundError) {
        status = TRequestStatus::NotFound;
        mLogger->network(QStringLiteral("File not found on server ") + name + QStringLiteral(" from ") +
                         request->url);
    } else {
        status = TRequestStatus::ConnectionFailed;
        if (error == QNetworkReply::HostNotFoundError || error == QNetworkReply::TimeoutError)
            checkServerConnection();
        mLogger->network(QStringLiteral("Could not connect to server for ") + name +
                         QStringLiteral(" from ") + request->url + QStringLiteral(": ") +
                         (error == QNetworkReply::RemoteHostClosedError
                              ? QStringLiteral("%1 (%2 of %3 bytes)")
                                    .arg(errorText)
                                    .arg(mBytesWritten)
                                    .arg(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong())
                              : errorText));
    }
    if (mPartActive)
        finishPart(status, request);
    else
        file->close();
    request->status = status;
    if (status == TRequestStatus::Success)
        request->parameters.md5 = QString::fromLatin1(mDigest.result().toHex());
    // The file as it was hashed: a copy checks it is still this one before it trusts the MD5.
    if (status == TRequestStatus::Success)
        request->parameters.identity =
            TPartialFile::identity(request->file ? request->file->fileName() : QString());

    mReply = nullptr;
    reply->deleteLater();
    handOn(request);
    if (status != TRequestStatus::Success)
        discardFile(request);
    mCurrent.reset();
    emit finished();
}

void TNetworkManager::finishUnstarted()
{
    if (!mCurrent || mReply)
        return;
    const std::shared_ptr<TNetworkRequest> request = mCurrent;
    request->status = TRequestStatus::DeviceError;
    mLogger->network(QStringLiteral("Device error:") + mOpenError);
    handOn(request);
    discardFile(request);
    mCurrent.reset();
    emit finished();
}

void TNetworkManager::discardFile(const std::shared_ptr<TNetworkRequest> &request)
{
    // What a failed download left behind is no use to anyone; its own folder goes with it.
    if (!request->file || request->file->fileName().isEmpty())
        return;
    const QFileInfo info(request->file->fileName());
    QFile::remove(info.absoluteFilePath());
    if (!tempFolder().isEmpty() && info.absolutePath() != QDir(tempFolder()).absolutePath())
        QDir().rmdir(info.absolutePath());
}

void TNetworkManager::handOn(const std::shared_ptr<TNetworkRequest> &request)
{
    if (request->isBookRequest()) {
        emit bookResponseReady(request);
    } else if (request->type == TRequestType::SystemFile) {
        // What a failed download left behind must never replace the pen's file.
        if (request->status == TRequestStatus::Success) {
            auto operation = std::make_shared<TFileOperation>(QFileInfo(*request->file).absoluteFilePath(),
                                                              TFileOperationType::CopySystemFile, 2);
            emit sendFileOperation(operation);
        }
    } else if (request->type == TRequestType::AppVersionInfo ||
               request->type == TRequestType::CDFSVersionInfo) {
        emitVersionInfo(request);
    } else if (isUpdate(request->type)) {
        // Without a usable name nothing was fetched: the MD5 of the folder itself cannot match.
        const QString path = request->file && isPlainFileName(request->fileName)
                                 ? QFileInfo(*request->file).absoluteFilePath()
                                 : QDir(tempFolder()).filePath(request->fileName);
        auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::UpdateMD5, 2);
        operation->parameters.versionInfo = request->parameters.versionInfo;
        mLogger->network(QStringLiteral("Sending md5 calculation request for update ") + path);
        emit sendFileOperation(operation);
    }
}

void TNetworkManager::emitVersionInfo(const std::shared_ptr<TNetworkRequest> &request)
{
    // Only a whole file is read: the rest of a cut-off or refused download is no announcement.
    TVersionInfo info;
    if (request->status == TRequestStatus::Success)
        info = readVersionFile(request->file ? request->file->fileName() : QString());
    if (request->type == TRequestType::AppVersionInfo) {
        info.kind = TVersionKind::Program;
        emit versionInfo(info);
    } else {
        info.kind = TVersionKind::CDFSImage;
        emit cdfsInfo(info);
    }
}

void TNetworkManager::onErrorOccurred(QNetworkReply::NetworkError error)
{
    if (!mCurrent || sender() != mReply)
        return;
    mLogger->network(QStringLiteral("Network error occured for ") + currentTypeName() +
                     QStringLiteral(" from ") + mCurrent->url + QStringLiteral(": ") +
                     errorName(mStalled ? QNetworkReply::TimeoutError : error));
}

void TNetworkManager::onSslErrors(QList<QSslError> errors)
{
    if (!mCurrent)
        return;
    for (const QSslError &error : errors)
        mLogger->network(QStringLiteral("SSL error occured for ") + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url + QStringLiteral(": ") +
                         error.errorString());
}
