#pragma once

// The benchmark's ground, made at its first use as the program makes its own at start, on the
// volumes given then; volumes given later replace them for the next detections.
#include "ground/tground.h"

#include <memory>

namespace BenchSupport
{

inline TGround &ground(TPenLocation::VolumeProvider volumes = {})
{
    static std::unique_ptr<TGround> made;
    if (!made) {
        TGround::Options options;
        options.volumes = std::move(volumes);
        made = std::make_unique<TGround>(options);
    } else if (volumes) {
        made->pen().setVolumeProvider(std::move(volumes));
    }
    return *made;
}

} // namespace BenchSupport
