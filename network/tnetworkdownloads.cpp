// TNetworkManager's downloads: queueing, starting transfers in the queue's order, the requests
// the manager builds itself, dropping a deleted book's, and the end of a transfer (the slots it
// frees or narrows, and the hand-on of its request to whoever needs it).
#include "network/tnetworkmanager.h"

#include "ground/thardwarefacts.h"
#include "ground/tlogger.h"
#include "network/tdownloadqueue.h"
#include "network/tmeteredgate.h"
#include "network/ttransfer.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

void TNetworkManager::appendRequest(std::shared_ptr<TNetworkRequest> request)
{
    init();
    if (!request || mShutDown)
        return;
    mDownloads->append(std::move(request));
    emit wake();
}

void TNetworkManager::checkQueue()
{
    if (mPaused || mShutDown || !mNetworkAccess)
        return;
    if (serverStatus() != TServerStatus::Online) {
        // Keep looking while the server is away, so queued work resumes once it is back.
        mIdleTimer->start(mConfig.idleLookMs);
        return;
    }
    while (mDownloads->slotFree()) {
        const std::shared_ptr<TNetworkRequest> next =
            mDownloads->takeStartable([this](const TNetworkRequest &request) { return mGate->mayStart(request); });
        if (!next)
            break;
        emit isBusy(true);
        startTransfer(next);
        if (mPaused || mShutDown)
            return; // a transfer that ended at once may have led to a suspension
    }
    // Idle, or all that waits is held (large files on a metered connection).
    if (mDownloads->transfers().isEmpty()) {
        emit isBusy(false);
        mIdleTimer->start(mConfig.idleLookMs);
    }
}

void TNetworkManager::startTransfer(const std::shared_ptr<TNetworkRequest> &request)
{
    const QUrl url =
        isUpdate(request->type) ? QUrl(request->url, QUrl::TolerantMode) : serverUrl(request->url);
    // Every download gets a folder of its own, so a second request for the same name never
    // empties a file that the file manager is still hashing or copying.
    const QString folder = tempFolder();
    QString own, openError;
    if (folder.isEmpty())
        openError = QStringLiteral("No temporary folder");
    else if (!isPlainFileName(request->fileName))
        openError = QStringLiteral("Invalid local file name \"%1\"").arg(request->fileName);
    else if ((own = newDownloadFolder(folder)).isEmpty())
        openError = QStringLiteral("Could not create a download folder in ") + folder;
    const QString localPath =
        own.isEmpty() ? (folder.isEmpty() ? request->fileName : QDir(folder).filePath(request->fileName))
                      : QDir(own).filePath(request->fileName);

    TTransferContext context;
    context.access = mNetworkAccess;
    context.parts = mParts.get();
    context.hashPool = mHashPool.get();
    context.stallTimeoutMs = mConfig.stallTimeoutMs;
    context.checkpointBytes = mConfig.checkpointBytes;
    context.checkpointMs = mConfig.checkpointMs;
    if (TTransfer::isLarge(request->type))
        mGate->started(*request);
    auto *transfer = new TTransfer(request, context, this);
    mDownloads->started(transfer);
    connect(transfer, &TTransfer::started, this,
            [this, transfer] { emit startedDownload(transfer->request()); });
    connect(transfer, &TTransfer::progress, this, [this, transfer](qlonglong received, qlonglong total) {
        transferProgress(transfer, received, total);
    });
    connect(transfer, &TTransfer::ended, this, [this, transfer] { transferEnded(transfer); });
    connect(transfer, &TTransfer::serverInDoubt, this, &TNetworkManager::checkServerConnection);
    transfer->start(url, localPath, openError);
}

void TNetworkManager::transferProgress(TTransfer *transfer, qlonglong bytesReceived, qlonglong bytesTotal)
{
    const std::shared_ptr<TNetworkRequest> &request = transfer->request();
    if (isUpdate(request->type))
        emit updateDataReceived(bytesReceived, bytesTotal);
    else if (request->isBookRequest())
        emit bookDataReceived(request->parameters.bookId, bytesReceived, bytesTotal);
    else if (request->type == TRequestType::SystemFile)
        emit systemFileDataReceived(bytesReceived, bytesTotal);
}

void TNetworkManager::dropBook(int id)
{
    init();
    mLogger->network(QStringLiteral("Deleting book from queues %1").arg(id));
    const QList<TTransfer *> receiving = mDownloads->dropBook(id);
    for (TTransfer *transfer : receiving) {
        transfer->dropPart();
        transfer->cancel();
    }
}

void TNetworkManager::downloadSystemFile(QString fileName)
{
    // A check that runs again while the file is still on its way asks for it once only.
    if (mDownloads->hasSystemFile(fileName)) {
        mLogger->network(QStringLiteral("System file already requested: ") + fileName);
        return;
    }
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::SystemFile,
                                                    TRequestParameters::systemFile(fileName), 2,
                                                    mHardware.serialNumberValue()));
}

void TNetworkManager::downloadVersionInfo()
{
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::AppVersionInfo, TRequestParameters(), 2,
                                                    mHardware.serialNumberValue()));
}

void TNetworkManager::downloadCDFSInfo()
{
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::CDFSVersionInfo, TRequestParameters(), 2,
                                                    mHardware.serialNumberValue()));
}

void TNetworkManager::downloadUpdate(TVersionInfo info)
{
    // The link comes from the server's version file: only a web link to a plain file name in
    // the temporary folder is followed.
    const QString name = updateFileName(info.downloadLink);
    TRequestParameters parameters;
    if (!name.isEmpty()) {
        parameters.url = info.downloadLink;
        parameters.fileName = name;
    } else {
        mLogger->network(QStringLiteral("Invalid update URL:") + info.downloadLink);
    }
    // Carried either way, so a failed update is reported for its own kind.
    parameters.versionInfo = info;
    const TRequestType type =
        info.kind == TVersionKind::CDFSImage ? TRequestType::CDFSUpdate : TRequestType::AppUpdate;
    appendRequest(std::make_shared<TNetworkRequest>(type, parameters, 2, mHardware.serialNumberValue()));
}

// ---- the end of a transfer ----------------------------------------------------------------

void TNetworkManager::transferEnded(TTransfer *transfer)
{
    bool narrowed = false;
    if (!mDownloads->ended(transfer, &narrowed))
        return;
    if (narrowed)
        mLogger->network(QStringLiteral("One download at a time after a failed connection"));
    const std::shared_ptr<TNetworkRequest> request = transfer->request();
    transfer->deleteLater();
    handOn(request);
    if (request->status != TRequestStatus::Success)
        discardFile(request);
    // The next request starts once the ended reply's own signal is over, so the toolkit has put
    // its connection back and sends the request on it instead of opening another.
    QMetaObject::invokeMethod(this, &TNetworkManager::finished, Qt::QueuedConnection);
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
        if (request->status == TRequestStatus::Success)
            emit systemFileFetched(QFileInfo(*request->file).absoluteFilePath());
    } else if (request->type == TRequestType::AppVersionInfo ||
               request->type == TRequestType::CDFSVersionInfo) {
        emitVersionInfo(request);
    } else if (isUpdate(request->type)) {
        // Without a usable name nothing was fetched: the MD5 of the folder itself cannot match.
        const QString path = request->file && isPlainFileName(request->fileName)
                                 ? QFileInfo(*request->file).absoluteFilePath()
                                 : QDir(tempFolder()).filePath(request->fileName);
        mLogger->network(QStringLiteral("Update download ended: ") + path);
        emit updateFetched(path, request->parameters.versionInfo);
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
