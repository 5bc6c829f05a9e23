#include "library/tbookorders.h"

#include "library/tlibraryconstants.h"

#include <QDir>

using namespace TLibraryConstants;

TBookOrders::TBookOrders(const TBookMachineEnvironment &environment, quint64 &generation, int id,
                         const QString &area, TBook &book, TBookEffects &effects)
    : mEnvironment(environment), mGeneration(generation), mId(id), mArea(area), mBook(book), mEffects(effects)
{
}

bool TBookOrders::isOnPen(const TBookFile &file) const
{
    return !file.fileInfo.filePath().isEmpty() &&
           file.fileInfo.absolutePath() == QDir(mEnvironment.bookFolderPath).absolutePath();
}

QString TBookOrders::bookFolderFile(TBookFileType type) const
{
    return QDir(mEnvironment.bookFolderPath).filePath(bookFileName(mId, mArea, type));
}

void TBookOrders::request(TBookFileType type, TRequestType requestType, int priority)
{
    TBookFile &file = mBook.files[type];
    file.requestCount += 1;
    // A download replaces whatever was on the pen: until its copy succeeds the file has no
    // place there (the version check only asks and keeps the description where it is).
    if (requestType != TRequestType::BookVersion)
        file.fileInfo = QFileInfo();
    // From now on only this request's answer counts; an earlier download still on its way is
    // dropped when it arrives, and no MD5 taken before is judged any more.
    file.generation = ++mGeneration;
    file.calculatedMD5.clear();
    mEffects.discardDownload(file.downloadPath);
    file.downloadPath.clear();
    file.downloadIdentity.clear();
    TRequestParameters parameters;
    parameters.bookId = mId;
    parameters.area = mArea;
    parameters.generation = file.generation;
    // Keys a kept part of the download: a part of another edition is not resumed.
    parameters.expectedMD5 = file.serverMD5;
    auto sent =
        std::make_shared<TNetworkRequest>(requestType, parameters, priority, mEnvironment.serialNumber());
    sent->fileName = bookFileName(mId, mArea, type);
    mEffects.log(QStringLiteral("Sending network request for ") + bookFileTypeName(type));
    mEffects.sendRequest(sent);
}

void TBookOrders::fileRequest(TBookFileType type)
{
    const FileConstants c = constantsFor(type);
    request(type, c.request, c.requestPriority);
}

void TBookOrders::md5(const QString &path, TBookFileType type, int priority, quint64 generation)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::BookFileMD5, priority);
    operation->parameters.fileType = type;
    operation->parameters.bookId = mId;
    operation->parameters.generation = generation;
    mEffects.log(QStringLiteral("Sending md5 calculation request for ") + bookFileTypeName(type));
    mEffects.sendOperation(operation);
}

void TBookOrders::copy(TBookFileType type, int priority)
{
    const TBookFile &file = mBook.files[type];
    QString source = QDir(mEnvironment.tempFolderPath()).filePath(bookFileName(mId, mArea, type));
    if (!file.downloadPath.isEmpty())
        source = file.downloadPath;
    // The copy must land exactly the bytes that were verified; a description has no MD5 of
    // its own and is only read back.
    const QString expected = type != TBookFileType::Description ? file.serverMD5 : QString();
    auto operation = std::make_shared<TFileOperation>(source, TFileOperationType::CopyBookFile, priority);
    operation->parameters.fileType = type;
    operation->parameters.bookId = mId;
    operation->parameters.generation = file.generation;
    if (!expected.isEmpty())
        operation->parameters.expectedMD5 = expected;
    // The download's MD5 was taken as it arrived: the copy compares its read-back with these
    // bytes rather than hashing them a second time.
    if (!expected.isEmpty() && !file.downloadPath.isEmpty() && !file.downloadIdentity.isEmpty())
        operation->parameters.sourceIdentity = file.downloadIdentity;
    mEffects.sendOperation(operation);
}
std::shared_ptr<TFileOperation> TBookOrders::cacheWrite()
{
    const bool script = mBook.files[TBookFileType::Script].state != TBookState::Unneeded;
    const QStringList values = {mBook.files[TBookFileType::Container].cachedMD5,
                                mBook.files[TBookFileType::Thumbnail].cachedMD5,
                                script ? mBook.files[TBookFileType::Script].cachedMD5 : QString()};
    // Rewriting an identical file at every start would cost a synced write per book on the
    // pen's flash for nothing.
    if (values == mBook.cacheOnPen)
        return nullptr;
    auto operation = std::make_shared<TFileOperation>(bookFolderFile(TBookFileType::Cache),
                                                      TFileOperationType::WriteCache, 1);
    operation->parameters.bookId = mId;
    operation->parameters.generation = mGeneration;
    operation->parameters.cachedContainerMD5 = mBook.files[TBookFileType::Container].cachedMD5;
    operation->parameters.cachedThumbMD5 = mBook.files[TBookFileType::Thumbnail].cachedMD5;
    if (script)
        operation->parameters.cachedScriptMD5 = mBook.files[TBookFileType::Script].cachedMD5;
    mEffects.sendOperation(operation);
    return operation;
}

void TBookOrders::fileRemoval(TBookFileType type)
{
    mEffects.log(QStringLiteral("Removing ") + bookFileTypeName(type) +
                 QStringLiteral(", which the book's description does not name"));
    auto operation =
        std::make_shared<TFileOperation>(bookFolderFile(type), TFileOperationType::DeleteFile, 1);
    operation->parameters.bookId = mId;
    operation->parameters.generation = mGeneration;
    mEffects.sendOperation(operation);
}
