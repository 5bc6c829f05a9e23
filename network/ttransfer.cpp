// TTransfer from its start to its last byte: the local file, the request (a range request when
// a kept part holds the first bytes), the head of the answer, the body as it arrives and its
// progress. Its end is in ttransferend.cpp.
#include "network/ttransfer.h"

#include "ground/tlogger.h"
#include "network/tresumabledownload.h"

#include <QFile>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace
{

QString networkErrorName(QNetworkReply::NetworkError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

} // namespace

TTransfer::TTransfer(std::shared_ptr<TNetworkRequest> request, const TTransferContext &context,
                     QObject *parent)
    : QObject(parent), mRequest(std::move(request)), mContext(context), mLogger(TLogger::instance()),
      mStallTimer(new QTimer(this)), mDigest(context.hashPool),
      mResume(
          std::make_unique<TResumableDownload>(context.parts, context.checkpointBytes, context.checkpointMs))
{
    mStallTimer->setSingleShot(true);
    connect(mStallTimer, &QTimer::timeout, this, &TTransfer::onStalled);
}

TTransfer::~TTransfer()
{
    shutdown();
}

bool TTransfer::isLarge(TRequestType type)
{
    return type == TRequestType::BookContainer || type == TRequestType::AppUpdate ||
           type == TRequestType::CDFSUpdate;
}

qint64 TTransfer::sizeLimit(TRequestType type)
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

QString TTransfer::typeName() const
{
    return requestTypeName(mRequest->type);
}

void TTransfer::start(const QUrl &url, const QString &localPath, const QString &openError)
{
    mUrl = url;
    mOpenError = openError;
    mRequest->file.reset();
    mRequest->file = std::make_unique<QFile>(localPath);
    mSink = mRequest->file.get();
    // A resumable file is written to its kept part and moved into its folder once whole.
    if (mOpenError.isEmpty() && !openPart() &&
        !mRequest->file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
        mOpenError = mRequest->file->errorString();

    mLogger->network(QStringLiteral("Downloading ") + typeName() + QStringLiteral(" from ") +
                     mUrl.toString());
    if (!mOpenError.isEmpty()) {
        // Nothing could be stored: end as a device error instead of a download to nowhere.
        QMetaObject::invokeMethod(this, &TTransfer::finishUnstarted, Qt::QueuedConnection);
        return;
    }
    sendGet();
    emit started();
    if (mResumeFrom > 0 && mResume->total() > 0)
        emit progress(mResumeFrom, mResume->total()); // the bar starts at the bytes already held
}

bool TTransfer::openPart()
{
    if (!mResume->open(*mRequest, mDigest, mReadBuffer))
        return false;
    mResumeFrom = mBytesWritten = mResume->held();
    mSink = mResume->file();
    return true;
}

void TTransfer::sendGet()
{
    QNetworkRequest get(mUrl);
    mRangeAsked = mResumeFrom > 0;
    if (mRangeAsked) {
        get.setRawHeader("Range", "bytes=" + QByteArray::number(mResumeFrom) + '-');
        mLogger->network(QStringLiteral("Resuming %1 from byte %2 of %3")
                             .arg(typeName())
                             .arg(mResumeFrom)
                             .arg(mResume->total()));
    }
    mReply = mContext.access->get(get);
    mReply->setReadBufferSize(ReadBufferSize);
    connect(mReply, &QNetworkReply::metaDataChanged, this, &TTransfer::onHead);
    connect(mReply, &QNetworkReply::readyRead, this, &TTransfer::onData);
    connect(mReply, &QNetworkReply::downloadProgress, this, &TTransfer::onProgress);
    connect(mReply, &QNetworkReply::finished, this, &TTransfer::onFinished);
    connect(mReply, &QNetworkReply::errorOccurred, this, [this](QNetworkReply::NetworkError error) {
        mLogger->network(QStringLiteral("Network error occured for ") + typeName() +
                         QStringLiteral(" from ") + mRequest->url + QStringLiteral(": ") +
                         networkErrorName(mStalled ? QNetworkReply::TimeoutError : error));
    });
    connect(mReply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            mLogger->network(QStringLiteral("SSL error occured for ") + typeName() +
                             QStringLiteral(" from ") + mRequest->url + QStringLiteral(": ") +
                             error.errorString());
    });
    mStallTimer->start(mContext.stallTimeoutMs);
}

void TTransfer::onHead()
{
    if (!mReply || sender() != mReply)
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
        mLogger->network(QStringLiteral("Refused an HTML page (%1) as ").arg(type) + typeName() +
                         QStringLiteral(" from ") + mRequest->url);
        refuse();
        return;
    }
    // Only 200 brings the file, and 206 the rest asked for. Any other success (204 No Content,
    // 203 from a rewriting proxy, a 206 nobody asked for) is not the file: the download fails.
    if (success && code != 200 && !(code == 206 && mRangeAsked)) {
        mLogger->network(QStringLiteral("Refused status %1 as ").arg(code) + typeName() +
                         QStringLiteral(" from ") + mRequest->url);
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
        leavePart(QStringLiteral("%1 of %2 bytes cannot be kept").arg(typeName()).arg(mResume->total()));
}

bool TTransfer::leavePart(const QString &why)
{
    QFile *file = mRequest->file.get();
    if (!file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        mLogger->network(why + QStringLiteral(", nor written to ") + file->fileName() + QStringLiteral(": ") +
                         file->errorString());
        return false;
    }
    if (mReadBuffer.size() < ReadBufferSize)
        mReadBuffer.resize(ReadBufferSize);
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
void TTransfer::startOver()
{
    // The answer is left from inside its own signal: it is ended once that signal is done.
    QNetworkReply *old = mReply;
    disconnect(old, nullptr, this, nullptr);
    mReply = nullptr;
    mDigest.reset();
    mResumeFrom = mBytesWritten = 0;
    mBodyAccepted = false;
    QMetaObject::invokeMethod(
        this,
        [this, old] {
            if (!old->isFinished())
                old->abort();
            old->deleteLater();
            if (mReply || mEnded)
                return;
            sendGet();
            if (mCancelled)
                mReply->abort(); // cancelled meanwhile: ends as such
        },
        Qt::QueuedConnection);
}

// ---- the body ---------------------------------------------------------------------------

qint64 TTransfer::bodyLimit() const
{
    qint64 limit = sizeLimit(mRequest->type);
    const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = mReply->rawHeader("Content-Encoding").trimmed().toLower();
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity"))
        limit = qMin(limit, mResumeFrom + length.toLongLong());
    return limit;
}

bool TTransfer::writeAvailable()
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
                                                       .arg(typeName(), file->errorString())))
                return false;
            file = mSink;
            done = 0;
        }
        mBytesWritten += n;
        mDigest.add(block);
    }
    mResume->checkpointIfDue(mBytesWritten, mBodyAccepted);
    return true;
}

