// The book state machine of TLibrary: the book check, MD5 verdicts, and the handlers of
// network responses and file-operation results. Runs on the library thread.
#include "library/tlibrary.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tlibraryconstants.h"

#include <QDir>
#include <QStandardItem>
#include <QTimer>
#include <algorithm>

using namespace TLibraryConstants;

// ---- book state machine -----------------------------------------------------------------

bool TLibrary::isComplete(TBook &book) const
{
    const TBookState script = book.files[TBookFileType::Script].state;
    return book.files[TBookFileType::Description].state == TBookState::Ready &&
           book.files[TBookFileType::Thumbnail].state == TBookState::Ready &&
           book.files[TBookFileType::Container].state == TBookState::Ready &&
           (script == TBookState::Ready || script == TBookState::Unneeded);
}

void TLibrary::checkBook(QStandardItem *item)
{
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    if (!book)
        return;
    const int id = TBookModel::bookId(item);
    TBookFile &description = book->files[TBookFileType::Description];
    if (description.state == TBookState::New) {
        description.state = TBookState::Ready;
        mBooks->setBookText(item, book->name);
        mLogger->library(id, QStringLiteral("Description ready, version check requested"));
        sendBookRequest(item, TBookFileType::Description, TRequestType::BookVersion, 1);
    } else if (description.state == TBookState::Unknown || description.state == TBookState::Abscent) {
        sendBookRequest(item, TBookFileType::Description, TRequestType::BookDescription, 2);
        description.state = TBookState::Requested;
        mLogger->library(id, QStringLiteral("Description absent, requested"));
    }

    checkFile(item, *book, TBookFileType::Thumbnail);
    checkFile(item, *book, TBookFileType::Container);
    checkFile(item, *book, TBookFileType::Script);

    if (book->keptEdition)
        advanceEdition(item, *book);
    if (isComplete(*book))
        completeBook(item, *book);
    bookUpdated(item);
}

void TLibrary::checkFile(QStandardItem *item, TBook &book, TBookFileType type)
{
    const int id = TBookModel::bookId(item);
    const FileConstants c = constantsFor(type);
    TBookFile &file = book.files[type];

    if (type == TBookFileType::Script) {
        // Whether a book has a script is known only once its description has been read (from
        // the pen or the server); until then the script waits as it is.
        const TBookState d = book.files[TBookFileType::Description].state;
        const bool descriptionRead = d == TBookState::Ready || d == TBookState::CopyingToPen ||
                                     d == TBookState::CopyFailed ||
                                     book.files[TBookFileType::Description].held;
        if (!descriptionRead)
            return;
        if (book.scriptMD5.isEmpty())
            file.state = TBookState::Unneeded;
    }

    if (file.state == TBookState::New) {
        if (file.cachedMD5.isEmpty()) {
            file.state = TBookState::CheckingExistingMD5;
            file.generation = ++mNextGeneration;
            file.calculatedMD5.clear();
            sendMD5Request(file.fileInfo.absoluteFilePath(), id, type, c.md5Priority, file.generation);
        } else if (file.cachedMD5 == expectedMD5(book, type)) {
            file.state = TBookState::Ready;
            mLogger->library(id, QString::fromLatin1(c.readyMessage));
            if (type == TBookFileType::Thumbnail)
                mBooks->setBookIcon(item, file.fileInfo.absoluteFilePath());
        } else {
            file.cachedMD5 = QString();
            file.state = TBookState::CachedMD5Wrong;
            mLogger->library(id, QString::fromLatin1(c.mismatchMessage));
        }
    } else if (file.state == TBookState::WaitingServerMD5) {
        if (!file.serverMD5.isEmpty())
            verifyMD5(id, type, file.calculatedMD5);
    } else if (file.state == TBookState::CheckingExistingMD5 ||
               (file.state == TBookState::CheckingDownloadedMD5 && !file.held)) {
        if (!file.calculatedMD5.isEmpty())
            verifyMD5(id, type, file.calculatedMD5);
    }

    // A book given up on keeps its broken picture.
    const bool givenUp =
        std::any_of(book.files.cbegin(), book.files.cend(), [](const TBookFile &f) { return f.givenUp; });
    // While a new edition is fetched, the edition on the pen keeps its picture.
    if (type == TBookFileType::Thumbnail && file.state != TBookState::Ready && !givenUp && !book.keptEdition)
        mBooks->setBookIcon(item, DefaultBookIcon);

    if (file.state == TBookState::Unknown || file.state == TBookState::Abscent ||
        file.state == TBookState::CachedMD5Wrong) {
        sendFileRequest(item, type);
        file.state = TBookState::Requested;
    }
}

