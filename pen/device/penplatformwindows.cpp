// The Windows backend: SetupAPI and the configuration manager walk the USB devices to the
// pen's disk and volume, and the drive is driven through CreateFileW and DeviceIoControl.
// Built into the 32-bit DLLs by the mingw-w64 cross compiler.
#include "penplatform.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <cstddef>
#include <ntddscsi.h>
#include <setupapi.h>
#include <vector>
#include <winioctl.h>

namespace
{

// GUID_DEVINTERFACE_USB_DEVICE and GUID_DEVINTERFACE_VOLUME, spelled out so that no header
// has to be included with INITGUID.
GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// Used by diskVolumeName to list the volume interfaces that sit on the pen's disk.
GUID kVolumeInterface = {0x53F5630D, 0xB6BF, 0x11D0, {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

// The device layer writes the request byte by byte in the 32-bit layout, which a 64-bit
// driver would read differently (pen/CMakeLists.txt refuses such a build already).
static_assert(sizeof(void *) == 4, "the pen libraries are 32-bit");
// The request buffer is built for a 44-byte header with DataTransferLength at offset 12 and the
// CDB at 28, so any other layout stops the build instead of sending a misplaced request.
static_assert(sizeof(SCSI_PASS_THROUGH) == 44, "32-bit SCSI_PASS_THROUGH");
static_assert(offsetof(SCSI_PASS_THROUGH, DataTransferLength) == 12, "32-bit SCSI_PASS_THROUGH");
static_assert(offsetof(SCSI_PASS_THROUGH, Cdb) == 28, "32-bit SCSI_PASS_THROUGH");

// "\\?\Volume{GUID}\" and its terminating zero.
constexpr DWORD kVolumeNameLength = 50;

// mDevices holds the present USB device-interface list from openUsbDevices() until
// closeUsbDevices(). The index-based lookups read from that list, so they need a successful
// openUsbDevices() first.
class WindowsPenPlatform final : public PenPlatform
{
public:
    bool openUsbDevices() override
    {
        // Only devices that are present and expose the USB device interface class are listed; a
        // failure comes back as INVALID_HANDLE_VALUE.
        mDevices = SetupDiGetClassDevsW(&kUsbDeviceInterface, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        return mDevices != INVALID_HANDLE_VALUE;
    }

    void closeUsbDevices() override
    {
        if (mDevices != INVALID_HANDLE_VALUE)
            SetupDiDestroyDeviceInfoList(mDevices);
        // Resetting the handle makes a second close a no-op and keeps a closed list from being
        // read.
        mDevices = INVALID_HANDLE_VALUE;
    }

    UsbDeviceLookup usbDeviceHardwareId(unsigned index, std::wstring &hardwareId) override
    {
        SP_DEVICE_INTERFACE_DATA interfaceData{};
        interfaceData.cbSize = sizeof interfaceData;
        // Any failure here, including an index past the last interface, is reported as End rather
        // than Unreadable.
        if (!SetupDiEnumDeviceInterfaces(mDevices, nullptr, &kUsbDeviceInterface, index, &interfaceData))
            return UsbDeviceLookup::End;
        SP_DEVINFO_DATA device{};
        // The same index is then used for the device-info element, so the property read concerns
        // the device at that position in the list.
        if (!deviceAt(index, device))
            return UsbDeviceLookup::Unreadable;
        DWORD size = 0;
        // The first call passes no buffer only to learn the size in bytes; its own failure is
        // expected, so just size is checked.
        SetupDiGetDeviceRegistryPropertyW(mDevices, &device, SPDRP_HARDWAREID, nullptr, nullptr, 0, &size);
        if (size == 0)
            return UsbDeviceLookup::Unreadable;
        // Two spare zeros keep the multi-string terminated whatever the registry holds.
        std::vector<wchar_t> ids(size / sizeof(wchar_t) + 2, L'\0');
        // Passing size rather than the vector's byte length keeps the two spare zeros untouched:
        // 40 bytes make a 22-element vector whose last two stay zero.
        if (!SetupDiGetDeviceRegistryPropertyW(mDevices, &device, SPDRP_HARDWAREID, nullptr,
                                               reinterpret_cast<PBYTE>(ids.data()), size, nullptr))
            return UsbDeviceLookup::Unreadable;
        // Assigning from the pointer stops at the first zero, so only the first hardware ID of the
        // multi-string is kept.
        hardwareId = ids.data();
        return UsbDeviceLookup::Found;
    }

    bool usbDeviceChildId(unsigned index, std::wstring &childId) override
    {
        SP_DEVINFO_DATA device{};
        DEVINST child = 0;
        if (!deviceAt(index, device) || CM_Get_Child(&child, device.DevInst, 0) != CR_SUCCESS)
            return false;
        // The buffer has one element more than the length passed on, so the ID stays terminated
        // even at full length.
        wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
        if (CM_Get_Device_IDW(child, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
            return false;
        childId = id;
        return true;
    }

    // Goes from the child device to the devices in its removal relations, takes the first of them
    // as the disk, lists the present volume interfaces on that disk and turns the first one into
    // its volume GUID name.
    bool diskVolumeName(const std::wstring &childId, std::wstring &volumeName) override
    {
        ULONG size = 0;
        if (CM_Get_Device_ID_List_SizeW(&size, childId.c_str(), CM_GETIDLIST_FILTER_REMOVALRELATIONS) !=
                CR_SUCCESS ||
            size == 0)
            return false;
        // Sizes here count wchar_t, not bytes; two spare zeros keep the multi-string terminated as
        // in usbDeviceHardwareId.
        std::vector<wchar_t> disks(size + 2, L'\0');
        if (CM_Get_Device_ID_ListW(childId.c_str(), disks.data(), size,
                                   CM_GETIDLIST_FILTER_REMOVALRELATIONS) != CR_SUCCESS ||
            disks[0] == L'\0')
            return false;

        // disks.data() read as a C string names only the first device in the list, so volumes of
        // any later relation are not looked at.
        if (CM_Get_Device_Interface_List_SizeW(&size, &kVolumeInterface, disks.data(),
                                               CM_GET_DEVICE_INTERFACE_LIST_PRESENT) != CR_SUCCESS ||
            size == 0)
            return false;
        std::vector<wchar_t> volumes(size + 2, L'\0');
        if (CM_Get_Device_Interface_ListW(&kVolumeInterface, disks.data(), volumes.data(), size,
                                          CM_GET_DEVICE_INTERFACE_LIST_PRESENT) != CR_SUCCESS ||
            volumes[0] == L'\0')
            return false;

        // The mount-point API wants a trailing backslash, so the interface path gets one appended.
        const std::wstring mountPoint = std::wstring(volumes.data()) + L'\\';
        wchar_t name[kVolumeNameLength] = {};
        if (!GetVolumeNameForVolumeMountPointW(mountPoint.c_str(), name, kVolumeNameLength))
            return false;
        volumeName = name;
        return true;
    }

    bool isRemovableDrive(wchar_t letter) override
    {
        // Only upper-case letters pass; bit 0 of the mask is A, so E tests bit 4.
        if (letter < L'A' || letter > L'Z' || !(GetLogicalDrives() & (1u << (letter - L'A'))))
            return false;
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        return GetDriveTypeW(root) == DRIVE_REMOVABLE;
    }

    // The root must already end in a backslash, as in "E:\".
    bool driveVolumeName(const std::wstring &root, std::wstring &volumeName) override
    {
        wchar_t name[kVolumeNameLength] = {};
        if (!GetVolumeNameForVolumeMountPointW(root.c_str(), name, kVolumeNameLength))
            return false;
        volumeName = name;
        return true;
    }

    PenHandle openDrive(const std::wstring &path) override
    {
        // Read and write access are both needed for the pass-through and dismount requests;
        // sharing lets other handles on the volume stay open.
        const HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        // Failure is turned into nullptr, so callers test a PenHandle against null, never
        // INVALID_HANDLE_VALUE.
        return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

    void closeDrive(PenHandle handle) override { CloseHandle(handle); }

    bool scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                         unsigned outputSize) override
    {
        DWORD returned = 0;
        // The request goes in and the answer comes back in the same buffer; outputSize bounds how
        // much the driver may write into it.
        return DeviceIoControl(handle, IOCTL_SCSI_PASS_THROUGH, buffer, inputSize, buffer, outputSize,
                               &returned, nullptr) != FALSE;
    }

    bool dismountVolume(PenHandle handle) override
    {
        DWORD returned = 0;
        return DeviceIoControl(handle, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr) !=
               FALSE;
    }

    bool copyFile(const std::wstring &source, const std::wstring &target) override
    {
        // FALSE lets the copy replace an existing target file.
        return CopyFileW(source.c_str(), target.c_str(), FALSE) != FALSE;
    }

    bool writeFile(const std::wstring &target, const std::string &content) override
    {
        // CREATE_ALWAYS truncates an existing file, so nothing of an older, longer content
        // remains.
        const HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        bool ok = true;
        const char *data = content.data();
        std::size_t left = content.size();
        while (ok && left > 0) {
            DWORD written = 0;
            // WriteFile may write less than asked, so the loop continues from where it stopped; a
            // success that moves no bytes counts as failure so the loop cannot spin.
            ok = WriteFile(file, data, static_cast<DWORD>(left), &written, nullptr) && written > 0;
            data += written;
            left -= written;
        }
        // CloseHandle runs before ok is looked at, so the file is closed whether or not the writes
        // succeeded.
        return CloseHandle(file) && ok;
    }

    bool narrowToWide(const char *text, std::wstring &wide) override
    {
        // Length -1 makes the count include the terminator: "abc" gives 4.
        const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
        if (size <= 0)
            return false;
        std::vector<wchar_t> buffer(size, L'\0');
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.data(), size) != size)
            return false;
        wide.assign(buffer.data());
        return true;
    }

    void sleepMs(unsigned milliseconds) override { Sleep(milliseconds); }

    // Milliseconds since system start in 64 bits, so it does not wrap after about 49 days as the
    // 32-bit tick count does.
    unsigned long long monotonicMs() override { return GetTickCount64(); }

private:
    // SetupAPI reads cbSize to know the structure's layout, so it is set on every call after
    // clearing the old contents.
    bool deviceAt(unsigned index, SP_DEVINFO_DATA &device)
    {
        device = {};
        device.cbSize = sizeof device;
        return SetupDiEnumDeviceInfo(mDevices, index, &device) != FALSE;
    }

    HDEVINFO mDevices = INVALID_HANDLE_VALUE;
};

} // namespace

PenPlatform *defaultPenPlatform()
{
    // A function-local static is built on the first call and every call returns the same object.
    static WindowsPenPlatform platform;
    return &platform;
}
