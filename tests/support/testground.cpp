/*
 * Holds one TGround for the test process, made lazily, along with the options gathered for it
 * while it does not yet exist. Setters called before the first ground() go into those options and
 * shape its construction; setters called later go straight to the live pen or folders.
 */
#include "testground.h"

#include <memory>

namespace TestSupport
{
namespace
{

struct Pending {
    TGround::Options options;
    std::unique_ptr<TGround> ground;
};

Pending &pending()
{
    // A function-local static, made on first use and kept until the process ends.
    static Pending state;
    return state;
}

} // namespace

TGround &ground()
{
    Pending &state = pending();
    if (!state.ground)
        state.ground = std::make_unique<TGround>(state.options);
    return *state.ground;
}

void setVolumes(TPenLocation::VolumeProvider provider)
{
    Pending &state = pending();
    if (state.ground)
        state.ground->pen().setVolumeProvider(std::move(provider));
    else
        state.options.volumes = std::move(provider);
}

void setAppDirPath(const QString &path)
{
    Pending &state = pending();
    if (state.ground)
        state.ground->folders().setAppDirPath(path);
    else
        state.options.appDirPath = path;
}

} // namespace TestSupport
