// MivoHWA: prints the plugged-in pen's firmware version and serial number for the desktop
// program, which starts it without arguments from its own folder.
#include "hardwareinfo.h"

int main()
{
    return runHardwareInfo(stdout);
}
