// The sysfs walk: from the USB devices to the pen's SCSI disk and the block device of its volume.
#include "penlinuxsysfs.h"
#include "penlinuxutf8.h"
#include "penplatformlinux.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <utility>

namespace penlinux
{

// Only the first line is read; getline already drops the newline, so the loop strips the trailing
// blanks and carriage return that padded values carry, e.g. "ABC     " becomes "ABC". An empty
// file also counts as unreadable, because getline extracts nothing and fails.
bool readAttribute(const std::string &path, std::string &value)
{
    std::ifstream file(path);
    if (!file || !std::getline(file, value))
        return false;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ' || value.back() == '\r'))
        value.pop_back();
    return true;
}

// readdir returns names in no fixed order, so the sort makes each walk, and each choice of front()
// by the callers, the same every time. A folder that cannot be opened yields an empty list rather
// than an error.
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
    // Resolving the links turns a sysfs link or a "block/.." path into the real folder, so the
    // name returned is that folder's own name, e.g. "sdb", and not the link's.
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string name = resolved;
    std::free(resolved);
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace penlinux

using namespace penlinux;

namespace
{

// USB interface class 08h is mass storage; SCSI peripheral type 0 is a direct-access disk.
constexpr unsigned char kMassStorageClass = 0x08;
constexpr int kDirectAccessType = 0;

// As Windows writes the inquiry strings into a USBSTOR id: upper case, blanks as underscores.
std::wstring idPart(std::string text)
{
    // Blanks, control bytes and non-ASCII bytes become underscores and lower case goes to upper,
    // e.g. "Pen drive" gives "PEN_DRIVE".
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
    // Cleared first, so a name that fails leaves no stale parts behind; "host2" or "1::0:0" fail
    // on a non-digit or an empty part.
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

} // namespace

bool LinuxPenPlatform::openUsbDevices()
{
    // mChildren is reset too, so child ids from an earlier snapshot no longer lead to a disk.
    mUsbDevices.clear();
    mChildren.clear();
    const std::string folder = mPaths.sys + "/bus/usb/devices";
    if (!exists(folder))
        return fail("cannot list the USB devices in " + folder, errno);
    // Devices only: their interfaces carry a colon in the name.
    for (const std::string &name : folderEntries(folder)) {
        // e.g. "1-2" and "usb1" are kept, while the interface folder "1-2:1.0" is skipped.
        if (name.find(':') == std::string::npos)
            mUsbDevices.push_back(folder + "/" + name);
    }
    // The mount table is read together with the device list, so the drive letters belong to this
    // snapshot.
    mDrives = mountedDrives();
    return true;
}

// mChildren is kept as well: after this, usbDeviceHardwareId answers End and usbDeviceChildId
// false, but diskVolumeName still resolves the child ids handed out.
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
    // e.g. idVendor "abcd" and idProduct "1234" give USB\VID_ABCD&PID_1234; the revision is added
    // only when bcdDevice can be read.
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
    // The colon keeps the interfaces of other devices out: for device "1-2", "1-2:1.0" matches
    // while "1-2.1:1.0" does not.
    const std::string prefix = baseName(device) + ":";
    // The disks of the device's mass-storage interfaces, in SCSI address order: the first
    // direct-access one is the child that leads to a volume.
    std::vector<std::pair<std::vector<unsigned long>, std::string>> disks;
    for (const std::string &interface : folderEntries(device)) {
        std::string interfaceClass;
        // bInterfaceClass is written in hex, hence base 16: "08" reads as 8.
        if (interface.rfind(prefix, 0) != 0 ||
            !readAttribute(device + "/" + interface + "/bInterfaceClass", interfaceClass) ||
            std::strtoul(interfaceClass.c_str(), nullptr, 16) != kMassStorageClass)
            continue;
        const std::string interfaceFolder = device + "/" + interface;
        // Disks sit at interface/hostN/targetH:C:T/H:C:T:L.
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
                    // Only units whose type reads 0 are taken; a unit of any other type is
                    // skipped.
                    if (scsiAddress(unit, address) &&
                        readAttribute(targetFolder + "/" + unit + "/type", type) &&
                        std::atoi(type.c_str()) == kDirectAccessType)
                        disks.emplace_back(address, targetFolder + "/" + unit);
                }
            }
        }
    }
    // Nothing is recorded in mChildren when no disk is found.
    if (disks.empty())
        return false;
    // Addresses compare as numbers part by part, so 2:0:0:9 comes before 2:0:0:10, although the
    // string sort put "2:0:0:10" first.
    std::sort(disks.begin(), disks.end());
    const std::string &disk = disks.front().second;
    std::string vendor, model, revision;
    // Each attribute that cannot be read stays empty, giving e.g. "VEN_&PROD_".
    readAttribute(disk + "/vendor", vendor);
    readAttribute(disk + "/model", model);
    readAttribute(disk + "/rev", revision);
    // e.g. vendor "ABC", model "Pen Drive", rev "1.00" and disk folder "2:0:0:0" give
    // USBSTOR\DISK&VEN_ABC&PROD_PEN_DRIVE&REV_1.00\2:0:0:0.
    childId = L"USBSTOR\\DISK&VEN_" + idPart(vendor) + L"&PROD_" + idPart(model) + L"&REV_" +
              idPart(revision) + L"\\" + widen(baseName(disk));
    // Remembered so that diskVolumeName can go from the id back to the disk's folder; the same id
    // asked for again is overwritten.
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
        // Only entries that start with the disk's name and have a partition attribute count.
        if (name.rfind(blocks.front(), 0) != 0 || !readAttribute(disk + "/" + name + "/partition", number))
            continue;
        const unsigned long partition = std::strtoul(number.c_str(), nullptr, 10);
        // The lowest number wins whatever the name order: of "sdb10" and "sdb2", sorted in that
        // order, 10 is taken first and then replaced by 2.
        if (firstPartition == 0 || partition < firstPartition) {
            firstPartition = partition;
            volume = disk + "/" + name;
        }
    }
    std::string device;
    if (!readAttribute(volume + "/dev", device) || device.empty())
        return false;
    // dev holds major:minor, e.g. "8:17", which gives /dev/block/8:17.
    volumeName = L"/dev/block/" + widen(device);
    return true;
}
