/*
 * Implements the library service by turning each incoming event into one short-lived
 * TBookStateMachine and carrying out the effects it returns. A slot looks up the book's item in
 * the model and builds a fresh machine through machineFor, which passes the book record and the
 * library's single mNextGeneration counter. The machine changes the record in place and returns a
 * TBookEffects list, which carryOut works through in order. While suspended, the library ignores
 * answers and results; only the DeleteBook result still gets through. Per-book delete marks are
 * kept across events and attached to every file operation sent for the book.
 */
#include "library/tlibrary.h"

#include "ground/tground.h"
#include "ground/tlogger.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tlibraryconstants.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardItem>
#include <QTimer>

using namespace TLibraryConstants;

// mScanner is built from *mBooks, so mBooks must be declared before mScanner in the class;
// reordering the members would hand the scanner an unset pointer.
TLibrary::TLibrary(TGround &ground)
    : mGround(ground), mBooks(new TBookModelPublisher(this)), mLogger(TLogger::instance()),
      mScanner(*mBooks, mLogger, ground.pen(), ground.languages())
{
    registerBookMetaTypes();
}

TLibrary::~TLibrary() = default;

TBookModel &TLibrary::bookModel() const
{
    return mBooks->model();
}

// ---- service ----------------------------------------------------------------------------

void TLibrary::suspend()
{
    mSuspended = true;
    emit stopped();
}

void TLibrary::resume()
{
    mSuspended = false;
    emit resumed();
}

void TLibrary::startup()
{
    // Without the drive, nothing is scanned and the library stays suspended until resume or
    // restart clears the flag.
    if (!driveConnected) {
        mLogger->library(QStringLiteral("suspended - no Mivo drive"));
        mSuspended = true;
        emit stopped();
        return;
    }
    mLogger->library(QStringLiteral("initializing"));
    const QString folder = mGround.pen().bookFolderPath();
    // The folder scan comes before the wanted-list file and the added ids, so books already on the
    // pen are known first; a last book id of -1 means settings hold none.
    mScanner.parseBookFolder(folder);
    mScanner.parseTbdFile(folder);
    mScanner.addBookById(0);
    const int last = mGround.settings().lastBookId();
    if (last != -1)
        mScanner.addBookById(last);

    TBookModel &model = mBooks->model();
    // Every item of every column gets a check, which sends its first requests and operations.
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (QStandardItem *item = model.item(row, column))
                checkBook(item);
        }
    }
    if (QStandardItem *zero = model.bookItem(0))
        checkBook(zero);
}

void TLibrary::reset()
{
    // mNextGeneration is left alone here, so answers to requests made before the reset still
    // differ from later ones and are dropped as stale.
    mBooks->clearBooks();
    mLogger->library(QStringLiteral("Reset!"));
    mSuspended = true;
    emit stopped();
    emit resetComplete();
}

void TLibrary::restart()
{
    mSuspended = false;
    emit resumed();
    // Clears suspension first, because startup itself only sets it when the drive is missing.
    startup();
}

void TLibrary::setDriveConnected(bool val)
{
    driveConnected = val;
}

void TLibrary::deleteBook(int id)
{
    QStandardItem *item = mBooks->bookItem(id);
    const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
    // An unknown id still goes through the machine: a null book skips discarding downloads, and
    // carryOut gets a null item.
    carryOut(id, item, TBookStateMachine::deleteBook(environment(), mNextGeneration, id, book.get()));
}

void TLibrary::updateBookProgressBar(int id, qlonglong bytesRead, qlonglong bytesTotal)
{
    QStandardItem *item = mBooks->bookItem(id);
    // Without a known total (0, or -1 for a body of unknown length) there is no percentage.
    if (!item || bytesTotal <= 0)
        return;
    // The product is taken in 64 bits so large byte counts cannot overflow; for example, 512 of
    // 2048 bytes gives 51200 / 2048 = 25, and a read count beyond the total is capped at 100.
    mBooks->setBookProgress(
        item, int(qBound(qint64(0), qint64(bytesRead) * 100 / qint64(bytesTotal), qint64(100))));
}