void TLibrary::completeBook(QStandardItem *item, TBook &book)
{
    const int id = TBookModel::bookId(item);
    for (TBookFileType type : {TBookFileType::Container, TBookFileType::Thumbnail, TBookFileType::Script}) {
        TBookFile &file = book.files[type];
        if (!file.calculatedMD5.isEmpty())
            file.cachedMD5 = file.calculatedMD5;
    }
    // The files are renamed into place and their folder synced; the id leaves the wanted list
    // only once the cache file is durable too (see the WriteCache result).
    const bool written = sendCacheWrite(item, book);
    if (book.keptEdition)
        finishEdition(item, book);

    book.ready = true;
    mLogger->library(id, QStringLiteral("Book ready!"));
    // A cache file already on the pen as it stands is durable: the id can go now.
    if (!written && book.wanted)
        mScanner.removeFromTbdFile(id, TCore::instance()->bookFolderPath());
    finishBookProgress(item);
}

bool TLibrary::sendCacheWrite(QStandardItem *item, const TBook &book)
{
    const int id = TBookModel::bookId(item);
    const bool script = book.files[TBookFileType::Script].state != TBookState::Unneeded;
    const QStringList values = {book.files[TBookFileType::Container].cachedMD5,
                                book.files[TBookFileType::Thumbnail].cachedMD5,
                                script ? book.files[TBookFileType::Script].cachedMD5 : QString()};
    // Rewriting an identical file at every start would cost a synced write per book on the
    // pen's flash for nothing.
    if (values == book.cacheOnPen)
        return false;
    const QString area = TBookModel::areaCode(item);
    auto operation = std::make_shared<TFileOperation>(bookFolderFile(id, area, TBookFileType::Cache),
                                                      TFileOperationType::WriteCache, 1);
    operation->parameters.bookId = id;
    operation->parameters.generation = mNextGeneration;
    operation->parameters.cachedContainerMD5 = book.files[TBookFileType::Container].cachedMD5;
    operation->parameters.cachedThumbMD5 = book.files[TBookFileType::Thumbnail].cachedMD5;
    if (script)
        operation->parameters.cachedScriptMD5 = book.files[TBookFileType::Script].cachedMD5;
    emit sendFileOperation(operation);
    return true;
}

// ---- a new edition ------------------------------------------------------------------------

void TLibrary::startEdition(QStandardItem *item, TBook &book, const TBook &edition, const QString &downloaded)
{
    const int id = TBookModel::bookId(item);
    book.keptEdition = std::make_shared<const TBook>(book);
    // A new edition's description stands on its own: a key it leaves out (a script that was
    // dropped, say) must not keep the old edition's value.
    book.name = edition.name;
    book.publisher = edition.publisher;
    book.author = edition.author;
    book.bookVersion = edition.bookVersion;
    book.url = edition.url;
    book.areaCode = edition.areaCode;
    book.thumbMD5 = edition.thumbMD5;
    book.fileMD5 = edition.fileMD5;
    book.scriptMD5 = edition.scriptMD5;
    for (TBookFileType type : {TBookFileType::Thumbnail, TBookFileType::Container, TBookFileType::Script}) {
        TBookFile &file = book.files[type];
        file.serverMD5 = edition.files.value(type).serverMD5;
        // A file the new edition shares with the old one stays as it is.
        const QString have = !file.calculatedMD5.isEmpty() ? file.calculatedMD5 : file.cachedMD5;
        if (file.state == TBookState::Ready && !file.serverMD5.isEmpty() && have == file.serverMD5)
            continue;
        file.state = TBookState::Abscent;
        file.held = false;
        file.givenUp = false;
        file.requestCount = 0;
    }
    // The new description goes onto the pen last, once the files it names are in place.
    TBookFile &description = book.files[TBookFileType::Description];
    description.downloadPath = downloaded;
    description.state = TBookState::CheckingDownloadedMD5;
    description.held = true;
    book.ready = false;
    mBooks->setBookText(item, book.name);
    mLogger->library(id, QStringLiteral("Fetching new edition ") + book.bookVersion +
                             QStringLiteral(", the edition on the pen stays until it is verified"));
    checkBook(item);
}

