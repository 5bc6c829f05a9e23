#include "filesystem/tfilemanager.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "filesystem/tpartialfile.h"
#include "library/tbookfilename.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

TFileManager::TFileManager(QObject *parent) : QObject(parent), mLogger(TLogger::instance())
{
    registerFileOperationMetaTypes();
    // Queued, not direct: the next operation then starts from the event loop, so suspend,
    // reset and deleteBook arriving meanwhile are seen between two operations, and a long
    // queue never deepens the stack.
    connect(this, &TFileManager::finished, this, &TFileManager::checkQueue, Qt::QueuedConnection);
    connect(this, &TFileManager::wake, this, &TFileManager::checkQueue);
    // Posted now, delivered on the thread the manager is moved to once it runs.
    QMetaObject::invokeMethod(this, &TFileManager::removeLeftovers, Qt::QueuedConnection);
}

TFileManager::~TFileManager() = default;

const QStringList &TFileManager::systemFileNames()
{
    static const QStringList names = {
        "0.mp3",       "1.mp3",       "2.mp3",       "3.mp3",       "4.mp3",       "5.mp3",
        "6.mp3",       "7.mp3",       "8.mp3",       "9.mp3",       "beep.mp3",    "bf.mp3",
        "corrupt.mp3", "fw0.mp3",     "max.mp3",     "off.mp3",     "on.mp3",      "tbd.mp3",
        "tbd_20.mp3",  "tbd_33.mp3",  "tbd_34.mp3",  "tbd_35.mp3",  "tbd_44.mp3",  "tbd_48.mp3",
        "tbd_49.mp3",  "tbd_55.mp3",  "tbd_86.mp3",  "tbd_90.mp3",  "tbd_99.mp3",  "mivo_20.chm",
        "mivo_33.chm", "mivo_34.chm", "mivo_35.chm", "mivo_44.chm", "mivo_48.chm", "mivo_49.chm",
        "mivo_55.chm", "mivo_86.chm", "mivo_90.chm", "mivo_99.chm",
    };
    return names;
}

// ---- queue and lifecycle -----------------------------------------------------------------

void TFileManager::queue(std::shared_ptr<TFileOperation> operation)
{
    // Creators only use 0 to 2; anything else is served at the nearest level.
    const int priority = operation->priority;
    mQueue.append(std::move(operation), priority);
}

void TFileManager::appendOperation(std::shared_ptr<TFileOperation> operation)
{
    if (!operation)
        return;
    // The library's word that a book is gone. Everything it sent for the book before arrived
    // ahead of it (one queue from one thread): drop what still waits, and remove again what
    // ran between the user's delete and now.
    if (operation->kind == TFileOperationType::DeleteBook && operation->parameters.generation.has_value()) {
        const int id = operation->parameters.bookId.value_or(0);
        const quint64 mark = operation->parameters.generation.value_or(0);
        mDeletedBelow[id] = std::max(mDeletedBelow.value(id), mark);
        mQueue.removeIf(
            [this](const std::shared_ptr<TFileOperation> &op) { return supersededByDelete(*op); });
    }
    queue(std::move(operation));
    emit wake();
}

bool TFileManager::supersededByDelete(const TFileOperation &operation)
{
    if (operation.kind == TFileOperationType::DeleteBook || !operation.parameters.bookId.has_value() ||
        !operation.parameters.generation.has_value())
        return false;
    const int id = operation.parameters.bookId.value_or(0);
    const auto mark = mDeletedBelow.constFind(id);
    if (mark == mDeletedBelow.cend() || operation.parameters.generation.value_or(0) >= *mark)
        return false;
    mLogger->fileSystem(QStringLiteral("Dropping operation for deleted book %1: ").arg(id) + operation.path);
    return true;
}

void TFileManager::checkSystemFiles()
{
    queue(std::make_shared<TFileOperation>(TCore::instance()->bookFolderPath(),
                                           TFileOperationType::CheckSystemFiles, 2));
    emit wake();
}

void TFileManager::copyCDFSUpdate(QString path, QString md5)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::CopyCDFSUpdate, 2);
    if (!md5.isEmpty())
        operation->parameters.expectedMD5 = md5;
    queue(std::move(operation));
    emit wake();
}

void TFileManager::deleteBook(int id)
{
    mQueue.removeIf([id](const std::shared_ptr<TFileOperation> &op) { return op->parameters.bookId == id; });
    auto operation = std::make_shared<TFileOperation>(TCore::instance()->bookFolderPath(),
                                                      TFileOperationType::DeleteBook, 2);
    operation->parameters.bookId = id;
    queue(std::move(operation));
    emit wake();
}