// ---- book events ------------------------------------------------------------------------

void TLibrary::checkBook(QStandardItem *item)
{
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    if (!book)
        return;
    // The shared_ptr keeps the record alive while the machine, which holds only a reference to it,
    // handles the check.
    carryOut(TBookModel::bookId(item), item, machineFor(item, *book).checkBook());
}

void TLibrary::parseNetworkResponse(std::shared_ptr<TNetworkRequest> request)
{
    // While suspended, answers are dropped without changing any book.
    if (mSuspended || !request)
        return;
    const int id = request->parameters.bookId;
    QStandardItem *item = mBooks->bookItem(id);
    const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
    // A book deleted while its download ran: the answer changes nothing.
    if (!book)
        return;
    // The machine reads no files: a description that arrived comes to it as its bytes.
    std::optional<QByteArray> description;
    const bool isDescription =
        request->type == TRequestType::BookDescription || request->type == TRequestType::BookVersion;
    // If the file cannot be read, description stays empty, and the machine refuses the answer as
    // unreadable rather than parsing it.
    if (isDescription && request->status == TRequestStatus::Success && request->file) {
        QByteArray bytes;
        if (readSmallFile(request->file->fileName(), bytes))
            description = bytes;
    }
    carryOut(id, item, machineFor(item, *book).networkResponse(request, description));
}

void TLibrary::parseFileOperationResult(std::shared_ptr<TFileOperation> operation)
{
    if (!operation)
        return;
    const TFileOperationType kind = operation->kind;
    // The deletion result is handled before the suspension test, so the owner hears of it even
    // while the library is stopped.
    if (kind == TFileOperationType::DeleteBook) {
        deletionDone(*operation);
        return;
    }
    if (mSuspended)
        return;
    // Other operation kinds are not book-file work and are ignored.
    if (kind != TFileOperationType::CopyBookFile && kind != TFileOperationType::BookFileMD5 &&
        kind != TFileOperationType::WriteCache)
        return;
    const int id = operation->parameters.bookId.value_or(0);
    QStandardItem *item = mBooks->bookItem(id);
    const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
    // A result for a book deleted meanwhile changes nothing.
    if (!book)
        return;
    // One machine serves whichever of the three handlers the result's kind selects.
    TBookStateMachine machine = machineFor(item, *book);
    if (kind == TFileOperationType::CopyBookFile)
        carryOut(id, item, machine.copyResult(*operation));
    else if (kind == TFileOperationType::BookFileMD5)
        carryOut(id, item, machine.md5Result(*operation));
    else
        carryOut(id, item, machine.cacheWritten(*operation));
}

void TLibrary::deletionDone(const TFileOperation &operation)
{
    // The owner hears of it also while the library is suspended: the files are gone (or not)
    // either way.
    const int id = operation.parameters.bookId.value_or(0);
    // Both signals can fire for one deletion when some files were removed and others could not be.
    if (operation.parameters.removedFiles > 0)
        emit bookDeleted(id, true);
    if (operation.parameters.failedRemovals > 0)
        emit bookDeleted(id, false);
    // Only a deletion that succeeded can have freed room, so copies that failed for lack of space
    // are retried only then.
    if (operation.success && !mSuspended)
        retryFailedCopies();
}

void TLibrary::retryNetworkRequest(const std::shared_ptr<TNetworkRequest> &old)
{
    const int id = old->parameters.bookId;
    QStandardItem *item = mBooks->bookItem(id);
    const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
    if (!book)
        return;
    carryOut(id, item, machineFor(item, *book).retryDue(old));
}

// Each book gets spaceFreed; in the machine, only files in CopyFailed are put back to copying.
void TLibrary::retryFailedCopies()
{
    TBookModel &model = mBooks->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            QStandardItem *item = model.item(row, column);
            const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
            if (book)
                carryOut(TBookModel::bookId(item), item, machineFor(item, *book).spaceFreed());
        }
    }
}

// ---- the machine and its effects ----------------------------------------------------------