void TLibrary::advanceEdition(QStandardItem *item, TBook &book)
{
    const int id = TBookModel::bookId(item);
    const QString area = TBookModel::areaCode(item);
    const auto settled = [](const TBookFile &file) {
        return file.state == TBookState::Ready || file.state == TBookState::Unneeded;
    };
    const TBookFileType contents[] = {TBookFileType::Thumbnail, TBookFileType::Container,
                                      TBookFileType::Script};
    bool anyHeld = false;
    bool allVerified = true;
    for (TBookFileType type : contents) {
        const TBookFile &file = book.files[type];
        anyHeld = anyHeld || file.held;
        allVerified = allVerified && (file.held || settled(file));
    }
    if (anyHeld && allVerified) {
        // Every file of the new edition is verified: now they replace the old ones. The cache
        // first forgets the files about to change, so that it never vouches for a file that
        // is no longer the one it names.
        for (TBookFileType type : contents) {
            if (book.files[type].held)
                book.files[type].cachedMD5.clear();
        }
        sendCacheWrite(item, book);
        mLogger->library(id, QStringLiteral("New edition verified, replacing its files on the pen"));
        for (TBookFileType type : contents) {
            TBookFile &file = book.files[type];
            if (!file.held)
                continue;
            file.held = false;
            file.state = TBookState::CopyingToPen;
            sendCopyRequest(id, area, type);
        }
        return;
    }
    TBookFile &description = book.files[TBookFileType::Description];
    if (description.held &&
        std::all_of(std::begin(contents), std::end(contents),
                    [&book, &settled](TBookFileType type) { return settled(book.files[type]); })) {
        description.held = false;
        description.state = TBookState::CopyingToPen;
        sendCopyRequest(id, area, TBookFileType::Description, 2);
    }
}

void TLibrary::abandonEdition(QStandardItem *item, TBook &book, const QString &reason)
{
    const int id = TBookModel::bookId(item);
    const std::shared_ptr<const TBook> kept = book.keptEdition;
    mLogger->library(id, QStringLiteral("New edition ") + book.bookVersion +
                             QStringLiteral(" not available (") + reason +
                             QStringLiteral("), keeping version ") + kept->bookVersion);
    for (TBookFileType type : BookFileTypes)
        discardDownload(book.files[type].downloadPath);
    book = *kept;
    // Answers still on their way belong to the abandoned edition.
    for (TBookFile &file : book.files)
        file.generation = ++mNextGeneration;
    mBooks->setBookText(item, book.name);
    if (book.files[TBookFileType::Thumbnail].state == TBookState::Ready)
        mBooks->setBookIcon(item, bookFolderFile(id, TBookModel::areaCode(item), TBookFileType::Thumbnail));
    finishBookProgress(item);
}

void TLibrary::finishEdition(QStandardItem *item, TBook &book)
{
    const int id = TBookModel::bookId(item);
    const std::shared_ptr<const TBook> kept = book.keptEdition;
    book.keptEdition.reset();
    // What the old edition had and the new one has not goes only now that the new one is
    // complete.
    if (!kept->scriptMD5.isEmpty() && book.scriptMD5.isEmpty()) {
        auto operation = std::make_shared<TFileOperation>(
            bookFolderFile(id, TBookModel::areaCode(item), TBookFileType::Script),
            TFileOperationType::DeleteFile, 1);
        operation->parameters.bookId = id;
        operation->parameters.generation = mNextGeneration;
        emit sendFileOperation(operation);
    }
    mLogger->library(id, QStringLiteral("New edition ") + book.bookVersion + QStringLiteral(" in place"));
}

