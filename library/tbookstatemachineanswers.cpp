// The answers TBookStateMachine takes: downloads, file-operation results, retries that are due,
// freed space and the book's deletion.
#include "library/tbookstatemachine.h"

#include "library/tlibraryconstants.h"

#include <QDir>

using namespace TLibraryConstants;

bool TBookStateMachine::isStale(TBookFileType type, std::optional<quint64> generation, const QString &what,
                                const QString &path)
{
    if (generation && *generation == mBook.files[type].generation)
        return false;
    log(QStringLiteral("Dropping stale ") + what + QStringLiteral(" for ") + bookFileTypeName(type));
    mEffects.discardDownload(path);
    return true;
}

// ---- downloads ----------------------------------------------------------------------------

TBookEffects TBookStateMachine::networkResponse(const std::shared_ptr<TNetworkRequest> &request,
                                                const std::optional<QByteArray> &description)
{
    const QString downloaded = request->file ? request->file->fileName() : QString();
    // Only the file's current request counts: an answer to an earlier one (a new edition, a
    // retry from before a reset) must not move the file back to an earlier state.
    if (isStale(chargedType(request->type), request->parameters.generation, QStringLiteral("response"),
                request->status == TRequestStatus::Success ? downloaded : QString()))
        return take();

    const bool isDescription =
        request->type == TRequestType::BookDescription || request->type == TRequestType::BookVersion;
    if (request->status == TRequestStatus::Success && isDescription) {
        // Only a real description reaches the pen or changes the book: not a network's login
        // page, nor anything else a wrong server sends.
        const QString problem =
            description ? descriptionProblem(*description) : QStringLiteral("cannot be read");
        if (!problem.isEmpty()) {
            log(QStringLiteral("Refusing downloaded description (") + problem + QStringLiteral("): ") +
                downloaded);
            mEffects.discardDownload(downloaded);
            downloadFailed(request, TRequestStatus::DeviceError);
            afterFailure();
            return take();
        }
    }
    if (request->status != TRequestStatus::Success) {
        downloadFailed(request, request->status);
        afterFailure();
        return take();
    }

    switch (request->type) {
    case TRequestType::BookDescription:
        mBook.parseDescription(*description);
        mEffects.setTitle(mBook.name);
        mBook.files[TBookFileType::Description].downloadPath = downloaded;
        mBook.files[TBookFileType::Description].state = TBookState::CopyingToPen;
        mOrders.copy(TBookFileType::Description);
        bookUpdated();
        break;
    case TRequestType::BookThumbnail:
    case TRequestType::BookContainer:
    case TRequestType::BookScript: {
        const TBookFileType type = chargedType(request->type);
        TBookFile &file = mBook.files[type];
        file.state = TBookState::CheckingDownloadedMD5;
        file.downloadPath = downloaded;
        file.downloadIdentity = request->parameters.identity;
        // The network manager hashed the body as it arrived; the copy verifies the bytes again
        // as the pen reads them back, so the file is not read a third time here.
        const QString digest = request->parameters.md5;
        if (digest.isEmpty()) {
            mOrders.md5(downloaded, type, constantsFor(type).md5Priority, file.generation);
        } else {
            file.calculatedMD5 = digest;
            check();
            return take();
        }
        bookUpdated();
        break;
    }
    case TRequestType::BookConfirm:
        bookUpdated();
        break;
    case TRequestType::BookVersion:
        checkVersion(downloaded, *description);
        bookUpdated();
        break;
    default:
        break;
    }
    return take();
}

void TBookStateMachine::downloadFailed(const std::shared_ptr<TNetworkRequest> &request, TRequestStatus status)
{
    mEffects.setCover(TBookCover::broken());
    const TBookFileType type = chargedType(request->type);
    TBookFile &file = mBook.files[type];
    QString reason;
    if (status == TRequestStatus::NotFound) {
        finishBookProgress();
        // A version check the server cannot answer leaves the description on the pen as it is.
        if (request->type != TRequestType::BookVersion)
            file.state = TBookState::Unavailable;
        file.givenUp = true;
        reason = bookFileTypeName(type) + QStringLiteral(" is not on the server");
    } else if (file.requestCount < mEnvironment.maxRequests) {
        file.requestCount += 1;
        mEffects.scheduleRetry(request);
    } else {
        file.givenUp = true;
        finishBookProgress();
        reason = bookFileTypeName(type) + QStringLiteral(" could not be downloaded");
    }
    if (file.givenUp && mBook.keptEdition)
        abandonEdition(reason);
}

void TBookStateMachine::checkVersion(const QString &downloaded, const QByteArray &description)
{
    TBook edition;
    edition.parseDescription(description);
    if (edition.bookVersion == mBook.bookVersion || mBook.keptEdition) {
        if (!mBook.keptEdition) {
            mBook.parseDescription(description);
            mEffects.setTitle(mBook.name);
        }
        log(QStringLiteral("Book version verified"));
        mEffects.discardDownload(downloaded);
        return;
    }
    log(QStringLiteral("Wrong book version, server ") + edition.bookVersion + QStringLiteral(" local ") +
        mBook.bookVersion);
    mEdition.start(edition, downloaded);
    check();
}

