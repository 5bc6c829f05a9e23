#pragma once

#include "network/tversioninfo.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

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

// Keys of TFileOperation::parameters. Scoped by a namespace rather than an enum class so the
// keys index the QHash<int, QVariant> without casts, and stay apart from the network request's
// keys of the same names.
namespace TFileOperationParameter
{
enum Key : int {
    BookId = 0,             // int
    FileType = 1,           // TBookFileType
    CachedThumbMD5 = 2,     // QString
    CachedScriptMD5 = 3,    // QString, absent when the book needs no script
    CachedContainerMD5 = 4, // QString
    MD5 = 5,            // QString result of BookFileMD5 and UpdateMD5; of a copy, the MD5 verified on the pen
    VersionInfo = 6,    // TVersionInfo of an update
    ExpectedMD5 = 7,    // QString a copy must hash to, written and read back; absent: read back only
    Generation = 8,     // quint64: which download of a book file the operation belongs to; on the
                        // library's DeleteBook, the mark below which every operation of the book
                        // is stale
    SourceIdentity = 9, // QString: TPartialFile::identity of the source when its ExpectedMD5 was
                        // taken; with it the read-back is compared with the source byte for byte
};
}

// One piece of file work for the file manager. Created by its sender and shared through
// std::shared_ptr; written only by the file manager's thread while it runs, then read by the
// receivers of fileOperationReady.
struct TFileOperation {
    TFileOperation(const QString &path, TFileOperationType kind, int priority)
        : kind(kind), path(path), priority(priority)
    {
    }
    TFileOperationType kind;
    QHash<int, QVariant> parameters;
    QString path;
    int priority; // 0, 1 or 2; 2 is served first
    bool success = false;
};
Q_DECLARE_METATYPE(std::shared_ptr<TFileOperation>)

// Registers "std::shared_ptr<TFileOperation>" with Qt's meta-type system so queued signals
// can carry operations.
void registerFileOperationMetaTypes();
