// The end of a transfer as TNetworkManager sees it: the slots it frees or narrows, and the
// hand-on of the request to whoever needs it.
#include "network/tnetworkmanager.h"

#include "ground/tlogger.h"
#include "network/ttransfer.h"

#include <QDir>
#include <QFileInfo>

void TNetworkManager::transferEnded(TTransfer *transfer)
{
    if (!mTransfers.removeOne(transfer))
        return;
    const std::shared_ptr<TNetworkRequest> request = transfer->request();
    // A busy or failing server gets one request at a time; each success asks a little more.
    if (request->status == TRequestStatus::Success) {
        mSlots = qMin(mSlots + 1, mConfig.maxTransfers);
    } else if (request->status == TRequestStatus::ConnectionFailed && mSlots > 1) {
        mSlots = 1;
        mLogger->network(QStringLiteral("One download at a time after a failed connection"));
    }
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
