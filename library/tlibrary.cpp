#include "library/tlibrary.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tlibraryconstants.h"

#include <QDir>
#include <QRegularExpression>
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
    QStandardItem *item = mBooks->bookItem(id);
    if (item) {
        for (const TBookFile &file : TBookModel::book(item)->files)
            discardDownload(file.downloadPath);
    }
    mBooks->removeBook(id);
    // Answers to the book's requests are dropped from now on (the book is gone); what was
    // already sent to the file manager is superseded by this mark.
    sendDeleteRequest(id);
}

void TLibrary::updateBookProgressBar(int id, qlonglong bytesRead, qlonglong bytesTotal)
{
    QStandardItem *item = mBooks->bookItem(id);
    // Without a known total (0, or -1 for a body of unknown length) there is no percentage.
    if (!item || bytesTotal <= 0)
        return;
    mBooks->setBookProgress(
        item, int(qBound(qint64(0), qint64(bytesRead) * 100 / qint64(bytesTotal), qint64(100))));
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
    // From now on only this request's answer counts; an earlier download still on its way is
    // dropped when it arrives, and no MD5 taken before is judged any more.
    file.generation = ++mNextGeneration;
    file.calculatedMD5.clear();
    discardDownload(file.downloadPath);
    file.downloadPath.clear();
    file.downloadIdentity.clear();
    TRequestParameters parameters;
    parameters.bookId = id;
    parameters.area = area;
    parameters.generation = file.generation;
    // Keys a kept part of the download: a part of another edition is not resumed.
    parameters.expectedMD5 = file.serverMD5;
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

void TLibrary::sendMD5Request(const QString &path, int id, TBookFileType type, int priority,
                              quint64 generation)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::BookFileMD5, priority);
    operation->parameters.fileType = type;
    operation->parameters.bookId = id;
    operation->parameters.generation = generation;
    mLogger->library(id, QStringLiteral("Sending md5 calculation request for ") + bookFileTypeName(type));
    emit sendFileOperation(operation);
}

void TLibrary::sendCopyRequest(int id, const QString &areaCode, TBookFileType type, int priority)
{
    QStandardItem *item = mBooks->bookItem(id);
    const std::shared_ptr<TBook> book = item ? TBookModel::book(item) : nullptr;
    QString source = QDir(TCore::instance()->tempFolderPath()).filePath(bookFileName(id, areaCode, type));
    QString expected;
    QString identity;
    quint64 generation = 0;
    if (book) {
        const TBookFile &file = book->files[type];
        if (!file.downloadPath.isEmpty())
            source = file.downloadPath;
        generation = file.generation;
        // The copy must land exactly the bytes that were verified; a description has no MD5 of
        // its own and is only read back.
        if (type != TBookFileType::Description)
            expected = file.serverMD5;
        if (!file.downloadPath.isEmpty())
            identity = file.downloadIdentity;
    }
    auto operation = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, priority);
    operation->parameters.fileType = type;
    operation->parameters.bookId = id;
    operation->parameters.generation = generation;
    if (!expected.isEmpty())
        operation->parameters.expectedMD5 = expected;
    // The download's MD5 was taken as it arrived: the copy compares its read-back with these
    // bytes rather than hashing them a second time.
    if (!expected.isEmpty() && !identity.isEmpty())
        operation->parameters.sourceIdentity = identity;
    emit sendFileOperation(operation);
}

void TLibrary::sendDeleteRequest(int id)
{
    auto operation = std::make_shared<TFileOperation>(TCore::instance()->bookFolderPath(),
                                                      TFileOperationType::DeleteBook, 2);
    operation->parameters.bookId = id;
    operation->parameters.generation = ++mNextGeneration;
    emit sendFileOperation(operation);
}

void TLibrary::discardDownload(const QString &path)
{
    if (path.isEmpty())
        return;
    // Only a download of ours: a file in its own numbered folder, never one in the book folder.
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    static const QRegularExpression numbered(QStringLiteral("^\\d+$"));
    if (!numbered.match(QFileInfo(folder).fileName()).hasMatch() ||
        folder == QDir(TCore::instance()->bookFolderPath()).absolutePath())
        return;
    QFile::remove(info.absoluteFilePath());
    QDir().rmdir(folder);
}

bool TLibrary::isStale(int id, TBookFileType type, std::optional<quint64> generation, const QString &what,
                       const QString &path)
{
    QStandardItem *item = mBooks->bookItem(id);
    if (item && generation && *generation == TBookModel::book(item)->files[type].generation)
        return false;
    if (item)
        mLogger->library(id, QStringLiteral("Dropping stale ") + what + QStringLiteral(" for ") +
                                 bookFileTypeName(type));
    discardDownload(path);
    return true;
}

void TLibrary::finishBookProgress(QStandardItem *item)
{
    mBooks->setBookProgress(item, 100);
}

void TLibrary::bookUpdated(QStandardItem *item)
{
    mBooks->notifyBookUpdated(item);
}
