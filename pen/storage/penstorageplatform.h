// Native builds only: puts a platform (a simulated pen in the tests) behind pen_storage.
// Null restores the default backend; the pen found so far is released first.
#pragma once

#include "penplatform.h"

extern "C" void penStorageSetPlatform(PenPlatform *platform);
