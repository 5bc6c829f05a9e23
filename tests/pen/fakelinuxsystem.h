// FakeLinuxSystem: a sysfs tree, a /dev folder and a mount table in a temporary folder, laid
// out as the kernel does for USB mass-storage devices, for the Linux backend of the pen
// libraries. The volumes are real: small tmpfs mounts (the test runs in a private mount
// namespace, as root), so that their device numbers, free space and files are the kernel's.
// Used on the test's thread; unmounts its volumes when it goes.
#pragma once

#include "penplatformlinux.h"

#include <QStringList>
#include <QTemporaryDir>

class FakeLinuxSystem
{
public:
    struct Disk {
        QString usbName; // such as 1-2
        QByteArray vendorId, productId;
        QByteArray vendor = "GENERAL ", model = "USB MSDC DISK   ";
        int host = 6;
        QString block; // such as sdb
        int major = 8, minor = 16;
        QString volume; // major:minor of its volume (a mounted tmpfs), or empty for none
        bool partitioned = true;
        bool removable = true;
        bool withGeneric = true; // a scsi_generic node beside the disk
        int scsiType = 0;
    };

    FakeLinuxSystem();
    ~FakeLinuxSystem();
    FakeLinuxSystem(const FakeLinuxSystem &) = delete;
    FakeLinuxSystem &operator=(const FakeLinuxSystem &) = delete;

    QString sys() const { return mDir.filePath("sys"); }
    QString dev() const { return mDir.filePath("dev"); }
    QString mountInfo() const { return mDir.filePath("mountinfo"); }
    QString folder(const QString &name) const { return mDir.filePath(name); }
    LinuxPenPlatform::Paths paths() const;

    QString addUsbDevice(const QString &name, const QByteArray &vendorId, const QByteArray &productId);
    // A USB device with a mass-storage interface and one SCSI disk; returns the SCSI folder.
    QString addDisk(const Disk &disk);

    // Mounts a new tmpfs of sizeBytes on folder(name) and lists it in the mount table unless
    // told not to; returns its device (major:minor), empty on failure.
    QString mountVolume(const QString &name, qint64 sizeBytes = 4 << 20, bool listed = true);
    // Mounts the volume at folder(from) once more on folder(name) and lists it.
    bool bindVolume(const QString &from, const QString &name);
    // Takes the volume off folder(name) (as a pulled pen goes) but leaves it in the table.
    bool detachVolume(const QString &name);
    // Adds a line to the mount table: device mounted at point, showing root of its volume.
    void listMount(const QString &device, const QString &point, const QString &root = "/");

private:
    void writeMountInfo();

    QTemporaryDir mDir;
    QStringList mMounts;
    QStringList mMounted; // folders with a real mount, in mount order
};
