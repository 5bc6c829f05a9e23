// The mount table: the mounted volumes of removable disks, lettered A to Z, and their names.
#include "penlinuxsysfs.h"
#include "penlinuxutf8.h"
#include "penplatformlinux.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/sysmacros.h>

using namespace penlinux;

namespace
{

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

} // namespace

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
