// Whole-file writes into the pen's volume root: partial file, sync, rename, device checked.
#include "penlinuxutf8.h"
#include "penplatformlinux.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace penlinux;

namespace
{

// Writes all of data; false (errno set) when the system refuses part of it.
bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The prefix of a transfer file while it is being written; never a name the pen reads.
const std::string kPartialPrefix = ".mivo-partial-";

} // namespace

const LinuxPenPlatform::Drive *LinuxPenPlatform::targetOf(const std::wstring &penPath,
                                                          std::string &name) const
{
    // Only \\?\<letter>:\<plain name> of a drive of the last snapshot reaches the pen.
    if (penPath.size() < 8 || penPath.compare(0, 4, L"\\\\?\\") != 0 || penPath.compare(5, 2, L":\\") != 0)
        return nullptr;
    const Drive *drive = driveOf(penPath[4]);
    if (!drive || !encodeUtf8(penPath.substr(7), name) || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return nullptr;
    return drive;
}

int LinuxPenPlatform::openVolumeRoot(const Drive &drive)
{
    // O_NOFOLLOW: the mount point itself is never a link to somewhere else.
    const int folder = open(drive.mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        fail("cannot open the pen's volume " + drive.mountPoint, errno);
        return -1;
    }
    struct stat info;
    if (fstat(folder, &info) != 0 || info.st_dev != drive.number) {
        // A pulled pen leaves its mount folder on the computer's own disk, or another volume
        // took its place: neither is the pen.
        close(folder);
        fail("the pen's volume is no longer mounted at " + drive.mountPoint, ENODEV);
        return -1;
    }
    return folder;
}

bool LinuxPenPlatform::writeOnPen(const std::wstring &target, const std::function<bool(int fd)> &writer)
{
    std::string name;
    const Drive *drive = targetOf(target, name);
    if (!drive)
        return fail("no such file on the pen", ENOENT);
    const int folder = openVolumeRoot(*drive);
    if (folder < 0)
        return false;
    const std::string partial = kPartialPrefix + name;
    const std::string where = drive->mountPoint + "/" + name;
    // The old file goes first: the pen's volume may have no room for two images, and the
    // pen is told when a transfer fails.
    if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
        const int error = errno;
        close(folder);
        return fail("cannot replace " + where, error);
    }
    const int output =
        openat(folder, partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (output < 0) {
        const int error = errno;
        close(folder);
        return fail("cannot write " + where, error);
    }
    int error = writer(output) ? 0 : errno;
    if (error == 0 && fsync(output) != 0)
        error = errno;
    if (close(output) != 0 && error == 0)
        error = errno;
    if (error == 0 && renameat(folder, partial.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlinkat(folder, partial.c_str(), 0);
        close(folder);
        return fail("cannot write " + where, error);
    }
    // The new directory entry must be durable too: the pen reads the file as soon as it is told.
    const bool synced = fsync(folder) == 0;
    error = errno;
    close(folder);
    return synced || fail("cannot sync the folder of " + where, error);
}

bool LinuxPenPlatform::copyFile(const std::wstring &source, const std::wstring &target)
{
    std::string from;
    if (!encodeUtf8(source, from))
        return fail("no such source file", ENOENT);
    const int input = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0)
        return fail("cannot read " + from, errno);
    const bool copied = writeOnPen(target, [input](int output) {
        char chunk[1 << 16];
        for (;;) {
            const ssize_t got = read(input, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0;
            if (!writeAll(output, chunk, static_cast<std::size_t>(got)))
                return false;
        }
    });
    close(input);
    return copied;
}

bool LinuxPenPlatform::writeFile(const std::wstring &target, const std::string &content)
{
    return writeOnPen(target,
                      [&content](int output) { return writeAll(output, content.data(), content.size()); });
}