void TLibrary::verifyMD5(int id, TBookFileType type, const QString &md5)
{
    QStandardItem *item = mBooks->bookItem(id);
    if (!item)
        return;
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    TBookFile &file = book->files[type];
    const QString area = TBookModel::areaCode(item);
    file.calculatedMD5 = md5;

    if (md5 == file.serverMD5) {
        // A file hashed where it lies on the pen is accepted in place, also when its expected
        // MD5 arrived only later; everything else was downloaded and still has to be copied.
        const bool onPen =
            file.state == TBookState::CheckingExistingMD5 ||
            (file.state == TBookState::WaitingServerMD5 && file.fileInfo.filePath() != QString() &&
             file.fileInfo.absolutePath() == QDir(TCore::instance()->bookFolderPath()).absolutePath());
        if (onPen) {
            file.state = TBookState::Ready;
            mLogger->library(id,
                             QStringLiteral("MD5 verified and marked ready for ") + bookFileTypeName(type));
            if (type == TBookFileType::Thumbnail)
                mBooks->setBookIcon(item, bookFolderFile(id, area, TBookFileType::Thumbnail));
        } else if (book->keptEdition && (file.state == TBookState::CheckingDownloadedMD5 ||
                                         file.state == TBookState::WaitingServerMD5)) {
            file.state = TBookState::CheckingDownloadedMD5;
            file.held = true;
            mLogger->library(id, QStringLiteral("MD5 verified, held until the new edition is complete ") +
                                     bookFileTypeName(type));
        } else if (file.state == TBookState::CheckingDownloadedMD5 ||
                   file.state == TBookState::WaitingServerMD5) {
            file.state = TBookState::CopyingToPen;
            mLogger->library(id, QStringLiteral("MD5 verified, copying to pen ") + bookFileTypeName(type));
            sendCopyRequest(id, area, type);
        }
    } else if (file.serverMD5.isEmpty()) {
        file.state = TBookState::WaitingServerMD5;
    } else if (file.requestCount >= MaxRequests) {
        // The server keeps sending a file that does not match its description: stop asking.
        file.state = TBookState::Requested;
        file.givenUp = true;
        discardDownload(file.downloadPath);
        file.downloadPath.clear();
        mLogger->library(id,
                         QStringLiteral("MD5 verification failed, giving up on ") + bookFileTypeName(type));
        mBooks->setBookIcon(item, BrokenBookIcon);
        finishBookProgress(item);
        if (book->keptEdition)
            abandonEdition(item, *book, bookFileTypeName(type) + QStringLiteral(" does not match its MD5"));
    } else {
        mLogger->library(id, QStringLiteral("MD5 verification failed, requesting ") + bookFileTypeName(type));
        sendFileRequest(item, type);
        file.state = TBookState::Requested;
    }
    bookUpdated(item);
}

