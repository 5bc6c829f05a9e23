#include "tlibrary.h"

#include "tbookmodel.h"
#include "tbookmodelpublisher.h"
#include "tcore.h"
#include "tlibraryconstants.h"
#include "tlogger.h"

#include <QDir>
#include <QStandardItem>
#include <QTimer>

using namespace TLibraryConstants;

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

void TLibrary::sendBookRequest(QStandardItem *item, TBookFileType type, TRequestType requestType,
                               int priority)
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
    const QString source =
        QDir(TCore::instance()->tempFolderPath()).filePath(bookFileName(id, areaCode, type));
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
