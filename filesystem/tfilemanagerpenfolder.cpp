// TFileManager's work in the pen's book folder: removing a book's files or one book file,
// writing a book's cache file and checking the system files. Runs on the file manager's
// thread; every loop reads the stop flag before each entry.
#include "filesystem/tfilemanager.h"

#include "ground/tpenlocation.h"
#include "ground/tlogger.h"
#include "ground/tpartialfile.h"
#include "ground/tbookfilename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Built once, on the first call, and shared by every later caller. checkSystemFileList walks it
// front to back, so this is also the order in which systemFileMissing reports files.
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

// Lists the folder once, then removes only the files whose name matches the book-file pattern and
// whose first capture, read as a number, equals the id: for id 42, a name capturing "42" goes and
// one capturing "420" stays. A failed removal is counted and spoils success, but the loop goes on.
// A missing bookId falls back to 0.
void TFileManager::deleteBookFiles(TFileOperation &operation)
{
    const int id = operation.parameters.bookId.value_or(0);
    // An empty path would name the working folder; never delete anything there.
    // Nor anywhere but on the pen: a pulled pen's mount folder may still hold a copy.
    const bool onPen = !operation.path.isEmpty() && mPen.isOnPen(operation.path);
    const QStringList names =
        onPen ? QDir(operation.path).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted)
              : QStringList();
    mLogger->fileSystem(QStringLiteral("Deleting book file for id %1").arg(id));
    // Off the pen the list is empty, so the loop does nothing and the result stays false.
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
        if (QFile::remove(folder.filePath(name))) {
            mLogger->fileSystem(QStringLiteral("Deleted ") + name);
            ++operation.parameters.removedFiles;
        } else {
            mLogger->fileSystem(QStringLiteral("Delete failed for ") + name);
            ++operation.parameters.failedRemovals;
            operation.success = false;
        }
    }
}

// Removes one named file, then syncs its folder. A path whose file name is not a book file, or
// whose folder is not on the pen, fails without touching anything.
void TFileManager::deleteFile(TFileOperation &operation)
{
    const QString path = operation.path;
    const QFileInfo info(path);
    // Only a book file, and only on the pen.
    operation.success = !path.isEmpty() && bookFileNamePattern().match(info.fileName()).hasMatch() &&
                        mPen.isOnPen(info.absolutePath());
    if (!operation.success) {
        mLogger->fileSystem(QStringLiteral("Not deleting ") + path);
        return;
    }
    // A file that is already gone counts as deleted: its folder is still synced and success is
    // reported.
    if (info.exists() && !QFile::remove(path)) {
        mLogger->fileSystem(QStringLiteral("Delete failed for ") + info.fileName());
        operation.success = false;
        return;
    }
    TPartialFile::syncFolder(info.absolutePath());
    mLogger->fileSystem(QStringLiteral("Deleted ") + info.fileName());
}

// Writes the lines into a TPartialFile opened in the target's folder and commits it onto the path,
// so the path is replaced only by complete text, and only while the book's delete mark allows.
// With MD5s a, b and c the file reads "CachedContainerMD5: a", "CachedThumbMD5: b",
// "CachedScriptMD5: c", each ending in CR LF. An empty script MD5 still writes its line.
void TFileManager::writeCache(TFileOperation &operation)
{
    const QString path = operation.path;
    mLogger->fileSystem(QStringLiteral("Updating book cache at ") + path);
    operation.success = false;
    TPartialFile out;
    const QString folder = QFileInfo(path).absolutePath();
    if (path.isEmpty() || !mPen.isOnPen(folder) || !out.open(folder)) {
        mLogger->fileSystem(QStringLiteral("Could not open cache file for writing ") + path);
        return;
    }
    out.setRenameGuard(deleteGuard(operation));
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
    // A commit fails either on an I/O error or because the delete guard refused the rename after
    // the book was deleted. withdrawn() tells the two apart for the log; both leave success false.
    if (!out.commit(path)) {
        mLogger->fileSystem(out.withdrawn()
                                ? QStringLiteral("Not writing cache file of a deleted book ") + path
                                : QStringLiteral("Could not write cache file ") + path);
        return;
    }
    operation.success = true;
    mLogger->fileSystem(QStringLiteral("Successfully updated book cache at ") + path);
}

// Success means the check ran to the end, not that every file is present. Each unusable file is
// reported through systemFileMissing by its bare name and the loop goes on; only an empty path or
// a stop leaves success false.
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
        // Usable means a regular file that opens for reading and holds at least one byte, so a
        // folder of that name or an empty file is reported.
        const bool usable = QFileInfo(full).isFile() && file.open(QIODevice::ReadOnly) && file.size() > 0;
        if (!usable) {
            mLogger->fileSystem(QStringLiteral("System file missing or broken ") + full);
            emit systemFileMissing(name);
        }
    }
    mLogger->fileSystem(QStringLiteral("Finished checking system files at ") + path);
    operation.success = true;
}
