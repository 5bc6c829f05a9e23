#pragma once

#include "tversioninfo.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <memory>

enum class TFileOperationType : qint32 {
    CopyBookFile = 0,
    BookFileMD5 = 1,
    UpdateMD5 = 2,
    DeleteBook = 3,
    WriteCache = 4,
    CheckSystemFiles = 5,
    CopySystemFile = 6,
    CopyCDFSUpdate = 7,
};

// Keys of TFileOperation::parameters.
enum TFileOperationParameter : int {
    BookId = 0,             // int
    FileType = 1,           // TBookFileType
    CachedThumbMD5 = 2,     // QString
    CachedScriptMD5 = 3,    // QString, absent when the book needs no script
    CachedContainerMD5 = 4, // QString
    MD5 = 5,                // QString result of BookFileMD5 and UpdateMD5
    VersionInfo = 6,        // TVersionInfo of an update
};

// One piece of file work for the file manager. Created by its sender, written only by the
// file manager while it runs, then read by the receivers of fileOperationReady.
struct TFileOperation {
    TFileOperation(const QString &path, TFileOperationType kind, int priority)
        : kind(kind), path(path), priority(priority)
    {
    }
    TFileOperationType kind;
    QHash<int, QVariant> parameters;
    QString path;
    int priority;
    bool success = false;
};
Q_DECLARE_METATYPE(std::shared_ptr<TFileOperation>)
