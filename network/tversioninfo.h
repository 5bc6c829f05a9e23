#pragma once

#include <QMetaType>
#include <QString>

// One version announcement read from a version file on the book server.
struct TVersionInfo {
    int kind = 3; // 0 the program, 2 the pen's CDFS image, 3 none
    QString version;
    QString releaseDate;
    QString features;
    QString size;
    QString downloadLink;
    QString md5Checksum;
};
Q_DECLARE_METATYPE(TVersionInfo)
