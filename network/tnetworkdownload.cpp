// TNetworkManager's current download from its start to its last byte: the local file, the
// request (a range request when a kept part holds the first bytes), the head of the answer (a
// web page is refused for every file), the body as it arrives and its progress.
#include "network/tnetworkmanager.h"

#include "app/core/tlogger.h"
#include "network/tresumabledownload.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

void TNetworkManager::startDownload(const std::shared_ptr<TNetworkRequest> &request)
{
    mCurrent = request;
    mWriteFailed = false;
    mStalled = false;
    mOverLimit = false;
    mRefused = false;
    mBodyAccepted = false;
    mResume->reset();
    mRangeAsked = false;
    mResumeFrom = 0;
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
    if (mResumeFrom > 0 && mResume->total() > 0)
        dataReceived(0, mResume->total() - mResumeFrom); // the bar starts at the bytes already held
}

bool TNetworkManager::openPart(const std::shared_ptr<TNetworkRequest> &request)
{
    if (!mResume->open(*request, mDigest, mReadBuffer))
        return false;
    mResumeFrom = mBytesWritten = mResume->held();
    mSink = mResume->file();
    return true;
}

void TNetworkManager::sendGet()
{
    QNetworkRequest get(mUrl);
    mRangeAsked = mResumeFrom > 0;
    if (mRangeAsked) {
        get.setRawHeader("Range", "bytes=" + QByteArray::number(mResumeFrom) + '-');
        mLogger->network(QStringLiteral("Resuming %1 from byte %2 of %3")
                             .arg(currentTypeName())
                             .arg(mResumeFrom)
                             .arg(mResume->total()));
    }
    mReply = mNetworkAccess->get(get);
    mReply->setReadBufferSize(ReadBufferSize);
    connect(mReply, &QNetworkReply::metaDataChanged, this, &TNetworkManager::onReplyHead);
    connect(mReply, &QNetworkReply::readyRead, this, &TNetworkManager::dataArrive);
    connect(mReply, &QNetworkReply::downloadProgress, this, &TNetworkManager::dataReceived);
    connect(mReply, &QNetworkReply::finished, this, &TNetworkManager::finishedFileDownload);
    connect(mReply, &QNetworkReply::errorOccurred, this, &TNetworkManager::onErrorOccurred);
    connect(mReply, &QNetworkReply::sslErrors, this, &TNetworkManager::onSslErrors);
    mStallTimer->start(mConfig.stallTimeoutMs);
}

void TNetworkManager::onReplyHead()
{
    if (!mReply || sender() != mReply || !mCurrent)
        return;
    const int code = mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString type = mReply->header(QNetworkRequest::ContentTypeHeader).toString().trimmed().toLower();
    const bool success = code >= 200 && code < 300;
    // A refused answer is ended once its own signal is done; a reply must not be aborted from
    // inside it.
    const auto refuse = [this] {
        mRefused = true;
        QNetworkReply *reply = mReply;
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
    };
    // No file the program fetches is a web page: behind a captive portal every address answers
    // with one, and it must not reach the pen as a book or system file.
    if (success && (type.startsWith(QLatin1String("text/html")) ||
                    type.startsWith(QLatin1String("application/xhtml")))) {
        mLogger->network(QStringLiteral("Refused an HTML page (%1) as ").arg(type) + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url);
        refuse();
        return;
    }
    // Only 200 brings the file, and 206 the rest asked for. Any other success (204 No Content,
    // 203 from a rewriting proxy, a 206 nobody asked for) is not the file: the download fails.
    if (success && code != 200 && !(code == 206 && mRangeAsked)) {
        mLogger->network(QStringLiteral("Refused status %1 as ").arg(code) + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url);
        if (mResume->isActive())
            mResume->drop(); // nor are the held bytes to be trusted after such an answer
        refuse();
        return;
    }
    if (!mResume->isActive()) {
        mBodyAccepted = success;
        return;
    }
    switch (mResume->judgeHead(*mReply, code, mRangeAsked, mResumeFrom)) {
    case TResumableDownload::Head::Whole:
        mDigest.reset();
        mResumeFrom = mBytesWritten = 0;
        mBodyAccepted = true;
        break;
    case TResumableDownload::Head::Append:
        mBodyAccepted = true;
        break;
    case TResumableDownload::Head::StartOver:
        startOver();
        break;
    case TResumableDownload::Head::Rejected:
        mBodyAccepted = false;
        break;
    case TResumableDownload::Head::Dropped:
        break;
    }
    // A file larger than all kept parts may be is written where any other file is; should that
    // fail, it stays in its part, which goes when the download ends.
    if (mBodyAccepted && !mResume->makeRoom())
        leavePart(
            QStringLiteral("%1 of %2 bytes cannot be kept").arg(currentTypeName()).arg(mResume->total()));
}

bool TNetworkManager::leavePart(const QString &why)
{
    QFile *file = mCurrent->file.get();
    if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        mLogger->network(why + QStringLiteral(", nor written to ") + file->fileName() + QStringLiteral(": ") +
                         file->errorString());
        return false;
    }
    if (!mResume->handOver(*file, mBytesWritten, mReadBuffer)) {
        mLogger->network(why + QStringLiteral(", nor moved to ") + file->fileName() + QStringLiteral(": ") +
                         file->errorString());
        file->remove(); // the part may yet become the file, and it is moved to this name
        return false;
    }
    mSink = file;
    mLogger->network(why + QStringLiteral(": downloading into the temporary folder"));
    return true;
}

// The kept part was emptied: the file is asked for again from its first byte.
void TNetworkManager::startOver()
{
    // The answer is left from inside its own signal: it is ended once that signal is done.
    QNetworkReply *old = mReply;
    disconnect(old, nullptr, this, nullptr);
    mReply = nullptr;
    mDigest.reset();
    mResumeFrom = mBytesWritten = 0;
    mBodyAccepted = false;
    const std::shared_ptr<TNetworkRequest> request = mCurrent;
    QMetaObject::invokeMethod(
        this,
        [this, old, request] {
            if (!old->isFinished())
                old->abort();
            old->deleteLater();
            // Still the same download, not cancelled or reset meanwhile.
            if (mCurrent != request || mReply || mShutDown)
                return;
            sendGet();
            if (mPaused)
                mReply->abort(); // suspended meanwhile: ends as cancelled
        },
        Qt::QueuedConnection);
}

// ---- the body ---------------------------------------------------------------------------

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
            if (written > 0) {
                done += written;
                continue;
            }
            // The kept part's volume is full (or failing): the file goes to the temporary
            // folder as it did before parts were kept, this block again from its start.
            if (!mResume->isActive() || !leavePart(QStringLiteral("Could not write the kept part of %1: %2")
                                                       .arg(currentTypeName(), file->errorString())))
                return false;
            file = mSink;
            done = 0;
        }
        mBytesWritten += n;
        mDigest.addData(block);
    }
    mResume->checkpointIfDue(mBytesWritten, mBodyAccepted);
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