void TLibrary::parseNetworkResponse(std::shared_ptr<TNetworkRequest> request)
{
    if (mSuspended || !request)
        return;
    const int id = request->parameters.bookId;
    QStandardItem *item = mBooks->bookItem(id);
    if (!item)
        return;
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    const QString area = TBookModel::areaCode(item);
    const QString downloaded = request->file ? request->file->fileName() : QString();
    // Only the file's current request counts: an answer to an earlier one (a new edition, a
    // retry from before a reset) must not move the file back to an earlier state.
    if (isStale(id, chargedType(request->type), request->parameters.generation, QStringLiteral("response"),
                request->status == TRequestStatus::Success ? downloaded : QString()))
        return;

    const bool isDescription =
        request->type == TRequestType::BookDescription || request->type == TRequestType::BookVersion;
    if (request->status == TRequestStatus::Success && isDescription) {
        // Only a real description reaches the pen or changes the book: not a network's login
        // page, nor anything else a wrong server sends.
        const QString problem = descriptionProblem(downloaded);
        if (!problem.isEmpty()) {
            mLogger->library(id, QStringLiteral("Refusing downloaded description (") + problem +
                                     QStringLiteral("): ") + downloaded);
            discardDownload(downloaded);
            downloadFailed(item, *book, request, TRequestStatus::DeviceError);
            bookUpdated(item);
            return;
        }
    }
    if (request->status != TRequestStatus::Success) {
        downloadFailed(item, *book, request, request->status);
        bookUpdated(item);
        return;
    }

    switch (request->type) {
    case TRequestType::BookDescription:
        book->parseDescription(QFileInfo(downloaded));
        mBooks->setBookText(item, book->name);
        book->files[TBookFileType::Description].downloadPath = downloaded;
        book->files[TBookFileType::Description].state = TBookState::CopyingToPen;
        sendCopyRequest(id, area, TBookFileType::Description);
        bookUpdated(item);
        break;
    case TRequestType::BookThumbnail:
    case TRequestType::BookContainer:
    case TRequestType::BookScript: {
        const TBookFileType type = chargedType(request->type);
        TBookFile &file = book->files[type];
        file.state = TBookState::CheckingDownloadedMD5;
        file.downloadPath = downloaded;
        file.downloadIdentity = request->parameters.identity;
        // The network manager hashed the body as it arrived; the copy verifies the bytes again
        // as the pen reads them back, so the file is not read a third time here.
        const QString digest = request->parameters.md5;
        if (digest.isEmpty()) {
            sendMD5Request(downloaded, id, type, constantsFor(type).md5Priority, file.generation);
        } else {
            file.calculatedMD5 = digest;
            checkBook(item);
            return;
        }
        bookUpdated(item);
        break;
    }
    case TRequestType::BookConfirm:
        bookUpdated(item);
        break;
    case TRequestType::BookVersion:
        checkVersion(item, downloaded);
        bookUpdated(item);
        break;
    default:
        break;
    }
}

void TLibrary::downloadFailed(QStandardItem *item, TBook &book,
                              const std::shared_ptr<TNetworkRequest> &request, TRequestStatus status)
{
    mBooks->setBookIcon(item, BrokenBookIcon);
    const TBookFileType type = chargedType(request->type);
    TBookFile &file = book.files[type];
    QString reason;
    if (status == TRequestStatus::NotFound) {
        finishBookProgress(item);
        // A version check the server cannot answer leaves the description on the pen as it is.
        if (request->type != TRequestType::BookVersion)
            file.state = TBookState::Unavailable;
        file.givenUp = true;
        reason = bookFileTypeName(type) + QStringLiteral(" is not on the server");
    } else if (file.requestCount < MaxRequests) {
        file.requestCount += 1;
        QTimer::singleShot(mRetryIntervalMs, this, [this, request] { retryNetworkRequest(request); });
    } else {
        file.givenUp = true;
        finishBookProgress(item);
        reason = bookFileTypeName(type) + QStringLiteral(" could not be downloaded");
    }
    if (file.givenUp && book.keptEdition)
        abandonEdition(item, book, reason);
}

void TLibrary::checkVersion(QStandardItem *item, const QString &downloaded)
{
    const int id = TBookModel::bookId(item);
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    TBook edition;
    edition.parseDescription(QFileInfo(downloaded));
    if (edition.bookVersion == book->bookVersion || book->keptEdition) {
        if (!book->keptEdition) {
            book->parseDescription(QFileInfo(downloaded));
            mBooks->setBookText(item, book->name);
        }
        mLogger->library(id, QStringLiteral("Book version verified"));
        discardDownload(downloaded);
        return;
    }
    mLogger->library(id, QStringLiteral("Wrong book version, server ") + edition.bookVersion +
                             QStringLiteral(" local ") + book->bookVersion);
    startEdition(item, *book, edition, downloaded);
}

