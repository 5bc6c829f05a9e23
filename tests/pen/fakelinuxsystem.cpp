/*
 * Builds a throwaway Linux system under a temporary folder for the pen backend to read: sysfs
 * trees for USB devices and their SCSI disks, empty /dev nodes, and a mountinfo file, plus real
 * tmpfs and bind mounts where volumes must hold files. The constructor lays down a base system,
 * addUsbDevice and addDisk grow sysfs, mountVolume and bindVolume mount under folder() and list
 * the mount, and paths() hands the locations to LinuxPenPlatform. Every listed mount appends one
 * line to mMounts and rewrites the whole mountinfo; the destructor detaches what is still mounted.
 */
#include "fakelinuxsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace
{

bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A trailing newline is added as sysfs files have one; success needs every byte written, e.g.
    // "0" must write two bytes.
    return file.open(QIODevice::WriteOnly) && file.write(text + "\n") == text.size() + 1;
}

bool makeLink(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return QFile::link(target, path);
}

} // namespace

FakeLinuxSystem::FakeLinuxSystem()
{
    QVERIFY(mDir.isValid());
    QVERIFY(QDir().mkpath(sys() + "/bus/usb/devices"));
    QVERIFY(QDir().mkpath(dev()));
    // The computer's own disk and a hub, which are never the pen.
    addUsbDevice("usb1", "1d6b", "0002");
    QVERIFY(writeText(sys() + "/dev/block/8:0/removable", "0"));
    mMounts << "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw";
    writeMountInfo();
}

FakeLinuxSystem::~FakeLinuxSystem()
{
    // Mounts are detached newest first, so a bind mount made later goes before the mount it was
    // made from; MNT_DETACH lets this succeed even if something is still open inside.
    for (auto point = mMounted.crbegin(); point != mMounted.crend(); ++point)
        umount2(QFile::encodeName(*point).constData(), MNT_DETACH);
}

LinuxPenPlatform::Paths FakeLinuxSystem::paths() const
{
    LinuxPenPlatform::Paths paths;
    paths.sys = QFile::encodeName(sys()).toStdString();
    paths.dev = QFile::encodeName(dev()).toStdString();
    paths.mountInfo = QFile::encodeName(mountInfo()).toStdString();
    // Never the computer's own disk service: a bus address that leads nowhere.
    paths.diskServiceBus = QFile::encodeName("unix:path=" + folder("no-bus")).toStdString();
    return paths;
}

QString FakeLinuxSystem::addUsbDevice(const QString &name, const QByteArray &vendorId,
                                      const QByteArray &productId)
{
    // Every device sits under one shared parent path, and a link in bus/usb/devices points back to
    // it as the backend expects.
    const QString device = sys() + "/devices/pci0000:00/0000:00:14.0/usb1/" + name;
    writeText(device + "/idVendor", vendorId);
    writeText(device + "/idProduct", productId);
    writeText(device + "/bcdDevice", "0100");
    makeLink(device, sys() + "/bus/usb/devices/" + name);
    return device;
}