TBookEffects TBookStateMachine::retryDue(const std::shared_ptr<TNetworkRequest> &old)
{
    const std::optional<quint64> generation = old->parameters.generation;
    // A retry of a request that has since been replaced (a new edition, a reset) is not sent.
    if (isStale(chargedType(old->type), generation, QStringLiteral("retry"), QString()))
        return take();
    TRequestParameters parameters;
    parameters.bookId = old->parameters.bookId;
    parameters.area = old->parameters.area;
    parameters.generation = generation;
    // The description may have arrived since the first request: the retry names its MD5.
    parameters.expectedMD5 = mBook.files[chargedType(old->type)].serverMD5;
    auto request =
        std::make_shared<TNetworkRequest>(old->type, parameters, old->priority, mEnvironment.serialNumber());
    request->fileName = old->fileName;
    log(QStringLiteral("Retrying network request for ") + requestTypeName(old->type));
    mEffects.sendRequest(request);
    return take();
}

// ---- file-operation results ---------------------------------------------------------------

TBookEffects TBookStateMachine::copyResult(const TFileOperation &operation)
{
    const TBookFileType type = operation.parameters.fileType;
    if (isStale(type, operation.parameters.generation, QStringLiteral("copy result"), operation.path))
        return take();
    TBookFile &file = mBook.files[type];
    if (operation.success) {
        file.state = TBookState::Ready;
        log(QStringLiteral("Copy to pen successful, marked ready ") + bookFileTypeName(type));
        // What the pen read back; the cache file records it.
        if (type != TBookFileType::Description)
            file.calculatedMD5 = operation.parameters.md5.value_or(QString());
        mEffects.discardDownload(file.downloadPath);
        file.downloadPath.clear();
        const QString onPen = mOrders.bookFolderFile(type);
        file.fileInfo = QFileInfo(onPen);
        if (type == TBookFileType::Thumbnail)
            mEffects.setCover(TBookCover::thumbnail(onPen));
        check();
    } else {
        file.state = TBookState::CopyFailed;
        log(QStringLiteral("Copy to pen failed, book suspended ") + bookFileTypeName(type));
    }
    return take();
}

TBookEffects TBookStateMachine::md5Result(const TFileOperation &operation)
{
    const TBookFileType type = operation.parameters.fileType;
    if (isStale(type, operation.parameters.generation, QStringLiteral("md5 result"), operation.path))
        return take();
    TBookFile &file = mBook.files[type];
    const QString md5 = operation.parameters.md5.value_or(QString());
    if (operation.success && !md5.isEmpty()) {
        file.calculatedMD5 = md5;
        check();
        return take();
    }
    // The file could not be read: waiting for a digest that never comes would leave the book
    // unready for ever. A file on the pen is replaced by a fresh download, a download fetched
    // again.
    const QString name = bookFileTypeName(type);
    const QString what = file.state == TBookState::CheckingExistingMD5
                             ? QStringLiteral("Could not read ") + name + QStringLiteral(" on the pen")
                             : QStringLiteral("Could not read the downloaded ") + name;
    fetchAgain(type, what + QStringLiteral(", requesting it again"),
               what + QStringLiteral(", giving up on it"), name + QStringLiteral(" could not be read"));
    check();
    return take();
}

TBookEffects TBookStateMachine::cacheWritten(const TFileOperation &operation)
{
    if (operation.success) {
        const TFileOperationParameters &written = operation.parameters;
        mBook.cacheOnPen = {written.cachedContainerMD5, written.cachedThumbMD5, written.cachedScriptMD5};
    }
    switch (mEdition.cacheWritten(operation)) {
    case TBookEdition::CacheWrite::Abandoned:
        mRecheck = true;
        check();
        return take();
    case TBookEdition::CacheWrite::Replacing:
        bookUpdated();
        return take();
    case TBookEdition::CacheWrite::NotAwaited:
        break;
    }
    // The id is struck only once the book's files and its cache are durable on the pen.
    if (operation.success && mBook.ready && mBook.wanted)
        mEffects.strikeWanted();
    return take();
}

void TBookStateMachine::abandonEdition(const QString &reason)
{
    mEdition.abandon(reason);
    mRecheck = true;
}

TBookEffects TBookStateMachine::spaceFreed()
{
    for (TBookFileType type : BookFileTypes) {
        TBookFile &file = mBook.files[type];
        if (file.state != TBookState::CopyFailed)
            continue;
        file.state = TBookState::CopyingToPen;
        log(QStringLiteral("Space freed, retrying copying copying to pen ") + bookFileTypeName(type));
        mOrders.copy(type);
    }
    return take();
}

// ---- deletion -----------------------------------------------------------------------------

TBookEffects TBookStateMachine::deleteBook(const Environment &environment, quint64 &generation, int id,
                                           const TBook *book)
{
    TBookEffects effects;
    effects.log(QStringLiteral("Deleting book"));
    if (book) {
        for (const TBookFile &file : book->files)
            effects.discardDownload(file.downloadPath);
    }
    effects.removeBook();
    // Nothing more is fetched for the book, and answers still on their way are dropped as they
    // arrive (the book is gone); what was already sent to the file manager is superseded by
    // this deletion's mark. The deletion is the book's one word to the file manager.
    effects.dropRequests();
    auto operation =
        std::make_shared<TFileOperation>(environment.bookFolderPath, TFileOperationType::DeleteBook, 2);
    operation->parameters.bookId = id;
    operation->parameters.generation = ++generation;
    effects.sendOperation(operation);
    return effects;
}
