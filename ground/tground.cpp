/*
 * Members are built in declaration order, so each piece exists before the pieces that receive it.
 * Old temporary folders are then removed and the pen is detected.
 */
#include "ground/tground.h"

#include "ground/brenaini.h"

TGround::TGround()
    : TGround(Options())
{
}

TGround::TGround(const Options &options)
    : mPen(options.volumes)
    , mSettings(mPen)
    , mHardware(mSettings, mFolders)
    , mLanguages(mSettings, mFolders)
{
    if (!options.appDirPath.isEmpty())
        mFolders.setAppDirPath(options.appDirPath);
    mFolders.removeAbandonedTempFolders();
    mPen.detectPen();
    BrenaIni::format();
    // Opened after detection, so an empty path can resolve to the pen's file.
    mSettings.open(options.settingsPath);
    mSettings.setValue(TSettingKey::Server, TPenSettings::defaultValue(TSettingKey::Server));
    mSettings.setValue(TSettingKey::AlternativeServer, TPenSettings::defaultValue(TSettingKey::AlternativeServer));
}
