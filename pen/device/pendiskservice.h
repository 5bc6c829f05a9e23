// PenDiskService: asks the desktop's disk service, UDisks2 on the system bus, to unmount the
// pen's volume and mount it again, as a file manager does for its user. After the pen has
// changed its volume this makes the system read it afresh, without the root rights that
// dropping the block device's buffers needs. Used by the Linux backend on the caller's
// thread; each call connects, asks and disconnects (the calls are rare and blocking anyway).
#pragma once

#include <functional>
#include <string>

class PenDiskService
{
public:
    enum class Result {
        Remounted,     // unmounted and mounted again
        NoService,     // no bus, or nobody serves UDisks2 on it
        Failed,        // the service answered with an error; the volume is mounted as it was
        LeftUnmounted, // unmounted, but every mount after it failed: the pen cannot be reached
    };

    // A mount right after the unmount may find the device still settling: it is tried this
    // often in all, this far apart (an authorisation refused is not asked again).
    static constexpr int MountAttempts = 3;
    static constexpr unsigned MountPauseMs = 1000;

    // busAddress empty: the system bus; otherwise the D-Bus address of another bus (tests).
    // pause waits between mount attempts (the platform's sleep).
    explicit PenDiskService(std::string busAddress = std::string(),
                            std::function<void(unsigned milliseconds)> pause = {});

    // blockNode is the volume's device node, such as /dev/sdc1. On failure error says why; when
    // the volume was left unmounted it also says how the owner gets the pen back.
    Result remount(const std::string &blockNode, std::string &error);

private:
    std::string mBusAddress;
    std::function<void(unsigned)> mPause;
};
