#include "view/tstyleconstants.h"

const TStyleConstants &TStyleConstants::instance()
{
    // Thread-safe lazy construction; never freed before exit.
    static const TStyleConstants *constants = new TStyleConstants;
    return *constants;
}
