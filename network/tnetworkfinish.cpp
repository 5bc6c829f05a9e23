// The end of TNetworkManager's current download: whether the answer is whole, the request's
// status, the kept part's end, and the hand-on of the request to whoever needs it.
#include "network/tnetworkmanager.h"

#include "filesystem/tpartialfile.h"

#include "app/core/tlogger.h"
#include "network/tresumabledownload.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace
{

QString errorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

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

// A reply closed by the server is whole only when all of an announced length arrived, or no
// length was announced. A chunked body would have ended normally had its last chunk come, and
// an encoded body cannot be counted against its announced length.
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

    // Whatever the reply still holds is stored before judging whether the body is whole.
    if (!mWriteFailed && !mOverLimit && !mRefused && mSink->isOpen() && !writeAvailable() && !mOverLimit)
        mWriteFailed = true;
    // Where the body went in the end: storing the rest may have left the kept part.
    QFile *file = mSink;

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
    if (mResume->isActive())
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

void TNetworkManager::finishPart(TRequestStatus &status, const std::shared_ptr<TNetworkRequest> &request)
{
    mSink = request ? request->file.get() : nullptr;
    mResume->finish(
        status, request,
        {.written = mBytesWritten, .accepted = mBodyAccepted, .refused = mRefused, .overLimit = mOverLimit});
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
