// TNetworkManager's queue: queueing, taking the next request, the requests the manager builds
// itself, book deletion and the run state (suspend, reset, restart).
#include "app/core/tlogger.h"
#include "network/tnetworkmanager.h"
#include "network/tresumabledownload.h"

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

void TNetworkManager::checkQueue()
{
    if (mCurrent || mPaused || mShutDown || !mNetworkAccess)
        return;
    if (serverStatus() != TServerStatus::Online) {
        // Keep looking while the server is away, so queued work resumes once it is back.
        mIdleTimer->start(mConfig.idleLookMs);
        return;
    }
    if (const std::shared_ptr<TNetworkRequest> next = mQueue.takeNext()) {
        emit isBusy(true);
        startDownload(next);
        return;
    }
    emit isBusy(false);
    mIdleTimer->start(mConfig.idleLookMs);
}

void TNetworkManager::deleteBook(int id)
{
    init();
    mLogger->network(QStringLiteral("Deleting book from queues %1").arg(id));
    auto ofBook = [id](const std::shared_ptr<TNetworkRequest> &request) {
        return request->isBookRequest() && request->parameters.bookId == id;
    };
    mQueue.removeIf(ofBook);
    if (mCurrent && ofBook(mCurrent) && mReply) {
        mResume->drop(); // nobody will ask for the rest
        mReply->abort();
    }
}

void TNetworkManager::downloadSystemFile(QString fileName)
{
    // A check that runs again while the file is still on its way asks for it once only.
    auto same = [&fileName](const std::shared_ptr<TNetworkRequest> &request) {
        return request && request->type == TRequestType::SystemFile && request->fileName == fileName;
    };
    if (same(mCurrent) || mQueue.anyOf(same)) {
        mLogger->network(QStringLiteral("System file already requested: ") + fileName);
        return;
    }
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::SystemFile,
                                                    TRequestParameters::systemFile(fileName), 2));
}

void TNetworkManager::downloadVersionInfo()
{
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::AppVersionInfo, TRequestParameters(), 2));
}

void TNetworkManager::downloadCDFSInfo()
{
    appendRequest(std::make_shared<TNetworkRequest>(TRequestType::CDFSVersionInfo, TRequestParameters(), 2));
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
    appendRequest(std::make_shared<TNetworkRequest>(type, parameters, 2));
}

// ---- run state --------------------------------------------------------------------------

void TNetworkManager::abortCurrent()
{
    if (mReply)
        mReply->abort();
}

void TNetworkManager::suspend()
{
    init();
    mPaused = true;
    abortCurrent();
    emit stopped();
}

void TNetworkManager::reset()
{
    init();
    mLogger->network(QStringLiteral("Reset!"));
    mPaused = true;
    abortCurrent();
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
