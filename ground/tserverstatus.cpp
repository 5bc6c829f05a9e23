/*
 * Maps each TServerStatus to the name used in log lines; a value missing from the map gives an
 * empty string through QHash::value.
 */
#include "ground/tserverstatus.h"

const QHash<TServerStatus, QString> &serverStatusNames()
{
    static const QHash<TServerStatus, QString> names = {
        {TServerStatus::Offline, QStringLiteral("Offline")},
        {TServerStatus::Online, QStringLiteral("Online")},
        {TServerStatus::Busy, QStringLiteral("Busy")},
    };
    return names;
}

QString serverStatusName(TServerStatus status)
{
    return serverStatusNames().value(status);
}