void TTransfer::onData()
{
    if (!mReply || !mSink || !mSink->isOpen() || mReply->bytesAvailable() <= 0 || mRefused || mWaitingForHash)
        return;
    mStallTimer->start(mContext.stallTimeoutMs);
    // The hashing is behind: the reply's buffer fills and holds the sender back until it catches up.
    if (mDigest.pending() > THashPipe::MaxPendingBytes) {
        mWaitingForHash = true;
        mDigest.notifyWhenDrained(this, [this] {
            mWaitingForHash = false;
            onData();
        });
        return;
    }
    if (writeAvailable())
        return;
    if (mOverLimit) {
        mLogger->network(QStringLiteral("Download too large for ") + typeName() + QStringLiteral(" from ") +
                         mRequest->url + QStringLiteral(", more than %1 bytes").arg(bodyLimit()));
    } else {
        mLogger->network(QStringLiteral("Device error occured for ") + typeName() + QStringLiteral(" from ") +
                         mRequest->url);
        mWriteFailed = true;
    }
    mReply->abort(); // ends the download at once; nothing of this reply may be touched after it
}

void TTransfer::onProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
    if (mEnded)
        return;
    mStallTimer->start(mContext.stallTimeoutMs);
    // A resumed download reports the whole file.
    bytesReceived += mResumeFrom;
    if (bytesTotal >= 0)
        bytesTotal += mResumeFrom;
    emit progress(bytesReceived, bytesTotal);
}

void TTransfer::onStalled()
{
    if (!mReply)
        return;
    mStalled = true;
    mReply->abort();
}

void TTransfer::cancel()
{
    mCancelled = true;
    if (mReply)
        mReply->abort();
}

void TTransfer::dropPart()
{
    mResume->drop(); // nobody will ask for the rest
}
