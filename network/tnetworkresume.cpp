// TNetworkManager's requests and the heads of their answers (a web page is refused for every
// file), and its kept parts: a book file or an update that breaks off is kept in the user's
// cache folder and asked for again from where it stopped ("Range: bytes=N-"), in this run or
// the next. Only a 206 answer that starts at N and names the same total length is appended; a
// 200 starts over from the first byte, anything else drops the part. The MD5 always covers
// the whole file: the held bytes are hashed again before the rest is appended.
#include "app/core/tlogger.h"
#include "network/tnetworkmanager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

namespace
{

// "bytes S-E/T" with S <= E < T; false for anything else ("bytes */T", an unknown total).
bool parseContentRange(const QByteArray &value, qint64 *start, qint64 *end, qint64 *total)
{
    static const QRegularExpression form(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value.trimmed()));
    if (!match.hasMatch())
        return false;
    bool ok[3] = {false, false, false};
    *start = match.captured(1).toLongLong(&ok[0]);
    *end = match.captured(2).toLongLong(&ok[1]);
    *total = match.captured(3).toLongLong(&ok[2]);
    return ok[0] && ok[1] && ok[2] && *start <= *end && *end < *total;
}

} // namespace

void TNetworkManager::sendGet()
{
    QNetworkRequest get(mUrl);
    mRangeAsked = mResumeFrom > 0;
    if (mRangeAsked) {
        get.setRawHeader("Range", "bytes=" + QByteArray::number(mResumeFrom) + '-');
        mLogger->network(QStringLiteral("Resuming %1 from byte %2 of %3")
                             .arg(currentTypeName())
                             .arg(mResumeFrom)
                             .arg(mPart.total));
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
    // No file the program fetches is a web page: behind a captive portal every address answers
    // with one, and it must not reach the pen as a book or system file.
    if (code >= 200 && code < 300 &&
        (type.startsWith(QLatin1String("text/html")) ||
         type.startsWith(QLatin1String("application/xhtml")))) {
        mRefused = true;
        mLogger->network(QStringLiteral("Refused an HTML page (%1) as ").arg(type) + currentTypeName() +
                         QStringLiteral(" from ") + mCurrent->url);
        // Ended once its own signal is done; a reply must not be aborted from inside it.
        QNetworkReply *reply = mReply;
        QMetaObject::invokeMethod(
            reply,
            [reply] {
                if (!reply->isFinished())
                    reply->abort();
            },
            Qt::QueuedConnection);
        return;
    }
    if (mPartActive)
        acceptPartHead(code);
    else
        mBodyAccepted = code >= 200 && code < 300;
}

bool TNetworkManager::isResumable(TRequestType type)
{
    switch (type) {
    case TRequestType::BookContainer:
    case TRequestType::BookThumbnail:
    case TRequestType::BookScript:
    case TRequestType::AppUpdate:
    case TRequestType::CDFSUpdate:
        return true;
    default:
        return false;
    }
}

TPartialStore::Key TNetworkManager::partKey(const std::shared_ptr<TNetworkRequest> &request) const
{
    TPartialStore::Key key;
    key.path = TPartialStore::keyPath(request->url);
    if (request->type == TRequestType::AppUpdate || request->type == TRequestType::CDFSUpdate) {
        const TVersionInfo info = request->parameters.versionInfo;
        key.md5 = info.md5Checksum.trimmed().toLower();
        bool ok = false;
        const qint64 size = info.size.trimmed().toLongLong(&ok);
        key.size = ok && size >= 0 ? size : -1;
    } else {
        key.md5 = request->parameters.expectedMD5.trimmed().toLower();
    }
    return key;
}

void TNetworkManager::logNotes(const QStringList &notes)
{
    for (const QString &note : notes)
        mLogger->network(note);
}

bool TNetworkManager::openPart(const std::shared_ptr<TNetworkRequest> &request)
{
    if (!isResumable(request->type) || !mParts || !mParts->isUsable())
        return false;
    QStringList notes;
    mPart = mParts->open(partKey(request), &notes);
    logNotes(notes);
    mPartFile.setFileName(mPart.dataPath);
    if (!mPartFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        // Without a kept part the download still works, from the first byte, as before.
        mLogger->network(QStringLiteral("Could not keep a part of ") + requestTypeName(request->type) +
                         QStringLiteral(": ") + mPartFile.errorString());
        mParts->drop(mPart);
        return false;
    }
    qint64 hashed = 0;
    while (hashed < mPart.held) {
        const qint64 n =
            mPartFile.read(mReadBuffer.data(), qMin<qint64>(mReadBuffer.size(), mPart.held - hashed));
        if (n <= 0)
            break;
        mDigest.addData(QByteArrayView(mReadBuffer.constData(), n));
        hashed += n;
    }
    if (hashed != mPart.held) {
        mLogger->network(QStringLiteral("Dropped kept part of %1: it could not be read: %2")
                             .arg(mPart.key.path, mPartFile.errorString()));
        mDigest.reset();
        mPart.held = 0;
        mPart.total = -1;
    }
    // Only a part with bytes is cut: truncating even an empty file makes ext4 write the whole
    // download out at its close.
    if (mPart.held == 0 && mPartFile.size() != 0)
        mPartFile.resize(0);
    mPartFile.seek(mPart.held);
    mResumeFrom = mBytesWritten = mCheckpointed = mPart.held;
    mPartActive = true;
    mSink = &mPartFile;
    mCheckpointClock.start();
    return true;
}

bool TNetworkManager::acceptPartHead(int code)
{
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    if (mRangeAsked) {
        if (code == 206) {
            const QByteArray range = mReply->rawHeader("Content-Range");
            qint64 start = 0, end = 0, total = 0;
            if (parseContentRange(range, &start, &end, &total) && start == mResumeFrom && end == total - 1 &&
                total == mPart.total) {
                mBodyAccepted = true;
                return true;
            }
            startOver(QStringLiteral("the answer's range \"%1\" does not continue byte %2 of %3")
                          .arg(QString::fromLatin1(range))
                          .arg(mResumeFrom)
                          .arg(mPart.total));
            return false;
        }
        if (code == 200) {
            // The server ignores ranges: this answer is the whole file.
            mLogger->network(QStringLiteral("Server sent the whole %1 instead of the rest, starting over")
                                 .arg(currentTypeName()));
            mPartFile.resize(0);
            mPartFile.seek(0);
            mDigest.reset();
            mResumeFrom = mBytesWritten = mCheckpointed = 0;
            mPart.total = length.isValid() ? length.toLongLong() : -1;
            mBodyAccepted = true;
            return true;
        }
        if (code == 416) {
            startOver(QStringLiteral("the server cannot send from byte %1").arg(mResumeFrom));
            return false;
        }
        // Any other answer: whatever it means, the held bytes are not trusted any more.
        mLogger->network(QStringLiteral("Dropped kept part of %1: the server answered %2 to the range")
                             .arg(mPart.key.path)
                             .arg(code));
        mDropPart = true;
        return false;
    }
    mBodyAccepted = code == 200;
    if (mBodyAccepted)
        mPart.total = length.isValid() ? length.toLongLong() : -1;
    else
        mDropPart = true;
    return mBodyAccepted;
}

void TNetworkManager::startOver(const QString &why)
{
    mLogger->network(QStringLiteral("Dropped kept part of %1: %2; starting over").arg(mPart.key.path, why));
    // The answer is left from inside its own signal: it is ended once that signal is done.
    QNetworkReply *old = mReply;
    disconnect(old, nullptr, this, nullptr);
    mReply = nullptr;
    QFile::remove(mPart.metaPath);
    mPartFile.resize(0);
    mPartFile.seek(0);
    mDigest.reset();
    mResumeFrom = mBytesWritten = mCheckpointed = 0;
    mPart.total = -1;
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

void TNetworkManager::checkpointPart()
{
    if (!mBodyAccepted || mPart.total <= 0)
        return;
    if (mParts->checkpoint(mPart, mPartFile, mBytesWritten))
        mCheckpointed = mBytesWritten;
    mCheckpointClock.start();
}

void TNetworkManager::finishPart(TRequestStatus &status, const std::shared_ptr<TNetworkRequest> &request)
{
    mPartActive = false;
    mSink = request ? request->file.get() : nullptr;
    if (status == TRequestStatus::Success) {
        mPartFile.close();
        QFile::remove(mPart.metaPath);
        // The finished file is an ordinary file of this run's folder, like every other download.
        const QString target = request->file->fileName();
        bool moved = QFile::rename(mPart.dataPath, target);
        if (!moved) {
            moved = QFile::copy(mPart.dataPath, target);
            QFile::remove(mPart.dataPath);
        }
        if (!moved) {
            status = TRequestStatus::DeviceError;
            mLogger->network(
                QStringLiteral("Device error:could not move %1 to %2").arg(mPart.dataPath, target));
        }
        return;
    }
    if (mRefused && mPart.held > 0 && mBytesWritten == mPart.held) {
        // A portal's page is not the server's answer: the held bytes stay as they were recorded.
        mPartFile.close();
        return;
    }
    const bool keep = (status == TRequestStatus::ConnectionFailed || status == TRequestStatus::Cancelled) &&
                      mBodyAccepted && !mDropPart && !mRefused && !mOverLimit && mPart.total > 0 &&
                      mBytesWritten > 0 && mBytesWritten < mPart.total;
    if (keep && mParts->checkpoint(mPart, mPartFile, mBytesWritten)) {
        mPartFile.close();
        mLogger->network(QStringLiteral("Kept %1 of %2 bytes of %3 to resume")
                             .arg(mBytesWritten)
                             .arg(mPart.total)
                             .arg(request ? requestTypeName(request->type) : QString()));
        QStringList notes;
        mParts->prune(mPart.dataPath, &notes);
        logNotes(notes);
        return;
    }
    mPartFile.close();
    mParts->drop(mPart);
}