void TFileManager::suspend()
{
    mPaused = true;
    emit stopped();
}

void TFileManager::reset()
{
    mQueue.clear();
    mLogger->fileSystem(QStringLiteral("Reset!"));
    mPaused = true;
    mLeftoversPending = true;
    emit stopped();
    emit resetComplete();
}

void TFileManager::restart()
{
    mPaused = false;
    emit resumed();
    emit wake();
}

void TFileManager::removeLeftovers()
{
    TCore *core = TCore::instance();
    const QString bookFolder = core->bookFolderPath();
    const QString penRoot = core->penRootPath();
    QStringList failed;
    QStringList removed;
    // Only on the pen itself: a pulled pen's mount folder on the computer's disk is left alone.
    for (const QString &folder : {bookFolder, penRoot}) {
        if (core->isOnPen(folder))
            removed += TPartialFile::removeLeftovers(folder, &failed);
    }
    removed += core->removeSettingsLeftovers();
    for (const QString &path : std::as_const(removed))
        mLogger->fileSystem(QStringLiteral("Removed leftover temporary file ") + path);
    for (const QString &path : std::as_const(failed))
        mLogger->fileSystem(QStringLiteral("Could not remove leftover temporary file ") + path);
    // Without a pen there is nothing to clean yet; try again before the next operation.
    mLeftoversPending = bookFolder.isEmpty();
}

void TFileManager::checkQueue()
{
    if (mCurrent || mPaused)
        return;
    if (mLeftoversPending)
        removeLeftovers();
    mCurrent = mQueue.takeNext();
    if (!mCurrent) {
        emit isBusy(false);
        emit stopped();
        return;
    }
    emit isBusy(true);
    const std::shared_ptr<TFileOperation> operation = mCurrent;
    if (supersededByDelete(*operation))
        operation->success = false;
    else
        execute(*operation);
    if (operation->kind == TFileOperationType::UpdateMD5)
        emit updateMD5Ready(operation);
    emit fileOperationReady(operation);
    mCurrent.reset();
    emit finished();
}

void TFileManager::execute(TFileOperation &operation)
{
    switch (operation.kind) {
    case TFileOperationType::BookFileMD5:
    case TFileOperationType::UpdateMD5:
        calculateMD5(operation);
        break;
    case TFileOperationType::DeleteBook:
        deleteBookFiles(operation);
        break;
    case TFileOperationType::WriteCache:
        writeCache(operation);
        break;
    case TFileOperationType::CheckSystemFiles:
        checkSystemFileList(operation);
        break;
    case TFileOperationType::DeleteFile:
        deleteFile(operation);
        break;
    default:
        copyFile(operation);
        break;
    }
}

// ---- the operations ------------------------------------------------------------------------

