#include "filesystem/tfilemanager.h"

#include "ground/tpenlocation.h"
#include "ground/tpensettings.h"
#include "ground/tlogger.h"
#include "filesystem/tfilemd5.h"
#include "ground/tpartialfile.h"
#include "filesystem/tpencopy.h"

TFileManager::TFileManager(TPenLocation &pen, TPenSettings &settings, QObject *parent)
    : QObject(parent), mPen(pen), mSettings(settings), mLogger(TLogger::instance())
{
    registerFileOperationMetaTypes();
    // Queued, not direct: the next operation then starts from the event loop, so suspend,
    // reset and a deletion arriving meanwhile are seen between two operations, and a long
    // queue never deepens the stack.
    connect(this, &TFileManager::finished, this, &TFileManager::checkQueue, Qt::QueuedConnection);
    connect(this, &TFileManager::wake, this, &TFileManager::checkQueue);
    // Posted now, delivered on the thread the manager is moved to once it runs.
    QMetaObject::invokeMethod(this, &TFileManager::removeLeftovers, Qt::QueuedConnection);
}

TFileManager::~TFileManager() = default;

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
    // The library's word that a book is gone; it raised the book's mark before sending it.
    // What still waits for the book would only be dropped when its turn comes: drop it now.
    if (operation->kind == TFileOperationType::DeleteBook)
        mQueue.removeIf(
            [this](const std::shared_ptr<TFileOperation> &op) { return supersededByDelete(*op); });
    queue(std::move(operation));
    reportPenWork();
    emit wake();
}

bool TFileManager::writesToPen(const TFileOperation &operation)
{
    switch (operation.kind) {
    case TFileOperationType::BookFileMD5:
    case TFileOperationType::UpdateMD5:
    case TFileOperationType::CheckSystemFiles:
        return false;
    default:
        return true;
    }
}

void TFileManager::reportPenWork()
{
    const bool pending =
        (mCurrent && writesToPen(*mCurrent)) ||
        mQueue.anyOf([](const std::shared_ptr<TFileOperation> &op) { return writesToPen(*op); });
    if (pending == mPenWorkPending)
        return;
    mPenWorkPending = pending;
    emit penWorkPending(pending);
}

bool TFileManager::supersededByDelete(const TFileOperation &operation)
{
    const std::shared_ptr<TBookDeleteMark> &mark = operation.parameters.deleteMark;
    if (operation.kind == TFileOperationType::DeleteBook || !mark || !operation.parameters.generation.has_value() ||
        !mark->supersedes(operation.parameters.generation.value_or(0)))
        return false;
    mLogger->fileSystem(QStringLiteral("Dropping operation for deleted book %1: ")
                            .arg(operation.parameters.bookId.value_or(0)) +
                        operation.path);
    return true;
}

TPartialFile::RenameGuard TFileManager::deleteGuard(const TFileOperation &operation)
{
    const std::shared_ptr<TBookDeleteMark> mark = operation.parameters.deleteMark;
    if (!mark || !operation.parameters.generation.has_value())
        return {};
    return [mark,
            generation = operation.parameters.generation.value_or(0)](const std::function<void()> &rename) {
        return mark->placeUnlessSuperseded(generation, rename);
    };
}

void TFileManager::checkSystemFiles()
{
    queue(std::make_shared<TFileOperation>(mPen.bookFolderPath(),
                                           TFileOperationType::CheckSystemFiles, 2));
    emit wake();
}

void TFileManager::copyCDFSUpdate(QString path, QString md5)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::CopyCDFSUpdate, 2);
    if (!md5.isEmpty())
        operation->parameters.expectedMD5 = md5;
    queue(std::move(operation));
    reportPenWork();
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
    reportPenWork();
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
    const QString bookFolder = mPen.bookFolderPath();
    const QString penRoot = mPen.penRootPath();
    QStringList failed;
    QStringList removed;
    // Only on the pen itself: a pulled pen's mount folder on the computer's disk is left alone.
    for (const QString &folder : {bookFolder, penRoot}) {
        if (mPen.isOnPen(folder))
            removed += TPartialFile::removeLeftovers(folder, &failed);
    }
    removed += mSettings.removeLeftovers();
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
    reportPenWork();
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

// ---- copies and MD5s -----------------------------------------------------------------------

void TFileManager::copyFile(TFileOperation &operation)
{
    const bool isUpdate = operation.kind == TFileOperationType::CopyCDFSUpdate;
    TPenCopy copy(mPen, operation.path, isUpdate ? mPen.penRootPath() : mPen.bookFolderPath(), CopyChunkSize,
                  mStopFlag, mLogger);
    copy.setExpected(operation.parameters.expectedMD5, operation.parameters.sourceIdentity);
    copy.setRenameGuard(deleteGuard(operation));
    operation.success = false;
    operation.parameters.md5.reset();
    const TPenCopy::Outcome outcome =
        copy.run([&](qint64 copied, qint64 total) { reportCopyProgress(operation, copied, total); },
                 [&] { return supersededByDelete(operation); });
    if (outcome == TPenCopy::Outcome::OutOfSpace) {
        const bool isBookFile = operation.kind == TFileOperationType::CopyBookFile;
        emit outOfSpace(isBookFile ? operation.parameters.bookId.value_or(0) : -1);
    }
    if (outcome != TPenCopy::Outcome::Copied)
        return;
    operation.parameters.md5 = copy.md5();
    operation.success = true;
}

void TFileManager::reportCopyProgress(const TFileOperation &operation, qint64 copied, qint64 total)
{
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

void TFileManager::calculateMD5(TFileOperation &operation)
{
    const std::optional<QString> md5 = TFileMD5::calculate(operation.path, MD5ChunkSize, mStopFlag, mLogger);
    // A file that cannot be opened or read, or a calculation stopped halfway, has no digest:
    // a failure, which the receiver answers by fetching the file again.
    operation.parameters.md5 = md5;
    operation.success = md5.has_value();
}
