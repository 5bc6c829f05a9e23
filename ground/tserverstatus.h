#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>

// What the network manager knows about the book server; only Online lets downloads start.
enum class TServerStatus : qint32 {
    Offline = 0,
    Online = 1,
    Busy = 2,
};
Q_DECLARE_METATYPE(TServerStatus)

// Name of a status for log lines ("Online"); empty for a value without a name.
QString serverStatusName(TServerStatus status);
// The process-wide map behind serverStatusName.
const QHash<TServerStatus, QString> &serverStatusNames();
