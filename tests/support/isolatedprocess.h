#pragma once

// What the tests of the program's own code in this process share; links the ground layer.
#include "logview.h"
#include "testground.h"

#include <QString>

namespace TestSupport
{

// isolateFolders(home), and a ground (testground.h) that sees no volumes (so no pen), has no
// MivoHWA (its program folder is home) and keeps its settings in home/settings.ini. Call before
// the ground or TLogger is first used. False when a folder cannot be made.
bool isolateProcess(const QString &home);
// The log this process writes, from now on (or from its start).
LogView processLog(LogView::From from = LogView::From::Now);

} // namespace TestSupport
