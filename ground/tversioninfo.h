#pragma once

#include <QMetaType>
#include <QString>

// One version announcement read from a version file on the book server. A value type that
// travels in queued signals (registered as "TVersionInfo").
// What a version announcement is about; the values are those the announcement always had.
enum class TVersionKind : int {
    Program = 0,
    CDFSImage = 2, // the pen's CDFS image
    None = 3,
};

struct TVersionInfo {
    TVersionKind kind = TVersionKind::None;
    QString version;
    QString releaseDate;
    QString features;
    QString size;
    QString downloadLink;
    QString md5Checksum;

    bool operator==(const TVersionInfo &) const = default;
};
Q_DECLARE_METATYPE(TVersionInfo)

// Reads a version file: one "Key value" entry per line; unknown keys, blank lines and lines
// without white space after the key are skipped, a repeated key keeps its last value, "\n" in
// Features becomes a line break. A missing file gives an empty record; a file that exists but
// cannot be opened is logged ("Failed to open version file ..."). kind stays None: the
// caller sets it.
TVersionInfo readVersionFile(const QString &filePath);
