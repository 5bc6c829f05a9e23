#include "penplatformlinux.h"

#include "pendiskservice.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace
{

constexpr unsigned char kMassStorageClass = 0x08;
constexpr int kDirectAccessType = 0;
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

// The first line of a sysfs attribute without its line end; false when it cannot be read.
bool readAttribute(const std::string &path, std::string &value)
{
    std::ifstream file(path);
    if (!file || !std::getline(file, value))
        return false;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\r'))
        value.pop_back();
    return true;
}

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string baseName(const std::string &path)
{
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string name = resolved;
    std::free(resolved);
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::wstring widen(const std::string &ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// As Windows writes the inquiry strings into a USBSTOR id: upper case, blanks as underscores.
std::wstring idPart(std::string text)
{
    for (char &c : text) {
        if (c == ' ' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '_';
        else if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return widen(text);
}

// "2:0:0:10" -> {2, 0, 0, 10}; false for anything but four numbers.
bool scsiAddress(const std::string &name, std::vector<unsigned long> &address)
{
    address.clear();
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, ':')) {
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        address.push_back(std::strtoul(part.c_str(), nullptr, 10));
    }
    return address.size() == 4;
}

// The mount table escapes blanks, tabs, line ends and backslashes as three octal digits.
std::string unescapeMountField(const std::string &field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                             (field[i + 3] - '0')));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

bool decodeUtf8(const std::string &text, std::wstring &wide)
{
    wide.clear();
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (unsigned k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        wide.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return true;
}

bool encodeUtf8(const std::wstring &wide, std::string &text)
{
    text.clear();
    for (const wchar_t c : wide) {
        const char32_t code = static_cast<char32_t>(c);
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | code >> 6));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | code >> 12));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | code >> 18));
            text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
}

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

// "8:33" -> the device number stat reports for files on that device; false when malformed.
bool deviceNumber(const std::string &device, unsigned long long &number)
{
    const std::size_t colon = device.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == device.size() ||
        device.find_first_not_of("0123456789:") != std::string::npos ||
        device.find(':', colon + 1) != std::string::npos)
        return false;
    number = makedev(std::strtoul(device.c_str(), nullptr, 10),
                     std::strtoul(device.c_str() + colon + 1, nullptr, 10));
    return true;
}

// The prefix of a transfer file while it is being written; never a name the pen reads.
const std::string kPartialPrefix = ".mivo-partial-";

} // namespace

LinuxPenPlatform::LinuxPenPlatform() : LinuxPenPlatform(Paths{}) {}

LinuxPenPlatform::LinuxPenPlatform(Paths paths) : mPaths(std::move(paths)) {}

bool LinuxPenPlatform::openUsbDevices()
{
    mUsbDevices.clear();
    mChildren.clear();
    const std::string folder = mPaths.sys + "/bus/usb/devices";
    if (!exists(folder))
        return fail("cannot list the USB devices in " + folder, errno);
    // Devices only: their interfaces carry a colon in the name.
    for (const std::string &name : folderEntries(folder)) {
        if (name.find(':') == std::string::npos)
            mUsbDevices.push_back(folder + "/" + name);
    }
    mDrives = mountedDrives();
    return true;
}

void LinuxPenPlatform::closeUsbDevices()
{
    // The drives stay: the pen's letter must lead to its volume until the next look.
    mUsbDevices.clear();
}

UsbDeviceLookup LinuxPenPlatform::usbDeviceHardwareId(unsigned index, std::wstring &hardwareId)
{
    if (index >= mUsbDevices.size())
        return UsbDeviceLookup::End;
    const std::string &device = mUsbDevices[index];
    std::string vendor, product, revision;
    if (!readAttribute(device + "/idVendor", vendor) || !readAttribute(device + "/idProduct", product))
        return UsbDeviceLookup::Unreadable;
    hardwareId = L"USB\\VID_" + idPart(vendor) + L"&PID_" + idPart(product);
    if (readAttribute(device + "/bcdDevice", revision))
        hardwareId += L"&REV_" + idPart(revision);
    return UsbDeviceLookup::Found;
}

bool LinuxPenPlatform::usbDeviceChildId(unsigned index, std::wstring &childId)
{
    if (index >= mUsbDevices.size())
        return false;
    const std::string &device = mUsbDevices[index];
    const std::string prefix = baseName(device) + ":";
    // The disks of the device's mass-storage interfaces, in SCSI address order: the first
    // direct-access one is the child that leads to a volume.
    std::vector<std::pair<std::vector<unsigned long>, std::string>> disks;
    for (const std::string &interface : folderEntries(device)) {
        std::string interfaceClass;
        if (interface.rfind(prefix, 0) != 0 ||
            !readAttribute(device + "/" + interface + "/bInterfaceClass", interfaceClass) ||
            std::strtoul(interfaceClass.c_str(), nullptr, 16) != kMassStorageClass)
            continue;
        const std::string interfaceFolder = device + "/" + interface;
        for (const std::string &host : folderEntries(interfaceFolder)) {
            if (host.rfind("host", 0) != 0)
                continue;
            for (const std::string &target : folderEntries(interfaceFolder + "/" + host)) {
                if (target.rfind("target", 0) != 0)
                    continue;
                const std::string targetFolder = interfaceFolder + "/" + host + "/" + target;
                for (const std::string &unit : folderEntries(targetFolder)) {
                    std::vector<unsigned long> address;
                    std::string type;
                    if (scsiAddress(unit, address) &&
                        readAttribute(targetFolder + "/" + unit + "/type", type) &&
                        std::atoi(type.c_str()) == kDirectAccessType)
                        disks.emplace_back(address, targetFolder + "/" + unit);
                }
            }
        }
    }
    if (disks.empty())
        return false;
    std::sort(disks.begin(), disks.end());
    const std::string &disk = disks.front().second;
    std::string vendor, model, revision;
    readAttribute(disk + "/vendor", vendor);
    readAttribute(disk + "/model", model);
    readAttribute(disk + "/rev", revision);
    childId = L"USBSTOR\\DISK&VEN_" + idPart(vendor) + L"&PROD_" + idPart(model) + L"&REV_" +
              idPart(revision) + L"\\" + widen(baseName(disk));
    mChildren[childId] = disk;
    return true;
}

