#include "tlibrary.h"

#include "tbookmodel.h"
#include "tbookmodelpublisher.h"
#include "tcore.h"
#include "tlogger.h"

#include <QDir>
#include <QStandardItem>
#include <QTimer>

namespace {

const QString DefaultBookIcon = QStringLiteral(":/data/icons/Buch.png");
const QString BrokenBookIcon = QStringLiteral(":/data/icons/broken_book.png");

// After this many download requests for one file a failure or a wrong MD5 is final.
constexpr int MaxRequests = 3;

struct FileConstants {
    TRequestType request;
    int requestPriority;
    int md5Priority;
    const char *readyMessage;
    const char *mismatchMessage;
};

FileConstants constantsFor(TBookFileType type)
{
    switch (type) {
    case TBookFileType::Thumbnail:
        return {TRequestType::BookThumbnail, 2, 2, "Thumbnail ready", "Thumbnail cachedMD5 incorrect"};
    case TBookFileType::Container:
        return {TRequestType::BookContainer, 1, 1, "Container ready", "Container cachedMD5 incorrect"};
    default:
        return {TRequestType::BookScript, 1, 1, "Script ready", "Script cachedMD5 incorrect"};
    }
}

QString expectedMD5(const TBook &book, TBookFileType type)
{
    switch (type) {
    case TBookFileType::Thumbnail: return book.thumbMD5;
    case TBookFileType::Container: return book.fileMD5;
    default: return book.scriptMD5;
    }
}

// The file entry a failed download is charged to.
TBookFileType chargedType(TRequestType type)
{
    switch (type) {
    case TRequestType::BookVersion:
    case TRequestType::BookDescription: return TBookFileType::Description;
    case TRequestType::BookThumbnail: return TBookFileType::Thumbnail;
    case TRequestType::BookContainer: return TBookFileType::Container;
    default: return TBookFileType::Script;
    }
}

constexpr TBookFileType BookFileTypes[] = {TBookFileType::Description, TBookFileType::Thumbnail,
                                           TBookFileType::Container, TBookFileType::Script};

} // namespace

TLibrary::TLibrary()
    : mBooks(new TBookModelPublisher(this)), mLogger(TLogger::instance()), mScanner(*mBooks, mLogger)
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
    if (!driveConnected) {
        mLogger->library(QStringLiteral("suspended - no Mivo drive"));
        mSuspended = true;
        emit stopped();
        return;
    }
    mLogger->library(QStringLiteral("initializing"));
    const QString folder = TCore::instance()->bookFolderPath();
    mScanner.parseBookFolder(folder);
    mScanner.parseTbdFile(folder);
    mScanner.addBookById(0);
    const int last = TCore::instance()->lastBookId();
    if (last != -1)
        mScanner.addBookById(last);

    TBookModel &model = mBooks->model();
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
    startup();
}

void TLibrary::setDriveConnected(bool val)
{
    driveConnected = val;
}

void TLibrary::deleteBook(int id)
{
    mLogger->library(id, QStringLiteral("Deleting book"));
    mBooks->removeBook(id);
}

void TLibrary::updateBookProgressBar(int id, qlonglong bytesRead, qlonglong bytesTotal)
{
    QStandardItem *item = mBooks->bookItem(id);
    if (!item || bytesTotal == 0)
        return;
    mBooks->setBookProgress(item, int(qint64(bytesRead) * 100 / qint64(bytesTotal)));
}

// ---- requests and operations ------------------------------------------------------------

QString TLibrary::bookFolderFile(int id, const QString &areaCode, TBookFileType type)
{
    return QDir(TCore::instance()->bookFolderPath()).filePath(bookFileName(id, areaCode, type));
}