void TLibrary::parseFileOperationResult(std::shared_ptr<TFileOperation> operation)
{
    if (mSuspended || !operation)
        return;
    switch (operation->kind) {
    case TFileOperationType::CopyBookFile: {
        const int id = operation->parameters.bookId.value_or(0);
        const auto type = operation->parameters.fileType;
        QStandardItem *item = mBooks->bookItem(id);
        if (!item || isStale(id, type, operation->parameters.generation, QStringLiteral("copy result"),
                             operation->path))
            return;
        TBookFile &file = TBookModel::book(item)->files[type];
        if (operation->success) {
            file.state = TBookState::Ready;
            mLogger->library(id, QStringLiteral("Copy to pen successful, marked ready ") +
                                     bookFileTypeName(type));
            // What the pen read back; the cache file records it.
            if (type != TBookFileType::Description)
                file.calculatedMD5 = operation->parameters.md5.value_or(QString());
            discardDownload(file.downloadPath);
            file.downloadPath.clear();
            const QString onPen = bookFolderFile(id, TBookModel::areaCode(item), type);
            file.fileInfo = QFileInfo(onPen);
            if (type == TBookFileType::Thumbnail)
                mBooks->setBookIcon(item, onPen);
            checkBook(item);
        } else {
            file.state = TBookState::CopyFailed;
            mLogger->library(id,
                             QStringLiteral("Copy to pen failed, book suspended ") + bookFileTypeName(type));
        }
        break;
    }
    case TFileOperationType::BookFileMD5: {
        const int id = operation->parameters.bookId.value_or(0);
        const auto type = operation->parameters.fileType;
        QStandardItem *item = mBooks->bookItem(id);
        if (!item || isStale(id, type, operation->parameters.generation, QStringLiteral("md5 result"),
                             operation->path))
            return;
        TBookModel::book(item)->files[type].calculatedMD5 = operation->parameters.md5.value_or(QString());
        checkBook(item);
        break;
    }
    case TFileOperationType::WriteCache: {
        const int id = operation->parameters.bookId.value_or(0);
        QStandardItem *item = mBooks->bookItem(id);
        const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
        if (book && operation->success) {
            const TFileOperationParameters &written = operation->parameters;
            book->cacheOnPen = {written.cachedContainerMD5, written.cachedThumbMD5, written.cachedScriptMD5};
        }
        // The id is struck only once the book's files and its cache are durable on the pen.
        if (book && operation->success && book->ready && book->wanted)
            mScanner.removeFromTbdFile(id, TCore::instance()->bookFolderPath());
        break;
    }
    case TFileOperationType::DeleteBook:
        if (operation->success)
            retryFailedCopies();
        break;
    default:
        break;
    }
}

void TLibrary::retryNetworkRequest(const std::shared_ptr<TNetworkRequest> &old)
{
    TRequestParameters parameters;
    parameters.bookId = old->parameters.bookId;
    parameters.area = old->parameters.area;
    const int id = old->parameters.bookId;
    const std::optional<quint64> generation = old->parameters.generation;
    // A retry of a request that has since been replaced (a new edition, a reset) is not sent.
    if (isStale(id, chargedType(old->type), generation, QStringLiteral("retry"), QString()))
        return;
    parameters.generation = generation;
    // The description may have arrived since the first request: the retry names its MD5.
    if (QStandardItem *item = mBooks->bookItem(id))
        parameters.expectedMD5 = TBookModel::book(item)->files[chargedType(old->type)].serverMD5;
    auto request = std::make_shared<TNetworkRequest>(old->type, parameters, old->priority);
    request->fileName = old->fileName;
    mLogger->library(old->parameters.bookId,
                     QStringLiteral("Retrying network request for ") + requestTypeName(old->type));
    emit sendNetworkRequest(request);
}

void TLibrary::retryFailedCopies()
{
    TBookModel &model = mBooks->model();
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            QStandardItem *item = model.item(row, column);
            if (!item)
                continue;
            const int id = TBookModel::bookId(item);
            const QString area = TBookModel::areaCode(item);
            const std::shared_ptr<TBook> book = TBookModel::book(item);
            for (TBookFileType type : BookFileTypes) {
                TBookFile &file = book->files[type];
                if (file.state != TBookState::CopyFailed)
                    continue;
                file.state = TBookState::CopyingToPen;
                mLogger->library(id, QStringLiteral("Space freed, retrying copying copying to pen ") +
                                         bookFileTypeName(type));
                sendCopyRequest(id, area, type);
            }
        }
    }
}
