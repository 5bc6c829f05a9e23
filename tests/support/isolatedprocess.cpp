/*
 * Puts this test process's folders, ground and settings under home, and views the log that TLogger
 * writes.
 */
#include "isolatedprocess.h"

#include "ground/tlogger.h"
#include "testenv.h"
#include "testground.h"

#include <QDir>

namespace TestSupport
{

bool isolateProcess(const QString &home)
{
    if (!isolateFolders(home))
        return false;
    // An empty volume list keeps pen detection from finding any pen.
    setVolumes([] { return QList<TVolume>(); });
    setAppDirPath(home);
    ground().settings().open(QDir(home).filePath(QStringLiteral("settings.ini")));
    return true;
}

LogView processLog(LogView::From from)
{
    return LogView(TLogger::instance()->filePath(), from);
}

} // namespace TestSupport
