// TNetworkManager's queue and transfer slots: queueing, starting transfers in the queue's
// order, the requests the manager builds itself, dropping a deleted book's and the run state (suspend,
// reset, restart).
#include "ground/thardwarefacts.h"
#include "ground/tlogger.h"
#include "network/tmeteredgate.h"
#include "network/tnetworkmanager.h"
#include "network/ttransfer.h"

#include <QDir>
#include <QTimer>

void TNetworkManager::appendRequest(std::shared_ptr<TNetworkRequest> request)
{
    init();
    if (!request || mShutDown)
        return;
    const int priority = request->priority;
    mQueue.append(std::move(request), priority);
    emit wake();
}

// The next request in the queue's order that a free slot may take: a large one only while
// fewer than maxLarge large ones run.
std::shared_ptr<TNetworkRequest> TNetworkManager::takeStartable()
{
    int large = 0;
    for (const TTransfer *transfer : std::as_const(mTransfers))
        large += !transfer->hasEnded() && transfer->isLarge();
    const bool largeFree = large < qMin(mConfig.maxLarge, mSlots);
    return mQueue.takeFirstOf([this, largeFree](const std::shared_ptr<TNetworkRequest> &request) {
        return !TTransfer::isLarge(request->type) || (largeFree && mGate->mayStart(*request));
    });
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
    // Only transfers still receiving hold a slot; one waiting for its MD5 holds no connection.
    int running = 0;
    for (const TTransfer *transfer : std::as_const(mTransfers))
        running += !transfer->hasEnded();
    while (running < mSlots) {
        const std::shared_ptr<TNetworkRequest> next = takeStartable();
        if (!next)
            break;
        emit isBusy(true);
        startTransfer(next);
        ++running;
        if (mPaused || mShutDown)
            return; // a transfer that ended at once may have led to a suspension
    }
    // Idle, or all that waits is held (large files on a metered connection).
    if (mTransfers.isEmpty()) {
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
    mTransfers.append(transfer);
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
    auto ofBook = [id](const std::shared_ptr<TNetworkRequest> &request) {
        return request->isBookRequest() && request->parameters.bookId == id;
    };
    mQueue.removeIf(ofBook);
    const QList<TTransfer *> transfers = mTransfers;
    for (TTransfer *transfer : transfers) {
        if (!transfer->hasEnded() && ofBook(transfer->request())) {
            transfer->dropPart();
            transfer->cancel();
        }
    }
}

void TNetworkManager::downloadSystemFile(QString fileName)
{
    // A check that runs again while the file is still on its way asks for it once only.
    auto same = [&fileName](const std::shared_ptr<TNetworkRequest> &request) {
        return request && request->type == TRequestType::SystemFile && request->fileName == fileName;
    };
    const bool running =
        std::any_of(mTransfers.cbegin(), mTransfers.cend(),
                    [&same](const TTransfer *transfer) { return same(transfer->request()); });
    if (running || mQueue.anyOf(same)) {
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

// ---- run state --------------------------------------------------------------------------

void TNetworkManager::completeEnded()
{
    const QList<TTransfer *> transfers = mTransfers;
    for (TTransfer *transfer : transfers)
        transfer->completeNow();
}

void TNetworkManager::abortAll()
{
    // Whole answers first, in the order they ended, then the cancelled ones.
    completeEnded();
    const QList<TTransfer *> transfers = mTransfers;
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
