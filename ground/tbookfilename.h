#pragma once

#include <QMetaType>
#include <QRegularExpression>
#include <QString>

// How book files are named on the pen and on the server: the kinds of book file and their
// names. Shared by every worker (the library, the network requests, the file manager).

// Kinds of book file; 4 is not assigned.
enum class TBookFileType : qint32 {
    Description = 0,
    Thumbnail = 1,
    Container = 2,
    Script = 3,
    Cache = 5,
    Unknown = 6,
};
Q_DECLARE_METATYPE(TBookFileType)

// Display name of a file type for log lines ("Thumbnail"); empty for values without a name.
QString bookFileTypeName(TBookFileType type);

// "%1_%2.%3": the id padded to five digits, the area code, the type's extension; empty for
// types without an extension.
QString bookFileName(int id, const QString &areaCode, TBookFileType type);
// Type of a file from its extension (without the dot), compared case-sensitively.
TBookFileType bookFileType(const QString &extension);
// "^(\d{5})_([a-z]{2})\.(\w+)$": captures id, area code and extension of a book file name.
const QRegularExpression &bookFileNamePattern();
