#include "isolatedprocess.h"

#include "ground/tcore.h"
#include "ground/tlogger.h"
#include "testenv.h"

#include <QDir>

namespace TestSupport
{

bool isolateProcess(const QString &home)
{
    if (!isolateFolders(home))
        return false;
    TCore::setVolumeProvider([] { return QList<TVolume>(); });
    TCore *core = TCore::instance();
    core->setAppDirPath(home);
    core->openSettings(QDir(home).filePath(QStringLiteral("settings.ini")));
    return true;
}

LogView processLog(LogView::From from)
{
    return LogView(TLogger::instance()->filePath(), from);
}

} // namespace TestSupport
