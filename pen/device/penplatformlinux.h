// The Linux backend of the pen libraries. sysfs leads from the USB device to its SCSI disk,
// the disk's block device and the volume mounted from it; the vendor commands go out with
// the SG_IO ioctl on the disk's SCSI generic node (/dev/sg*, or the disk node itself when the
// sg driver is missing); transfer files are written into the mounted volume's root whole
// (partial file, sync, rename) and only while that volume is still the one found there.
//
// Linux has no drive letters, so the backend gives one to every mounted volume of a
// removable disk, A to Z in the order of the mount table, each time the layer takes its
// snapshot of the USB devices; the letters stay valid until the next snapshot. A volume name
// is the block device's /dev/block/<major>:<minor>. The device layer above keeps every
// decision (which device is the pen, what is sent, the retries); this class only answers.
//
// Used on the caller's thread only. The paths and the three device calls are the seam the
// tests use for a fake sysfs tree and a fake SG_IO; the default platform uses the real ones.
//
// The implementation has one file per concern: penlinuxsysfs.cpp (the USB devices and their
// disks), penlinuxmounts.cpp (the drive letters), penlinuxsgio.cpp (the commands),
// penlinuxdismount.cpp, penlinuxfilewrite.cpp (transfer files), penlinuxutf8.cpp and
// penplatformlinux.cpp (the system seam).
#pragma once

#include "penplatform.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class LinuxPenPlatform : public PenPlatform
{
public:
    struct Paths {
        std::string sys = "/sys";
        std::string dev = "/dev";
        std::string mountInfo = "/proc/self/mountinfo";
        // The bus of the disk service (UDisks2); empty for the system bus.
        std::string diskServiceBus;
    };

    LinuxPenPlatform();
    explicit LinuxPenPlatform(Paths paths);
    ~LinuxPenPlatform() override = default;

    bool openUsbDevices() override;
    void closeUsbDevices() override;
    UsbDeviceLookup usbDeviceHardwareId(unsigned index, std::wstring &hardwareId) override;
    bool usbDeviceChildId(unsigned index, std::wstring &childId) override;
    bool diskVolumeName(const std::wstring &childId, std::wstring &volumeName) override;
    bool isRemovableDrive(wchar_t letter) override;
    bool driveVolumeName(const std::wstring &root, std::wstring &volumeName) override;
    PenHandle openDrive(const std::wstring &path) override;
    void closeDrive(PenHandle handle) override;
    bool scsiPassThrough(PenHandle handle, unsigned char *buffer, unsigned inputSize,
                         unsigned outputSize) override;
    // Syncs the volume, then has the system read it afresh: as root by dropping the block
    // device's buffers (BLKFLSBUF, which needs CAP_SYS_ADMIN); otherwise by asking the disk
    // service (UDisks2) to unmount and mount it, falling back to the flush when no such
    // service runs; a mount that fails after the unmount is tried again. Says on standard
    // error why when neither works, and how to get the pen back when it was left unmounted.
    bool dismountVolume(PenHandle handle) override;
    bool copyFile(const std::wstring &source, const std::wstring &target) override;
    bool writeFile(const std::wstring &target, const std::string &content) override;
    // Paths are UTF-8 on Linux, whatever locale the calling program has set.
    bool narrowToWide(const char *text, std::wstring &wide) override;
    void sleepMs(unsigned milliseconds) override;
    unsigned long long monotonicMs() override;

    // What the last failed system call was, for a caller that wants to tell its user.
    const std::string &lastError() const { return mLastError; }

protected:
    // The calls on device nodes; tests replace them with a fake device.
    virtual int openDevice(const std::string &path, int flags);
    virtual int deviceIoctl(int fd, unsigned long request, void *argument);
    virtual void closeDevice(int fd);
    // Whether this process may drop a block device's buffers itself.
    virtual bool runsAsRoot() const;

private:
    struct Drive {
        wchar_t letter;
        std::string device;        // major:minor of the mounted block device
        unsigned long long number; // the same as a device number, as stat reports it
        std::string mountPoint;    // where the volume's root is mounted
    };
    struct OpenDrive {
        int fd = -1;            // the node the SCSI commands go to
        std::string mountPoint; // the volume, for syncing it
        std::string blockNode;  // the volume's block device, for dropping its buffers
    };

    std::vector<Drive> mountedDrives() const;
    const Drive *driveOf(wchar_t letter) const;
    // The drive and the plain file name that \\?\E:\<name> stands for; null when it names
    // nothing.
    const Drive *targetOf(const std::wstring &penPath, std::string &name) const;
    // The volume's root folder, opened, when the volume the snapshot found is still mounted
    // there (same device); -1 otherwise.
    int openVolumeRoot(const Drive &drive);
    // Writes name in the drive's root through writer: into a partial file beside it, synced,
    // then renamed over the target, so the target is whole or absent.
    // writer answers false with errno set.
    bool writeOnPen(const std::wstring &target, const std::function<bool(int fd)> &writer);
    bool flushBuffers(const std::string &blockNode);
    bool fail(const std::string &what, int error);

    Paths mPaths;
    std::vector<std::string> mUsbDevices;          // sysfs folders of the snapshot's devices
    std::map<std::wstring, std::string> mChildren; // child id -> sysfs folder of the SCSI disk
    std::vector<Drive> mDrives;
    std::string mLastError;
};
