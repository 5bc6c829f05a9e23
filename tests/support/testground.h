#pragma once

#include "ground/tground.h"

#include <QString>

namespace TestSupport
{

// The test process's ground, made at its first use, as the program makes its own at start:
// pen detection and the settings' opening run then, with the volumes and the program folder
// set before. Workers under test are handed its pieces. GUI (test) thread.
TGround &ground();
// The volumes pen detection walks, from now on (also before the ground is made); an empty
// provider means the system's mounted volumes.
void setVolumes(TPenLocation::VolumeProvider provider);
// The program folder, where MivoHWA and the catalogues are looked for (also before).
void setAppDirPath(const QString &path);

} // namespace TestSupport
