// PenPlatform: the narrow seam between the pen libraries and the operating system.
// The device access layer (pendevice.h) keeps every decision (which device is the pen,
// which drive letter, what is sent and when) and asks the platform only for the system
// calls: walk the USB devices, read volume names, open the drive, pass a SCSI request
// through, copy or write a file on the pen, dismount, sleep. The Windows backend makes the
// real calls; the Linux backend answers the same questions from sysfs, the mount table and
// SG_IO; the native backend of other systems finds no pen; tests put a simulated pen here.
// Used on the caller's thread only; the layer does not own the platform it is given.
#pragma once

#include <string>

// An opened drive as the backend hands it out (a Windows HANDLE, the Linux backend's own
// record); null when not open.
using PenHandle = void *;

enum class UsbDeviceLookup {
    Found,      // the device exists and its hardware id was read
    End,        // there is no device at this index
    Unreadable, // the device exists but it or its hardware id cannot be read
};

class PenPlatform
{
public:
    virtual ~PenPlatform() = default;

    // Takes a snapshot of the present devices that expose the USB-device interface class.
    virtual bool openUsbDevices() = 0;
    virtual void closeUsbDevices() = 0;
    // The first string of the hardware-id list of the index-th USB device of the snapshot.
    virtual UsbDeviceLookup usbDeviceHardwareId(unsigned index, std::wstring &hardwareId) = 0;
    // The device id of the index-th USB device's first child; false when it has none.
    virtual bool usbDeviceChildId(unsigned index, std::wstring &childId) = 0;
    // Follows the child's first removal relation (its disk) to the disk's first volume and
    // answers the volume name mounted there (a volume GUID path).
    virtual bool diskVolumeName(const std::wstring &childId, std::wstring &volumeName) = 0;

    // Whether drive letter is present and removable.
    virtual bool isRemovableDrive(wchar_t letter) = 0;
    // The volume name mounted at a drive root such as E:\.
    virtual bool driveVolumeName(const std::wstring &root, std::wstring &volumeName) = 0;

    // Opens a drive such as \\.\E: for reading and writing; null on failure.
    virtual PenHandle openDrive(const std::wstring &path) = 0;
    virtual void closeDrive(PenHandle handle) = 0;
    // IOCTL_SCSI_PASS_THROUGH with one buffer for input and output (the 32-bit Windows
    // request, which other backends translate).
    virtual bool scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                                 unsigned outputSize) = 0;
    // FSCTL_DISMOUNT_VOLUME: makes the system drop its cached view of the pen's volume.
    virtual bool dismountVolume(PenHandle handle) = 0;

    // Copies a file onto the pen, replacing the target.
    virtual bool copyFile(const std::wstring &source, const std::wstring &target) = 0;
    // Creates or replaces a file on the pen with the given bytes.
    virtual bool writeFile(const std::wstring &target, const std::string &content) = 0;
    // Converts a path from the system's narrow (ANSI) code page.
    virtual bool narrowToWide(const char *text, std::wstring &wide) = 0;

    virtual void sleepMs(unsigned milliseconds) = 0;
    // A monotonic clock in milliseconds, for waits bounded by time.
    virtual unsigned long long monotonicMs() = 0;
};

// The backend of this build: Windows, Linux, or a pen-less one elsewhere.
PenPlatform *defaultPenPlatform();