bool LinuxPenPlatform::diskVolumeName(const std::wstring &childId, std::wstring &volumeName)
{
    const auto child = mChildren.find(childId);
    if (child == mChildren.end())
        return false;
    const std::vector<std::string> blocks = folderEntries(child->second + "/block");
    if (blocks.empty())
        return false;
    const std::string disk = child->second + "/block/" + blocks.front();
    // The disk's first partition holds the volume; an unpartitioned disk is the volume.
    std::string volume = disk;
    unsigned long firstPartition = 0;
    for (const std::string &name : folderEntries(disk)) {
        std::string number;
        if (name.rfind(blocks.front(), 0) != 0 || !readAttribute(disk + "/" + name + "/partition", number))
            continue;
        const unsigned long partition = std::strtoul(number.c_str(), nullptr, 10);
        if (firstPartition == 0 || partition < firstPartition) {
            firstPartition = partition;
            volume = disk + "/" + name;
        }
    }
    std::string device;
    if (!readAttribute(volume + "/dev", device) || device.empty())
        return false;
    volumeName = L"/dev/block/" + widen(device);
    return true;
}

std::vector<LinuxPenPlatform::Drive> LinuxPenPlatform::mountedDrives() const
{
    std::vector<Drive> drives;
    std::ifstream table(mPaths.mountInfo);
    std::string line;
    wchar_t letter = L'A';
    std::set<std::string> removable, fixed;
    while (letter <= L'Z' && std::getline(table, line)) {
        // id, parent id, major:minor, root within the file system, mount point, ...
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        if (!(fields >> id >> parent >> device >> root >> mountPoint) || root != "/")
            continue;
        if (!removable.count(device) && !fixed.count(device)) {
            const std::string block = mPaths.sys + "/dev/block/" + device;
            // A partition's disk is the folder above it; CD-ROM drives are not removable disks.
            const std::string disk = exists(block + "/partition") ? block + "/.." : block;
            std::string flag;
            const bool isRemovable = exists(block) && readAttribute(disk + "/removable", flag) &&
                                     flag == "1" && baseName(disk).rfind("sr", 0) != 0;
            (isRemovable ? removable : fixed).insert(device);
        }
        unsigned long long number = 0;
        if (removable.count(device) && deviceNumber(device, number))
            drives.push_back({letter++, device, number, unescapeMountField(mountPoint)});
    }
    return drives;
}

const LinuxPenPlatform::Drive *LinuxPenPlatform::driveOf(wchar_t letter) const
{
    for (const Drive &drive : mDrives) {
        if (drive.letter == letter)
            return &drive;
    }
    return nullptr;
}

bool LinuxPenPlatform::isRemovableDrive(wchar_t letter)
{
    return driveOf(letter) != nullptr;
}

bool LinuxPenPlatform::driveVolumeName(const std::wstring &root, std::wstring &volumeName)
{
    const Drive *drive = root.size() == 3 && root.compare(1, 2, L":\\") == 0 ? driveOf(root[0]) : nullptr;
    if (!drive)
        return false;
    volumeName = L"/dev/block/" + widen(drive->device);
    return true;
}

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

bool LinuxPenPlatform::dismountVolume(PenHandle handle)
{
    auto *opened = static_cast<OpenDrive *>(handle);
    if (!opened)
        return fail("no pen is open", EBADF);
    const int folder = open(opened->mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail("cannot open the pen's volume " + opened->mountPoint, errno);
    const bool synced = syncfs(folder) == 0;
    const int syncError = errno;
    close(folder);
    if (!synced)
        return fail("cannot sync the pen's volume " + opened->mountPoint, syncError);
    if (runsAsRoot())
        return flushBuffers(opened->blockNode);

    // An ordinary user asks the disk service, as a file manager does.
    std::string serviceError;
    switch (PenDiskService(mPaths.diskServiceBus).remount(opened->blockNode, serviceError)) {
    case PenDiskService::Result::Remounted:
        return true;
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
    std::fprintf(stderr, "pen: %s\n", mLastError.c_str());
    return false;
}

bool LinuxPenPlatform::flushBuffers(const std::string &blockNode)
{
    const int block = openDevice(blockNode, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (block < 0)
        return fail("cannot open " + blockNode, errno);
    const bool flushed = deviceIoctl(block, BLKFLSBUF, nullptr) == 0;
    const int flushError = errno;
    closeDevice(block);
    return flushed || fail("cannot drop the buffers of " + blockNode, flushError);
}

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

bool LinuxPenPlatform::narrowToWide(const char *text, std::wstring &wide)
{
    return text && decodeUtf8(text, wide);
}

void LinuxPenPlatform::sleepMs(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

unsigned long long LinuxPenPlatform::monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int LinuxPenPlatform::openDevice(const std::string &path, int flags)
{
    return open(path.c_str(), flags);
}

int LinuxPenPlatform::deviceIoctl(int fd, unsigned long request, void *argument)
{
    return ioctl(fd, request, argument);
}

void LinuxPenPlatform::closeDevice(int fd)
{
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
    errno = error;
    return false;
}

PenPlatform *defaultPenPlatform()
{
    static LinuxPenPlatform platform;
    return &platform;
}
