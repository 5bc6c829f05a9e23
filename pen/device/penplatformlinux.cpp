// The Linux backend's own system calls (device nodes, clock, sleep), its errors, its default.
#include "penplatformlinux.h"
#include "penlinuxutf8.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <utility>

// Default Paths, so the real /sys, /dev and /proc/self/mountinfo are used.
LinuxPenPlatform::LinuxPenPlatform() : LinuxPenPlatform(Paths{}) {}

LinuxPenPlatform::LinuxPenPlatform(Paths paths) : mPaths(std::move(paths)) {}

bool LinuxPenPlatform::narrowToWide(const char *text, std::wstring &wide)
{
    // A null text fails; otherwise the text is decoded as UTF-8 whatever the locale.
    return text && penlinux::decodeUtf8(text, wide);
}

void LinuxPenPlatform::sleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned long long LinuxPenPlatform::monotonicMs()
{
    // steady_clock, so a change of the wall clock cannot stretch or cut a wait.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LinuxPenPlatform::openDevice(const std::string &path, int flags)
{
    // Gives open's own result: -1 with errno set on failure, which openDrive reads.
    return open(path.c_str(), flags);
}

int LinuxPenPlatform::deviceIoctl(int fd, unsigned long request, void *argument)
{
    return ioctl(fd, request, argument);
}

void LinuxPenPlatform::closeDevice(int fd)
{
    // A negative fd is ignored, so closing a record that never got a node does nothing.
    if (fd >= 0)
        close(fd);
}

bool LinuxPenPlatform::runsAsRoot() const
{
    return geteuid() == 0;
}

bool LinuxPenPlatform::fail(const std::string &what, int error)
{
    mLastError = what + ": " + std::strerror(error);
    // errno is set to the code after the message is built, so a caller that reads errno sees this
    // failure; the false result lets callers write return fail(...).
    errno = error;
    return false;
}

PenPlatform *defaultPenPlatform()
{
    // Built on first call; every caller shares this one instance.
    static LinuxPenPlatform platform;
    return &platform;
}
