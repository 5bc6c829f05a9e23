#pragma once

#include "ground/tbookdeletemark.h"
#include "ground/tbookfilename.h"
#include "ground/tversioninfo.h"

#include <QMetaType>
#include <QString>
#include <memory>
#include <optional>

// Kinds of file work. A kind outside 1 to 5 and 8 is carried out as a copy.
enum class TFileOperationType : qint32 {
    CopyBookFile = 0,
    BookFileMD5 = 1,
    UpdateMD5 = 2,
    DeleteBook = 3,
    WriteCache = 4,
    CheckSystemFiles = 5,
    CopySystemFile = 6,
    CopyCDFSUpdate = 7,
    // Removes one book file from the book folder: what a new edition no longer has.
    DeleteFile = 8,
};

// Inputs and results of a file operation. Optional fields are absent unless their sender sets them.
struct TFileOperationParameters {
    std::optional<int> bookId;                       // absent for work that is no book's
    TBookFileType fileType = TBookFileType::Unknown;
    QString cachedThumbMD5;
    QString cachedScriptMD5;                         // empty when the book needs no script
    QString cachedContainerMD5;
    // Result of BookFileMD5 and UpdateMD5; of a copy, the MD5 verified on the pen.
    std::optional<QString> md5;
    TVersionInfo versionInfo; // the announcement of an update
    // What a copy must hash to, written and read back; empty: read back only.
    QString expectedMD5;
    // Which download of a book file the operation belongs to; on the library's DeleteBook,
    // the mark below which every operation of the book is stale.
    std::optional<quint64> generation;
    // TPartialFile::identity of the source when its expected MD5 was taken; with it the
    // read-back is compared with the source byte for byte.
    QString sourceIdentity;
    // The book's delete mark, set by the library on every operation for a book: read on
    // the file manager's thread, it shows a delete that arrived while the operation ran.
    std::shared_ptr<TBookDeleteMark> deleteMark;
    // Results of DeleteBook: how many of the book's files were removed from the pen,
    // and how many could not be.
    int removedFiles = 0;
    int failedRemovals = 0;
};

// One piece of file work for the file manager. Created by its sender and shared through
// std::shared_ptr; written only by the file manager's thread while it runs, then read by the
// receivers of fileOperationReady.
struct TFileOperation {
    TFileOperation(const QString &path, TFileOperationType kind, int priority)
        : kind(kind), path(path), priority(priority)
    {
    }
    TFileOperationType kind;
    TFileOperationParameters parameters;
    QString path;
    int priority; // 0, 1 or 2; 2 is served first
    bool success = false;
};
Q_DECLARE_METATYPE(std::shared_ptr<TFileOperation>)

// Registers "std::shared_ptr<TFileOperation>" with Qt's meta-type system so queued signals
// can carry operations.
void registerFileOperationMetaTypes();
