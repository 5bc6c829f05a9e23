#pragma once

#include "ground/thardwarefacts.h"
#include "ground/tlanguages.h"
#include "ground/tpenlocation.h"
#include "ground/tpensettings.h"
#include "ground/trunfolders.h"

#include <QString>

// The ground a run stands on, made once by main() (or a test) and handed down: the run's
// folders, where the pen is, its settings, its hardware facts and the languages. Each worker
// takes the pieces it needs at construction; nothing reaches them through a global. Made and
// destroyed on the GUI thread; each piece says which threads may call it.
class TGround
{
public:
    struct Options {
        // The volumes pen detection walks (tests); the system's when empty.
        TPenLocation::VolumeProvider volumes;
        // The program's folder (tests); the executable's when empty.
        QString appDirPath;
        // The settings file (tests); the pen's, else the working folder's, when empty.
        QString settingsPath;
    };

    // Removes what earlier runs abandoned, looks for the pen and opens its settings, whose
    // server hosts are set to the program's at every start.
    TGround();
    explicit TGround(const Options &options);

    TRunFolders &folders() { return mFolders; }
    TPenLocation &pen() { return mPen; }
    TPenSettings &settings() { return mSettings; }
    THardwareFacts &hardware() { return mHardware; }
    TLanguages &languages() { return mLanguages; }

private:
    TRunFolders mFolders;
    TPenLocation mPen;
    TPenSettings mSettings;
    THardwareFacts mHardware;
    TLanguages mLanguages;
};
