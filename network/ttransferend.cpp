// The end of a TTransfer: whether the answer is whole, the request's status, the kept part's
// end and, for a success, the MD5 waited for before the request is handed on.
#include "network/ttransfer.h"

#include "ground/tlogger.h"
#include "ground/tpartialfile.h"
#include "network/tresumabledownload.h"

#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

bool TTransfer::hasStatusLine() const
{
    return mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

// A reply the toolkit ended without an error: whole when it had a status line and, unless the
// body was encoded (then it cannot be counted), all of an announced length arrived.
bool TTransfer::answerComplete() const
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
bool TTransfer::bodyComplete() const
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

void TTransfer::onFinished()
{
    QNetworkReply *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply || reply != mReply) {
        if (reply)
            reply->deleteLater();
        return;
    }
    mStallTimer->stop();
    disconnect(reply, nullptr, this, nullptr);

    // Whatever the reply still holds is stored before judging whether the body is whole.
    if (!mWriteFailed && !mOverLimit && !mRefused && mSink->isOpen() && !writeAvailable() && !mOverLimit)
        mWriteFailed = true;
    // Where the body went in the end: storing the rest may have left the kept part.
    TRequestStatus status = classify(mSink);
    if (mResume->isActive())
        finishPart(status);
    else
        mSink->close();
    mReply = nullptr;
    reply->deleteLater();
    conclude(status);
}

TRequestStatus TTransfer::classify(QFile *file)
{
    const QNetworkReply::NetworkError error = mStalled ? QNetworkReply::TimeoutError : mReply->error();
    const QString errorText =
        mStalled ? QStringLiteral("No data received for %1 seconds").arg(mContext.stallTimeoutMs / 1000.0)
                 : mReply->errorString();
    const QString name = typeName();
    const QString &url = mRequest->url;
    if (mWriteFailed) {
        // A failed write always wins: the file on disk is not what the server sent.
        mLogger->network(QStringLiteral("Device error:") + file->errorString());
        mWriteFailed = false;
        return TRequestStatus::DeviceError;
    }
    if (mOverLimit || mRefused)
        return TRequestStatus::ConnectionFailed;
    if (error == QNetworkReply::NoError && !answerComplete()) {
        // The toolkit sometimes ends a reply cut short without an error: only a status line and
        // the whole announced body make an answer.
        mLogger->network(QStringLiteral("Incomplete answer for ") + name + QStringLiteral(" from ") + url +
                         (hasStatusLine()
                              ? QStringLiteral(": %1 of %2 bytes")
                                    .arg(mBytesWritten)
                                    .arg(mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong())
                              : QStringLiteral(": no status line")));
        return TRequestStatus::ConnectionFailed;
    }
    if (error == QNetworkReply::NoError ||
        (error == QNetworkReply::RemoteHostClosedError && bodyComplete())) {
        mLogger->network(QStringLiteral("Download ended successfully: %1").arg(mReply->url().toString()));
        return TRequestStatus::Success;
    }
    if (error == QNetworkReply::ContentOperationNotPermittedError)
        return TRequestStatus::NotPermitted;
    if (error == QNetworkReply::OperationCanceledError) {
        mLogger->network(QStringLiteral("Download cancelled for ") + name + QStringLiteral(" from ") + url +
                         QStringLiteral(": ") + errorText);
        return TRequestStatus::Cancelled;
    }
    if (error == QNetworkReply::ContentNotFoundError) {
        mLogger->network(QStringLiteral("File not found on server ") + name + QStringLiteral(" from ") + url);
        return TRequestStatus::NotFound;
    }
    if (error == QNetworkReply::HostNotFoundError || error == QNetworkReply::TimeoutError)
        emit serverInDoubt();
    mLogger->network(QStringLiteral("Could not connect to server for ") + name + QStringLiteral(" from ") +
                     url + QStringLiteral(": ") +
                     (error == QNetworkReply::RemoteHostClosedError
                          ? QStringLiteral("%1 (%2 of %3 bytes)")
                                .arg(errorText)
                                .arg(mBytesWritten)
                                .arg(mReply->header(QNetworkRequest::ContentLengthHeader).toLongLong())
                          : errorText));
    return TRequestStatus::ConnectionFailed;
}

void TTransfer::finishPart(TRequestStatus &status)
{
    mSink = mRequest->file.get();
    mResume->finish(
        status, mRequest,
        {.written = mBytesWritten, .accepted = mBodyAccepted, .refused = mRefused, .overLimit = mOverLimit});
}

void TTransfer::conclude(TRequestStatus status)
{
    mEnded = true;
    mRequest->status = status;
    if (status != TRequestStatus::Success) {
        mDigest.abandon();
        emit ended();
        return;
    }
    // Handed on only with its MD5: the file need not be read again to be verified. A small file
    // (a description, a thumbnail) is hashed here and now; a pool thread's turn costs more.
    if (mDigest.isSmall()) {
        deliver(mDigest.resultNow());
        return;
    }
    mDigest.finish(this, [this](const QByteArray &digest) { deliver(digest); });
}

void TTransfer::deliver(const QByteArray &digest)
{
    if (mDelivered)
        return;
    mDelivered = true;
    mRequest->parameters.md5 = QString::fromLatin1(digest.toHex());
    // The file as it was hashed: a copy checks it is still this one before it trusts the MD5.
    mRequest->parameters.identity =
        TPartialFile::identity(mRequest->file ? mRequest->file->fileName() : QString());
    emit ended();
}

void TTransfer::completeNow()
{
    if (mEnded && !mDelivered && mRequest->status == TRequestStatus::Success)
        deliver(mDigest.resultNow());
}

void TTransfer::finishUnstarted()
{
    if (mReply || mEnded)
        return;
    mLogger->network(QStringLiteral("Device error:") + mOpenError);
    conclude(TRequestStatus::DeviceError);
}

void TTransfer::shutdown()
{
    mStallTimer->stop();
    mDigest.abandon();
    if (mReply) {
        disconnect(mReply, nullptr, this, nullptr);
        mReply->abort();
        delete mReply;
        mReply = nullptr;
    }
    if (mResume->isActive()) {
        // The program ends mid-download: what arrived is kept for the next run.
        TRequestStatus status = TRequestStatus::Cancelled;
        finishPart(status);
    }
    if (mRequest->file)
        mRequest->file->close();
    mEnded = true;
}