TBookStateMachine::Environment TLibrary::environment()
{
    TBookStateMachine::Environment environment;
    environment.bookFolderPath = mGround.pen().bookFolderPath();
    // The lambdas capture this and read the folder and serial number when called, whereas
    // bookFolderPath is read once when the environment is built.
    environment.tempFolderPath = [this] { return mGround.folders().tempFolderPath(); };
    environment.serialNumber = [this] { return mGround.hardware().serialNumberValue(); };
    environment.maxRequests = MaxRequests;
    return environment;
}

TBookStateMachine TLibrary::machineFor(QStandardItem *item, TBook &book)
{
    // Copying the machine is deleted, so the result is built in place by guaranteed copy elision,
    // both here and where the caller initialises a machine from it.
    return TBookStateMachine(environment(), mNextGeneration, TBookModel::bookId(item),
                             TBookModel::areaCode(item), book);
}

void TLibrary::carryOut(int id, QStandardItem *item, const TBookEffects &effects)
{
    using Kind = TBookEffects::Kind;
    // Effects run in the order the machine listed them.
    for (const TBookEffects::Effect &effect : effects.list()) {
        switch (effect.kind) {
        case Kind::Log:
            mLogger->library(id, effect.text);
            break;
        case Kind::SendRequest:
            emit sendNetworkRequest(effect.request);
            break;
        case Kind::SendOperation:
            // The mark is attached or raised before the operation leaves the thread, so the file
            // manager already sees the current mark when it starts the work.
            markOperation(*effect.operation);
            emit sendFileOperation(effect.operation);
            break;
        case Kind::SetTitle:
            mBooks->setBookTitle(item, effect.text);
            break;
        case Kind::SetCover:
            mBooks->setBookCover(item, effect.cover);
            break;
        case Kind::SetProgress:
            mBooks->setBookProgress(item, effect.progress);
            break;
        case Kind::BookUpdated:
            mBooks->notifyBookUpdated(item, effect.record);
            break;
        case Kind::DiscardDownload:
            discardDownload(effect.text);
            break;
        case Kind::ScheduleRetry:
            // With this as the context object, the retry is dropped if the library is destroyed
            // first; the lambda's shared_ptr keeps the old request alive until then.
            QTimer::singleShot(mRetryIntervalMs, this,
                               [this, request = effect.request] { retryNetworkRequest(request); });
            break;
        case Kind::StrikeWanted:
            mScanner.removeFromTbdFile(id, mGround.pen().bookFolderPath());
            break;
        case Kind::RemoveBook:
            mBooks->removeBook(id);
            // Cleared so that a later effect in the list cannot touch the removed item.
            item = nullptr;
            break;
        case Kind::DropRequests:
            emit dropBookRequests(id);
            break;
        }
    }
}

void TLibrary::markOperation(TFileOperation &operation)
{
    if (!operation.parameters.bookId.has_value())
        return;
    // The index operator inserts an empty pointer for a new id, so the mark is created the first
    // time the book sends any operation.
    std::shared_ptr<TBookDeleteMark> &mark = mDeleteMarks[operation.parameters.bookId.value_or(0)];
    if (!mark)
        mark = std::make_shared<TBookDeleteMark>();
    if (operation.kind == TFileOperationType::DeleteBook)
        mark->raise(operation.parameters.generation.value_or(0));
    else
        operation.parameters.deleteMark = mark;
}

void TLibrary::discardDownload(const QString &path)
{
    // An empty path means the file had no download to discard.
    if (path.isEmpty())
        return;
    // Only a download of ours: a file in its own numbered folder, never one in the book folder.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    static const QRegularExpression numbered(QStringLiteral("^\\d+$"));
    // For example, a file inside a temporary folder named 17 passes this test, while one whose
    // folder is not named only by digits, or is the pen's book folder, is left alone.
    if (!numbered.match(QFileInfo(folder).fileName()).hasMatch() ||
        folder == QDir(mGround.pen().bookFolderPath()).absolutePath())
        return;
    QFile::remove(info.absoluteFilePath());
    // QDir::rmdir removes only an empty folder, so a folder still holding other files stays.
    QDir().rmdir(folder);
}