void TFileManager::copyFile(TFileOperation &operation)
{
    TCore *core = TCore::instance();
    const QString source = operation.path;
    const QString folder =
        operation.kind == TFileOperationType::CopyCDFSUpdate ? core->penRootPath() : core->bookFolderPath();
    const QString destination = QDir(folder).filePath(QFileInfo(source).fileName());
    mLogger->fileSystem(QStringLiteral("Copying ") + source + QStringLiteral(" to ") + destination);
    operation.success = false;
    operation.parameters.md5.reset();

    // What lands on the pen must be exactly what was verified. A source whose MD5 was taken as
    // it was downloaded is checked to be that very file, and the read-back is compared with it
    // byte for byte; without that, the read-back is hashed against the expected MD5 (or, with
    // none, against the bytes as they were written).
    const QByteArray expected = operation.parameters.expectedMD5.toLatin1().toLower();
    const QString identity = operation.parameters.sourceIdentity;
    const bool compare = !expected.isEmpty() && !identity.isEmpty();
    if (compare && TPartialFile::identity(source) != identity) {
        mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source +
                            QStringLiteral(": the file changed after it was verified"));
        return;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        mLogger->fileSystem(QStringLiteral("Could not open sourceFile ") + source);
        return;
    }
    const qint64 total = in.size();
    // Without a pen root the free space is unknown (-1) and every copy is refused.
    if (TCore::freeBytes(core->penRootPath()) < total) {
        mLogger->fileSystem(QStringLiteral("Not enough space for copy ") + source);
        const bool isBookFile = operation.kind == TFileOperationType::CopyBookFile;
        emit outOfSpace(isBookFile ? operation.parameters.bookId.value_or(0) : -1);
        return;
    }
    if (!core->isOnPen(folder)) {
        mLogger->fileSystem(QStringLiteral("Pen volume not present, not writing ") + destination);
        return;
    }
    // Written under a temporary name and moved over the destination only when complete and
    // verified, so the pen keeps either the old file or the whole new one.
    TPartialFile out;
    if (!out.open(folder)) {
        mLogger->fileSystem(QStringLiteral("Could not open destinationFile ") + destination);
        return;
    }

    QCryptographicHash hash(QCryptographicHash::Md5);
    QByteArray buffer(CopyChunkSize, Qt::Uninitialized);
    qint64 copied = 0;
    while (!in.atEnd()) {
        if (mStopFlag.load()) {
            mLogger->fileSystem(QStringLiteral("Copy operation stopped for ") + source);
            return;
        }
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0) {
            mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source + QLatin1Char(' ') +
                                in.errorString());
            return;
        }
        if (read == 0)
            break;
        if (out.file().write(buffer.constData(), read) != read) {
            mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source +
                                QStringLiteral(" on writing"));
            return;
        }
        if (expected.isEmpty())
            hash.addData(QByteArrayView(buffer.constData(), read));
        copied += read;
        switch (operation.kind) {
        case TFileOperationType::CopyBookFile:
            emit bookFileCopyProgress(operation.parameters.bookId.value_or(0), copied, total);
            break;
        case TFileOperationType::CopyCDFSUpdate:
            emit updateCopyProgress(copied, total);
            break;
        default:
            emit systemFileCopyProgress(copied, total);
            break;
        }
    }
    in.close();
    const QByteArray wanted = expected.isEmpty() ? hash.result().toHex() : expected;
    if (!core->isOnPen(folder)) {
        mLogger->fileSystem(QStringLiteral("Pen volume not present, not writing ") + destination);
        return;
    }
    // The last moment to notice that the book was deleted meanwhile.
    if (supersededByDelete(operation))
        return;
    QByteArray readBack;
    const auto verdict = compare ? out.commitCompared(
                                       destination, source,
                                       [&] { return TPartialFile::identity(source) == identity; }, &mStopFlag)
                                 : out.commitVerified(destination, wanted, &mStopFlag, &readBack);
    switch (verdict) {
    case TPartialFile::Verdict::Committed:
        break;
    case TPartialFile::Verdict::Stopped:
        mLogger->fileSystem(QStringLiteral("Copy operation stopped for ") + source);
        return;
    case TPartialFile::Verdict::Mismatch:
        if (compare)
            mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source +
                                QStringLiteral(": what the pen reads back differs from the verified file"));
        else
            mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source +
                                QStringLiteral(": md5 ") + QString::fromLatin1(readBack) +
                                QStringLiteral(" instead of ") + QString::fromLatin1(wanted));
        return;
    case TPartialFile::Verdict::ReadFailed:
        mLogger->fileSystem(QStringLiteral("Copy operation failed for ") + source +
                            QStringLiteral(": the pen does not read back what was written to ") +
                            destination);
        return;
    default:
        mLogger->fileSystem(QStringLiteral("Could not replace destinationFile ") + destination);
        return;
    }
    mLogger->fileSystem(QStringLiteral("Successfully copied ") + source + QStringLiteral(" to ") +
                        destination);
    operation.parameters.md5 = QString::fromLatin1(wanted);
    operation.success = true;
}

void TFileManager::calculateMD5(TFileOperation &operation)
{
    const QString path = operation.path;
    mLogger->fileSystem(QStringLiteral("Calculating md5 for ") + path);
    QString result;
    bool complete = true;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        QCryptographicHash hash(QCryptographicHash::Md5);
        QByteArray buffer(MD5ChunkSize, Qt::Uninitialized);
        while (!file.atEnd()) {
            if (mStopFlag.load()) {
                mLogger->fileSystem(QStringLiteral("Calculation of md5 stopped for ") + path);
                complete = false;
                break;
            }
            const qint64 read = file.read(buffer.data(), buffer.size());
            if (read < 0) {
                mLogger->fileSystem(QStringLiteral("Could not read file for md5 ") + path + QLatin1Char(' ') +
                                    file.errorString());
                complete = false;
                break;
            }
            if (read == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), read));
        }
        file.close();
        // A digest of part of a file would pass for the file's own; report nothing instead.
        if (complete)
            result = QString::fromLatin1(hash.result().toHex());
    }
    operation.parameters.md5 = result;
    if (!complete)
        return;
    mLogger->fileSystem(QStringLiteral("Successfully calculated md5 for ") + path + QLatin1Char(' ') +
                        result);
    // A file that cannot be opened still counts as done: the empty result tells the receiver.
    operation.success = true;
}

