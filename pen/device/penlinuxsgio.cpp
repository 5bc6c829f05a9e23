// SG_IO: opening the pen's SCSI generic node and sending it a Windows pass-through request.
#include "penlinuxsysfs.h"
#include "penplatformlinux.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <scsi/sg.h>
#include <set>

using namespace penlinux;

namespace
{

constexpr unsigned char kCheckCondition = 0x02;
// Windows' SCSI_IOCTL_DATA_OUT, _IN and _UNSPECIFIED in the request's DataIn byte.
constexpr unsigned char kWindowsDataOut = 0;
constexpr unsigned char kWindowsDataIn = 1;
// sg's driver_status: DRIVER_SENSE only says that sense data came back.
constexpr unsigned short kDriverSense = 0x08;
constexpr unsigned kRequestSize = 176; // what the device layer hands over
constexpr unsigned kHeaderSize = 44;

unsigned getLe32(const unsigned char *at)
{
    return unsigned(at[0]) | unsigned(at[1]) << 8 | unsigned(at[2]) << 16 | unsigned(at[3]) << 24;
}

void putLe32(unsigned char *at, unsigned value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (value >> (8 * i)) & 0xFF;
}

} // namespace

PenHandle LinuxPenPlatform::openDrive(const std::wstring &path)
{
    const Drive *drive = path.size() == 6 && path.compare(0, 4, L"\\\\.\\") == 0 && path[5] == L':'
                             ? driveOf(path[4])
                             : nullptr;
    if (!drive)
        return nullptr;
    const std::string block = mPaths.sys + "/dev/block/" + drive->device;
    const std::string disk = exists(block + "/partition") ? block + "/.." : block;
    // The SCSI generic node takes vendor commands from anyone who may write to it; the disk
    // node only from a process with CAP_SYS_RAWIO.
    const std::vector<std::string> generic = folderEntries(disk + "/device/scsi_generic");
    const std::string node = mPaths.dev + "/" + (generic.empty() ? baseName(disk) : generic.front());
    // Non-blocking: another program holding the node exclusively makes this fail, not wait.
    const int fd = openDevice(node, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        fail("cannot open " + node + " for the pen's commands", error);
        if (error == EACCES || error == EPERM) {
            // Said once per node: the user has to be given the right, retrying cannot help.
            static std::set<std::string> told;
            if (told.insert(node).second)
                std::fprintf(stderr, "pen: %s (it needs read and write access for this user)\n",
                             mLastError.c_str());
        }
        return nullptr;
    }
    auto *opened = new OpenDrive;
    opened->fd = fd;
    opened->mountPoint = drive->mountPoint;
    opened->blockNode = mPaths.dev + "/" + baseName(block);
    return opened;
}

void LinuxPenPlatform::closeDrive(PenHandle handle)
{
    auto *opened = static_cast<OpenDrive *>(handle);
    if (!opened)
        return;
    closeDevice(opened->fd);
    delete opened;
}

bool LinuxPenPlatform::scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                                       unsigned outputSize)
{
    auto *opened = static_cast<OpenDrive *>(handle);
    if (!opened || !buffer)
        return fail("no pen is open", EBADF);
    // The request is the 32-bit Windows SCSI_PASS_THROUGH; its areas must lie in the buffer.
    const unsigned cdbLength = buffer[6];
    const unsigned senseLength = buffer[7];
    const unsigned dataLength = getLe32(buffer + 12);
    const unsigned timeoutSeconds = getLe32(buffer + 16);
    const unsigned dataOffset = getLe32(buffer + 20);
    const unsigned senseOffset = getLe32(buffer + 24);
    const unsigned room = std::min(outputSize, kRequestSize);
    if (inputSize < kHeaderSize || getLe32(buffer) % 0x10000 != kHeaderSize || cdbLength == 0 ||
        cdbLength > 16 || senseOffset > room || senseLength > room - senseOffset || dataOffset > room ||
        dataLength > room - dataOffset || timeoutSeconds > 0xFFFFFFFFu / 1000 ||
        (buffer[8] != kWindowsDataIn && buffer[8] != kWindowsDataOut && dataLength > 0))
        return fail("malformed pass-through request", EINVAL);

    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.cmd_len = static_cast<unsigned char>(cdbLength);
    request.cmdp = buffer + 28;
    request.mx_sb_len = static_cast<unsigned char>(senseLength);
    request.sbp = buffer + senseOffset;
    request.dxfer_len = dataLength;
    request.dxferp = dataLength ? buffer + dataOffset : nullptr;
    request.dxfer_direction = dataLength == 0               ? SG_DXFER_NONE
                              : buffer[8] == kWindowsDataIn ? SG_DXFER_FROM_DEV
                                                            : SG_DXFER_TO_DEV;
    request.timeout = timeoutSeconds * 1000;
    if (deviceIoctl(opened->fd, SG_IO, &request) != 0)
        return fail("SG_IO failed", errno);
    // The request never reached the pen, or the pen went away or timed out on the way.
    if (request.host_status != 0 || (request.driver_status & ~kDriverSense) != 0)
        return fail("the pen did not answer the command", EIO);

    unsigned char status = request.status;
    // Sense data under a good status still reports an error, unless it says nothing or only
    // that the pen recovered on its own.
    if (status == 0 && request.sb_len_wr >= 3) {
        const unsigned char *sense = request.sbp;
        const unsigned key = (sense[0] & 0x7F) >= 0x72 ? sense[1] & 0x0F : sense[2] & 0x0F;
        if (key > 1)
            status = kCheckCondition;
    }
    buffer[2] = status;
    buffer[7] = request.sb_len_wr;
    const int resid = std::clamp(request.resid, 0, static_cast<int>(dataLength));
    putLe32(buffer + 12, dataLength - static_cast<unsigned>(resid));
    return true;
}
