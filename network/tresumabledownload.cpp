#include "network/tresumabledownload.h"

#include "ground/tlogger.h"

#include "network/thashpipe.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>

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

TResumableDownload::TResumableDownload(TPartialStore *parts, qint64 checkpointBytes, int checkpointMs)
    : mLogger(TLogger::instance()), mParts(parts), mCheckpointBytes(checkpointBytes),
      mCheckpointMs(checkpointMs)
{
}

TResumableDownload::~TResumableDownload()
{
    release();
}

// The part is no longer being written: it counts among the kept parts as any other.
void TResumableDownload::release()
{
    if (!mPart.dataPath.isEmpty())
        mParts->setWriting(mPart.dataPath, false);
}

bool TResumableDownload::isResumable(TRequestType type)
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

TPartialStore::Key TResumableDownload::partKey(const TNetworkRequest &request)
{
    TPartialStore::Key key;
    key.path = TPartialStore::keyPath(request.url);
    if (request.type == TRequestType::AppUpdate || request.type == TRequestType::CDFSUpdate) {
        const TVersionInfo info = request.parameters.versionInfo;
        key.md5 = info.md5Checksum.trimmed().toLower();
        bool ok = false;
        const qint64 size = info.size.trimmed().toLongLong(&ok);
        key.size = ok && size >= 0 ? size : -1;
    } else {
        key.md5 = request.parameters.expectedMD5.trimmed().toLower();
    }
    return key;
}

void TResumableDownload::logNotes(const QStringList &notes)
{
    for (const QString &note : notes)
        mLogger->network(note);
}

bool TResumableDownload::open(const TNetworkRequest &request, THashPipe &digest, QByteArray &buffer)
{
    if (!isResumable(request.type) || !mParts->isUsable())
        return false;
    const TPartialStore::Key key = partKey(request);
    // Two transfers of one file (a retry while the first still runs) must not share its part.
    if (mParts->isWriting(mParts->dataPath(key.path)))
        return false;
    QStringList notes;
    mPart = mParts->open(key, &notes);
    mParts->setWriting(mPart.dataPath, true);
    logNotes(notes);
    mType = request.type;
    mFile.setFileName(mPart.dataPath);
    if (!mFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        // Without a kept part the download still works, from the first byte, as before.
        mLogger->network(QStringLiteral("Could not keep a part of ") + requestTypeName(request.type) +
                         QStringLiteral(": ") + mFile.errorString());
        mParts->drop(mPart);
        release();
        return false;
    }
    if (buffer.size() < 1048576)
        buffer.resize(1048576);
    qint64 hashed = 0;
    while (hashed < mPart.held) {
        const qint64 n = mFile.read(buffer.data(), qMin<qint64>(buffer.size(), mPart.held - hashed));
        if (n <= 0)
            break;
        digest.addNow(QByteArrayView(buffer.constData(), n));
        hashed += n;
    }
    if (hashed != mPart.held) {
        mLogger->network(QStringLiteral("Dropped kept part of %1: it could not be read: %2")
                             .arg(mPart.key.path, mFile.errorString()));
        digest.reset();
        mPart.held = 0;
        mPart.total = -1;
    }
    // Only a part with bytes is cut: truncating even an empty file makes ext4 write the whole
    // download out at its close.
    if (mPart.held == 0 && mFile.size() != 0)
        mFile.resize(0);
    mFile.seek(mPart.held);
    mCheckpointed = mPart.held;
    mActive = true;
    mCheckpointClock.start();
    return true;
}

// The part's bytes go; forget: its record too, so a run killed now finds nothing to resume.
void TResumableDownload::empty(bool forget)
{
    if (forget)
        QFile::remove(mPart.metaPath);
    mFile.resize(0);
    mFile.seek(0);
    mCheckpointed = 0;
}