QString FakeLinuxSystem::addDisk(const Disk &disk)
{
    const QString device = addUsbDevice(disk.usbName, disk.vendorId, disk.productId);
    // Interface 1.1 only carries a class; interface 1.0, class 08, is the one that gets the SCSI
    // host below it.
    writeText(device + "/" + disk.usbName + ":1.1/bInterfaceClass", "03"); // a HID function too
    const QString interface = device + "/" + disk.usbName + ":1.0";
    writeText(interface + "/bInterfaceClass", "08");
    const QString h = QString::number(disk.host);
    // The host number fills all three levels, e.g. host 6 gives host6/target6:0:0/6:0:0:0.
    const QString scsi = interface + "/host" + h + "/target" + h + ":0:0/" + h + ":0:0:0";
    writeText(scsi + "/type", QByteArray::number(disk.scsiType));
    writeText(scsi + "/vendor", disk.vendor);
    writeText(scsi + "/model", disk.model);
    writeText(scsi + "/rev", "1.00");
    const QString block = scsi + "/block/" + disk.block;
    const QString diskDevice = QString("%1:%2").arg(disk.major).arg(disk.minor);
    // Without an explicit volume the volume number is the disk's minor plus one, e.g. 8:16 gives
    // 8:17.
    const QString volume =
        disk.volume.isEmpty() ? QString("%1:%2").arg(disk.major).arg(disk.minor + 1) : disk.volume;
    // A partitioned disk's block folder holds the disk number and its partition child the volume;
    // otherwise the whole disk is the volume and there is no child.
    writeText(block + "/dev", (disk.partitioned ? diskDevice : volume).toUtf8());
    writeText(block + "/removable", disk.removable ? "1" : "0");
    // The device link leads from the block folder two levels up to the SCSI device folder.
    makeLink("../..", block + "/device");
    makeLink(block, sys() + "/dev/block/" + (disk.partitioned ? diskDevice : volume));
    writeText(dev() + "/" + disk.block, "");
    if (disk.partitioned) {
        const QString partition = block + "/" + disk.block + "1";
        writeText(partition + "/dev", volume.toUtf8());
        writeText(partition + "/partition", "1");
        makeLink(partition, sys() + "/dev/block/" + volume);
        writeText(dev() + "/" + disk.block + "1", "");
    }
    if (disk.withGeneric) {
        const QString generic = "sg" + h;
        // The generic node's number uses the host number as its minor.
        writeText(scsi + "/scsi_generic/" + generic + "/dev", "21:" + h.toUtf8());
        writeText(dev() + "/" + generic, "");
    }
    return scsi;
}

QString FakeLinuxSystem::mountVolume(const QString &name, qint64 sizeBytes, bool listed)
{
    const QString point = folder(name);
    QDir().mkpath(point);
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    // Mounting needs privileges; on failure an empty string comes back and nothing is recorded.
    if (mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, options.constData()) != 0)
        return QString();
    mMounted << point;
    struct stat info;
    if (stat(QFile::encodeName(point).constData(), &info) != 0)
        return QString();
    // The device number comes from stat on the mounted point, so it matches the real filesystem.
    const QString device = QString("%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev));
    // An unlisted mount holds files but is invisible to the backend's mountinfo reads.
    if (listed)
        listMount(device, point);
    return device;
}

bool FakeLinuxSystem::bindVolume(const QString &from, const QString &name)
{
    const QString point = folder(name);
    QDir().mkpath(point);
    // A bind mount shares the source volume's device number, so the backend sees a second mount
    // point of one volume.
    if (mount(QFile::encodeName(folder(from)).constData(), QFile::encodeName(point).constData(), nullptr,
              MS_BIND, nullptr) != 0)
        return false;
    mMounted << point;
    struct stat info;
    if (stat(QFile::encodeName(point).constData(), &info) != 0)
        return false;
    listMount(QString("%1:%2").arg(major(info.st_dev)).arg(minor(info.st_dev)), point);
    return true;
}

bool FakeLinuxSystem::detachVolume(const QString &name)
{
    const QString point = folder(name);
    if (umount2(QFile::encodeName(point).constData(), MNT_DETACH) != 0)
        return false;
    mMounted.removeOne(point);
    return true;
}

void FakeLinuxSystem::listMount(const QString &device, const QString &point, const QString &root)
{
    // Spaces in the point are escaped as \040, as the kernel writes them in mountinfo.
    QByteArray escaped = QFile::encodeName(point);
    escaped.replace(" ", "\\040");
    // Mount ids count up from 100 so each listed line has its own; every listed mount claims
    // parent 25, the root line's id, and vfat from /dev/x.
    mMounts << QString("%1 25 %2 %3 %4 rw,nosuid - vfat /dev/x rw")
                   .arg(100 + mMounts.size())
                   .arg(device, root, QString::fromUtf8(escaped));
    writeMountInfo();
}

void FakeLinuxSystem::writeMountInfo()
{
    QFile file(mountInfo());
    // The file is rewritten in full each time, so it always holds exactly the lines in mMounts.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mMounts.join('\n').toUtf8() + "\n");
}
