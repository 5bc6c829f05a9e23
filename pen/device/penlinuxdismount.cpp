// Dismounting: the volume synced and read afresh, through the disk service or a buffer flush.
#include "pendiskservice.h"
#include "penplatformlinux.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>

// Makes the system drop its cached view after the pen changed its volume: the mounted file system
// is synced first, then root flushes the block device's buffers and anyone else asks UDisks2 to
// remount, with the flush as the fallback when no service answers.
bool LinuxPenPlatform::dismountVolume(PenHandle handle)
{
    auto *opened = static_cast<OpenDrive *>(handle);
    if (!opened)
        return fail("no pen is open", EBADF);
    const int folder = open(opened->mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail("cannot open the pen's volume " + opened->mountPoint, errno);
    // errno is saved before close, which may overwrite it.
    const bool synced = syncfs(folder) == 0;
    const int syncError = errno;
    close(folder);
    if (!synced)
        return fail("cannot sync the pen's volume " + opened->mountPoint, syncError);
    if (runsAsRoot())
        return flushBuffers(opened->blockNode);

    // An ordinary user asks the disk service, as a file manager does.
    std::string serviceError;
    PenDiskService service(mPaths.diskServiceBus, [this](unsigned milliseconds) { sleepMs(milliseconds); });
    // Failed and LeftUnmounted set mLastError and errno EIO themselves, then reach the report
    // below.
    switch (service.remount(opened->blockNode, serviceError)) {
    case PenDiskService::Result::Remounted:
        return true;
    case PenDiskService::Result::LeftUnmounted:
        mLastError = serviceError;
        errno = EIO;
        break;
    case PenDiskService::Result::Failed:
        mLastError = "cannot have the pen's changed volume read afresh: " + serviceError;
        errno = EIO;
        break;
    case PenDiskService::Result::NoService:
        // Without the service only the flush is left, which wants CAP_SYS_ADMIN.
        if (flushBuffers(opened->blockNode))
            return true;
        fail("cannot have the pen's changed volume read afresh: " + serviceError +
                 ", and dropping the buffers of " + opened->blockNode + " needs root",
             errno);
        break;
    }
    // Each failure of the remount path ends here, so its reason also reaches stderr.
    std::fprintf(stderr, "pen: %s\n", mLastError.c_str());
    return false;
}

bool LinuxPenPlatform::flushBuffers(const std::string &blockNode)
{
    const int block = openDevice(blockNode, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (block < 0)
        return fail("cannot open " + blockNode, errno);
    const bool flushed = deviceIoctl(block, BLKFLSBUF, nullptr) == 0;
    // Saved before closeDevice, which may change errno.
    const int flushError = errno;
    closeDevice(block);
    // Short-circuit: fail runs only when the ioctl failed.
    return flushed || fail("cannot drop the buffers of " + blockNode, flushError);
}