TResumableDownload::Head TResumableDownload::judgeHead(const QNetworkReply &reply, int code, bool rangeAsked,
                                                       qint64 resumeFrom)
{
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    if (rangeAsked) {
        QString why;
        if (code == 206) {
            const QByteArray range = reply.rawHeader("Content-Range");
            qint64 start = 0, end = 0, total = 0;
            if (parseContentRange(range, &start, &end, &total) && start == resumeFrom && end == total - 1 &&
                total == mPart.total)
                return Head::Append;
            why = QStringLiteral("the answer's range \"%1\" does not continue byte %2 of %3")
                      .arg(QString::fromLatin1(range))
                      .arg(resumeFrom)
                      .arg(mPart.total);
        } else if (code == 200) {
            // The server ignores ranges: this answer is the whole file.
            mLogger->network(QStringLiteral("Server sent the whole %1 instead of the rest, starting over")
                                 .arg(requestTypeName(mType)));
            empty(false);
            mPart.total = length.isValid() ? length.toLongLong() : -1;
            return Head::Whole;
        } else if (code == 416) {
            why = QStringLiteral("the server cannot send from byte %1").arg(resumeFrom);
        } else {
            // Any other answer: whatever it means, the held bytes are not trusted any more.
            mLogger->network(QStringLiteral("Dropped kept part of %1: the server answered %2 to the range")
                                 .arg(mPart.key.path)
                                 .arg(code));
            mDrop = true;
            return Head::Dropped;
        }
        mLogger->network(
            QStringLiteral("Dropped kept part of %1: %2; starting over").arg(mPart.key.path, why));
        empty(true);
        mPart.total = -1;
        return Head::StartOver;
    }
    if (code != 200) {
        mDrop = true;
        return Head::Rejected;
    }
    mPart.total = length.isValid() ? length.toLongLong() : -1;
    return Head::Append;
}

bool TResumableDownload::makeRoom()
{
    if (!mActive || mPart.total < 0)
        return true; // without an announced length nothing is kept (see finish)
    QStringList notes;
    const bool fits = mParts->prune(mPart.dataPath, mPart.total, &notes);
    logNotes(notes);
    return fits;
}

bool TResumableDownload::handOver(QFile &target, qint64 length, QByteArray &buffer)
{
    if (!mActive)
        return false;
    // Read through a file of its own: the part's position and its last error stay as they are.
    QFile part(mPart.dataPath);
    bool copied = part.open(QIODevice::ReadOnly);
    for (qint64 done = 0; copied && done < length;) {
        const qint64 n = part.read(buffer.data(), qMin<qint64>(buffer.size(), length - done));
        copied = n > 0 && target.write(buffer.constData(), n) == n;
        done += n;
    }
    if (!copied)
        return false;
    part.close();
    mActive = false;
    mFile.close();
    mParts->drop(mPart);
    release();
    return true;
}

void TResumableDownload::checkpointIfDue(qint64 written, bool accepted)
{
    // A run killed now loses at most the bytes since the last record: about half a second's worth.
    if (mActive && written - mCheckpointed >= mCheckpointBytes && mCheckpointClock.elapsed() >= mCheckpointMs)
        checkpoint(written, accepted);
}

void TResumableDownload::checkpoint(qint64 written, bool accepted)
{
    if (!accepted || mPart.total <= 0)
        return;
    if (mParts->checkpoint(mPart, mFile, written))
        mCheckpointed = written;
    mCheckpointClock.start();
}

void TResumableDownload::finish(TRequestStatus &status, const std::shared_ptr<TNetworkRequest> &request,
                                const Answer &answer)
{
    const auto released = qScopeGuard([this] { release(); });
    mActive = false;
    if (status == TRequestStatus::Success) {
        mFile.close();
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
    if (answer.refused && !mDrop && mPart.held > 0 && answer.written == mPart.held) {
        // A portal's page is not the server's answer: the held bytes stay as they were recorded.
        mFile.close();
        return;
    }
    const bool keep = (status == TRequestStatus::ConnectionFailed || status == TRequestStatus::Cancelled) &&
                      answer.accepted && !mDrop && !answer.refused && !answer.overLimit && mPart.total > 0 &&
                      answer.written > 0 && answer.written < mPart.total;
    QStringList notes;
    // Room is made before the sync: a part that cannot be kept is not worth one.
    if (keep && mParts->prune(mPart.dataPath, answer.written, &notes) &&
        mParts->checkpoint(mPart, mFile, answer.written)) {
        logNotes(notes);
        mFile.close();
        mLogger->network(QStringLiteral("Kept %1 of %2 bytes of %3 to resume")
                             .arg(answer.written)
                             .arg(mPart.total)
                             .arg(request ? requestTypeName(request->type) : QString()));
        return;
    }
    logNotes(notes);
    mFile.close();
    mParts->drop(mPart);
}