void TLibrary::sendBookRequest(QStandardItem *item, TBookFileType type, TRequestType requestType, int priority)
{
    const int id = TBookModel::bookId(item);
    const QString area = TBookModel::areaCode(item);
    TBookFile &file = TBookModel::book(item)->files[type];
    file.requestCount += 1;
    // A download replaces whatever was on the pen: until its copy succeeds the file has no
    // place there (the version check only asks and keeps the description where it is).
    if (requestType != TRequestType::BookVersion)
        file.fileInfo = QFileInfo();
    QHash<int, QVariant> parameters;
    parameters.insert(TRequestParameter::BookId, id);
    parameters.insert(TRequestParameter::Area, area);
    auto request = std::make_shared<TNetworkRequest>(requestType, parameters, priority);
    request->fileName = bookFileName(id, area, type);
    mLogger->library(id, QStringLiteral("Sending network request for ") + bookFileTypeName(type));
    emit sendNetworkRequest(request);
}

void TLibrary::sendFileRequest(QStandardItem *item, TBookFileType type)
{
    const FileConstants c = constantsFor(type);
    sendBookRequest(item, type, c.request, c.requestPriority);
}

void TLibrary::sendMD5Request(const QString &path, int id, TBookFileType type, int priority)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::BookFileMD5, priority);
    operation->parameters.insert(TFileOperationParameter::FileType, QVariant::fromValue(type));
    operation->parameters.insert(TFileOperationParameter::BookId, id);
    mLogger->library(id, QStringLiteral("Sending md5 calculation request for ") + bookFileTypeName(type));
    emit sendFileOperation(operation);
}

void TLibrary::sendCopyRequest(int id, const QString &areaCode, TBookFileType type, int priority)
{
    const QString source = QDir(TCore::instance()->tempFolderPath()).filePath(bookFileName(id, areaCode, type));
    auto operation = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, priority);
    operation->parameters.insert(TFileOperationParameter::FileType, QVariant::fromValue(type));
    operation->parameters.insert(TFileOperationParameter::BookId, id);
    emit sendFileOperation(operation);
}

void TLibrary::sendDeleteRequest(int id)
{
    auto operation = std::make_shared<TFileOperation>(TCore::instance()->bookFolderPath(),
                                                      TFileOperationType::DeleteBook, 2);
    operation->parameters.insert(TFileOperationParameter::BookId, id);
    emit sendFileOperation(operation);
}

void TLibrary::finishBookProgress(QStandardItem *item)
{
    mBooks->setBookProgress(item, 100);
}