void TFileManager::deleteBookFiles(TFileOperation &operation)
{
    const int id = operation.parameters.bookId.value_or(0);
    // An empty path would name the working folder; never delete anything there.
    // Nor anywhere but on the pen: a pulled pen's mount folder may still hold a copy.
    const bool onPen = !operation.path.isEmpty() && TCore::instance()->isOnPen(operation.path);
    const QStringList names =
        onPen ? QDir(operation.path).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)
              : QStringList();
    mLogger->fileSystem(QStringLiteral("Deleting book file for id %1").arg(id));
    operation.success = onPen;
    if (!onPen)
        mLogger->fileSystem(QStringLiteral("Pen volume not present, not deleting in ") + operation.path);
    const QDir folder(operation.path);
    for (const QString &name : names) {
        if (mStopFlag.load()) {
            mLogger->fileSystem(QStringLiteral("Deleting book files stopped for id %1").arg(id));
            operation.success = false;
            return;
        }
        const QRegularExpressionMatch match = bookFileNamePattern().match(name);
        if (!match.hasMatch() || match.captured(1).toInt() != id)
            continue;
        const bool removed = QFile::remove(folder.filePath(name));
        if (removed) {
            mLogger->fileSystem(QStringLiteral("Deleted ") + name);
        } else {
            mLogger->fileSystem(QStringLiteral("Delete failed for ") + name);
            operation.success = false;
        }
        emit deleteBookOperationComplete(id, removed);
    }
}

void TFileManager::deleteFile(TFileOperation &operation)
{
    const QString path = operation.path;
    const QFileInfo info(path);
    // Only a book file, and only on the pen.
    operation.success = !path.isEmpty() && bookFileNamePattern().match(info.fileName()).hasMatch() &&
                        TCore::instance()->isOnPen(info.absolutePath());
    if (!operation.success) {
        mLogger->fileSystem(QStringLiteral("Not deleting ") + path);
        return;
    }
    if (info.exists() && !QFile::remove(path)) {
        mLogger->fileSystem(QStringLiteral("Delete failed for ") + info.fileName());
        operation.success = false;
        return;
    }
    TPartialFile::syncFolder(info.absolutePath());
    mLogger->fileSystem(QStringLiteral("Deleted ") + info.fileName());
}

void TFileManager::writeCache(TFileOperation &operation)
{
    const QString path = operation.path;
    mLogger->fileSystem(QStringLiteral("Updating book cache at ") + path);
    operation.success = false;
    TPartialFile out;
    const QString folder = QFileInfo(path).absolutePath();
    if (path.isEmpty() || !TCore::instance()->isOnPen(folder) || !out.open(folder)) {
        mLogger->fileSystem(QStringLiteral("Could not open cache file for writing ") + path);
        return;
    }
    const TFileOperationParameters &md5s = operation.parameters;
    // CR LF on every platform: the pen and other computers read this file as Windows writes it.
    const QString text = QStringLiteral("CachedContainerMD5: ") + md5s.cachedContainerMD5 +
                         QStringLiteral("\r\nCachedThumbMD5: ") + md5s.cachedThumbMD5 +
                         QStringLiteral("\r\nCachedScriptMD5: ") + md5s.cachedScriptMD5 +
                         QStringLiteral("\r\n");
    const QByteArray bytes = text.toUtf8();
    if (out.file().write(bytes) != bytes.size()) {
        mLogger->fileSystem(QStringLiteral("Could not write cache file ") + path);
        return;
    }
    if (!out.commit(path)) {
        mLogger->fileSystem(QStringLiteral("Could not write cache file ") + path);
        return;
    }
    operation.success = true;
    mLogger->fileSystem(QStringLiteral("Successfully updated book cache at ") + path);
}

void TFileManager::checkSystemFileList(TFileOperation &operation)
{
    const QString path = operation.path;
    mLogger->fileSystem(QStringLiteral("Checking system files at ") + path);
    operation.success = false;
    // Without a book folder the names would resolve against the working folder.
    if (path.isEmpty())
        return;
    const QDir folder(path);
    for (const QString &name : systemFileNames()) {
        if (mStopFlag.load()) {
            mLogger->fileSystem(QStringLiteral("Checking system files stopped at ") + path);
            return;
        }
        const QString full = folder.filePath(name);
        QFile file(full);
        const bool usable = QFileInfo(full).isFile() && file.open(QIODevice::ReadOnly) && file.size() > 0;
        if (!usable) {
            mLogger->fileSystem(QStringLiteral("System file missing or broken ") + full);
            emit systemFileMissing(name);
        }
    }
    mLogger->fileSystem(QStringLiteral("Finished checking system files at ") + path);
    operation.success = true;
}