void TLibrary::bookUpdated(QStandardItem *item)
{
    mBooks->notifyBookUpdated(item);
}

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
        const bool descriptionRead =
            d == TBookState::Ready || d == TBookState::CopyingToPen || d == TBookState::CopyFailed;
        if (!descriptionRead)
            return;
        if (book.scriptMD5.isEmpty())
            file.state = TBookState::Unneeded;
    }

    if (file.state == TBookState::New) {
        if (file.cachedMD5.isEmpty()) {
            file.state = TBookState::CheckingExistingMD5;
            sendMD5Request(file.fileInfo.absoluteFilePath(), id, type, c.md5Priority);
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
    } else if (file.state == TBookState::CheckingExistingMD5 || file.state == TBookState::CheckingDownloadedMD5) {
        if (!file.calculatedMD5.isEmpty())
            verifyMD5(id, type, file.calculatedMD5);
    }

    if (type == TBookFileType::Thumbnail && file.state != TBookState::Ready)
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
    const QString area = TBookModel::areaCode(item);
    for (TBookFileType type : {TBookFileType::Container, TBookFileType::Thumbnail, TBookFileType::Script}) {
        TBookFile &file = book.files[type];
        if (!file.calculatedMD5.isEmpty())
            file.cachedMD5 = file.calculatedMD5;
    }
    auto operation = std::make_shared<TFileOperation>(bookFolderFile(id, area, TBookFileType::Cache),
                                                      TFileOperationType::WriteCache, 1);
    operation->parameters.insert(TFileOperationParameter::BookId, id);
    operation->parameters.insert(TFileOperationParameter::CachedContainerMD5,
                                 book.files[TBookFileType::Container].cachedMD5);
    operation->parameters.insert(TFileOperationParameter::CachedThumbMD5,
                                 book.files[TBookFileType::Thumbnail].cachedMD5);
    if (book.files[TBookFileType::Script].state != TBookState::Unneeded)
        operation->parameters.insert(TFileOperationParameter::CachedScriptMD5,
                                     book.files[TBookFileType::Script].cachedMD5);
    emit sendFileOperation(operation);

    book.ready = true;
    mLogger->library(id, QStringLiteral("Book ready!"));
    if (book.wanted)
        mScanner.removeFromTbdFile(id, TCore::instance()->bookFolderPath());
    finishBookProgress(item);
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
        const bool onPen = file.state == TBookState::CheckingExistingMD5 ||
                           (file.state == TBookState::WaitingServerMD5 && file.fileInfo.filePath() != QString() &&
                            file.fileInfo.absolutePath() == QDir(TCore::instance()->bookFolderPath()).absolutePath());
        if (onPen) {
            file.state = TBookState::Ready;
            mLogger->library(id, QStringLiteral("MD5 verified and marked ready for ") + bookFileTypeName(type));
            if (type == TBookFileType::Thumbnail)
                mBooks->setBookIcon(item, bookFolderFile(id, area, TBookFileType::Thumbnail));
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
        mLogger->library(id, QStringLiteral("MD5 verification failed, giving up on ") + bookFileTypeName(type));
        mBooks->setBookIcon(item, BrokenBookIcon);
        finishBookProgress(item);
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
    const int id = request->parameters.value(TRequestParameter::BookId).toInt();
    QStandardItem *item = mBooks->bookItem(id);
    if (!item)
        return;
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    const QString area = TBookModel::areaCode(item);

    if (request->status != TRequestStatus::Success) {
        mBooks->setBookIcon(item, BrokenBookIcon);
        TBookFile &file = book->files[chargedType(request->type)];
        if (request->status == TRequestStatus::NotFound) {
            finishBookProgress(item);
            file.state = TBookState::Unavailable;
        } else if (file.requestCount < MaxRequests) {
            file.requestCount += 1;
            QTimer::singleShot(mRetryIntervalMs, this, [this, request] { retryNetworkRequest(request); });
        } else {
            finishBookProgress(item);
        }
        bookUpdated(item);
        return;
    }

    const QString downloaded = request->file ? request->file->fileName()
                                             : QDir(TCore::instance()->tempFolderPath()).filePath(request->fileName);
    switch (request->type) {
    case TRequestType::BookDescription:
        book->parseDescription(QFileInfo(downloaded));
        mBooks->setBookText(item, book->name);
        book->files[TBookFileType::Description].state = TBookState::CopyingToPen;
        sendCopyRequest(id, area, TBookFileType::Description);
        bookUpdated(item);
        break;
    case TRequestType::BookThumbnail:
    case TRequestType::BookContainer:
    case TRequestType::BookScript: {
        const TBookFileType type = chargedType(request->type);
        book->files[type].state = TBookState::CheckingDownloadedMD5;
        sendMD5Request(QDir(TCore::instance()->tempFolderPath()).filePath(request->fileName), id, type,
                       constantsFor(type).md5Priority);
        bookUpdated(item);
        break;
    }
    case TRequestType::BookConfirm:
        bookUpdated(item);
        break;
    case TRequestType::BookVersion:
        checkVersion(item, request);
        bookUpdated(item);
        break;
    default:
        break;
    }
}

void TLibrary::checkVersion(QStandardItem *item, const std::shared_ptr<TNetworkRequest> &request)
{
    const int id = TBookModel::bookId(item);
    const QString area = TBookModel::areaCode(item);
    const std::shared_ptr<TBook> book = TBookModel::book(item);
    const QString kept = book->bookVersion;
    const QString downloaded = request->file ? request->file->fileName()
                                             : QDir(TCore::instance()->tempFolderPath()).filePath(request->fileName);
    book->parseDescription(QFileInfo(downloaded));
    mBooks->setBookText(item, book->name);
    if (book->bookVersion == kept) {
        mLogger->library(id, QStringLiteral("Book version verified"));
        return;
    }
    mLogger->library(id, QStringLiteral("Wrong book version, server ") + book->bookVersion +
                             QStringLiteral(" local ") + kept);
    // A new edition's description stands on its own: a key it leaves out (a script that was
    // dropped, say) must not keep the old edition's value.
    TBook edition;
    edition.parseDescription(QFileInfo(downloaded));
    book->name = edition.name;
    book->publisher = edition.publisher;
    book->author = edition.author;
    book->url = edition.url;
    book->areaCode = edition.areaCode;
    book->thumbMD5 = edition.thumbMD5;
    book->fileMD5 = edition.fileMD5;
    book->scriptMD5 = edition.scriptMD5;
    for (TBookFileType type : {TBookFileType::Thumbnail, TBookFileType::Container, TBookFileType::Script})
        book->files[type].serverMD5 = edition.files[type].serverMD5;
    mBooks->setBookText(item, book->name);
    sendDeleteRequest(id);
    book->files[TBookFileType::Container].state = TBookState::Abscent;
    book->files[TBookFileType::Thumbnail].state = TBookState::Abscent;
    book->files[TBookFileType::Script].state = TBookState::Abscent;
    book->files[TBookFileType::Description].state = TBookState::CopyingToPen;
    sendCopyRequest(id, area, TBookFileType::Description, 2);
    book->ready = false;
    checkBook(item);
}

void TLibrary::parseFileOperationResult(std::shared_ptr<TFileOperation> operation)
{
    if (mSuspended || !operation)
        return;
    switch (operation->kind) {
    case TFileOperationType::CopyBookFile: {
        const int id = operation->parameters.value(TFileOperationParameter::BookId).toInt();
        const auto type = operation->parameters.value(TFileOperationParameter::FileType).value<TBookFileType>();
        QStandardItem *item = mBooks->bookItem(id);
        if (!item)
            return;
        TBookFile &file = TBookModel::book(item)->files[type];
        if (operation->success) {
            file.state = TBookState::Ready;
            mLogger->library(id, QStringLiteral("Copy to pen successful, marked ready ") + bookFileTypeName(type));
            const QString onPen = bookFolderFile(id, TBookModel::areaCode(item), type);
            file.fileInfo = QFileInfo(onPen);
            if (type == TBookFileType::Thumbnail)
                mBooks->setBookIcon(item, onPen);
            checkBook(item);
        } else {
            file.state = TBookState::CopyFailed;
            mLogger->library(id, QStringLiteral("Copy to pen failed, book suspended ") + bookFileTypeName(type));
        }
        break;
    }
    case TFileOperationType::BookFileMD5: {
        const int id = operation->parameters.value(TFileOperationParameter::BookId).toInt();
        const auto type = operation->parameters.value(TFileOperationParameter::FileType).value<TBookFileType>();
        QStandardItem *item = mBooks->bookItem(id);
        if (!item)
            return;
        TBookModel::book(item)->files[type].calculatedMD5 =
            operation->parameters.value(TFileOperationParameter::MD5).toString();
        checkBook(item);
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
    QHash<int, QVariant> parameters;
    parameters.insert(TRequestParameter::BookId, old->parameters.value(TRequestParameter::BookId));
    parameters.insert(TRequestParameter::Area, old->parameters.value(TRequestParameter::Area).toString());
    auto request = std::make_shared<TNetworkRequest>(old->type, parameters, old->priority);
    request->fileName = old->fileName;
    mLogger->library(old->parameters.value(TRequestParameter::BookId).toInt(),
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
