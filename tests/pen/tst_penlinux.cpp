// The Linux backend against a fake sysfs tree, a fake mount table and a fake SG_IO: finding
// the pen among other USB disks, the SG_IO request of every command the two libraries send,
// the transfer files in the mounted volume, and clean failures.
#include "penfirmware.h"
#include "penfirmwareplatform.h"
#include "penplatformlinux.h"
#include "penstorage.h"
#include "penstorageplatform.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <linux/fs.h>
#include <scsi/sg.h>

using Call = bool (*)();
Q_DECLARE_METATYPE(Call)

namespace
{

bool writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text + "\n") == text.size() + 1;
}

bool makeLink(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    return QFile::link(target, path);
}

// A sysfs tree, a /dev folder and a mount table in a temporary folder, laid out as the
// kernel does for USB mass-storage devices.
class FakeSystem
{
public:
    struct Disk {
        QString usbName; // such as 1-2
        QByteArray vendorId, productId;
        QByteArray vendor = "GENERAL ", model = "USB MSDC DISK   ";
        int host = 6;
        QString block; // such as sdb
        int major = 8, minor = 16;
        bool partitioned = true;
        bool removable = true;
        bool withGeneric = true; // a scsi_generic node beside the disk
        int scsiType = 0;
    };

    FakeSystem()
    {
        QVERIFY(mDir.isValid());
        QVERIFY(QDir().mkpath(sys() + "/bus/usb/devices"));
        QVERIFY(QDir().mkpath(dev()));
        // The computer's own disk and a hub, which are never the pen.
        addUsbDevice("usb1", "1d6b", "0002");
        QVERIFY(writeText(sys() + "/dev/block/8:0/removable", "0"));
        mMounts << "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw";
    }

    QString sys() const { return mDir.filePath("sys"); }
    QString dev() const { return mDir.filePath("dev"); }
    QString mountInfo() const { return mDir.filePath("mountinfo"); }
    QString folder(const QString &name) const { return mDir.filePath(name); }

    LinuxPenPlatform::Paths paths() const
    {
        return {QFile::encodeName(sys()).toStdString(), QFile::encodeName(dev()).toStdString(),
                QFile::encodeName(mountInfo()).toStdString()};
    }

    QString addUsbDevice(const QString &name, const QByteArray &vendorId, const QByteArray &productId)
    {
        const QString device = sys() + "/devices/pci0000:00/0000:00:14.0/usb1/" + name;
        writeText(device + "/idVendor", vendorId);
        writeText(device + "/idProduct", productId);
        writeText(device + "/bcdDevice", "0100");
        makeLink(device, sys() + "/bus/usb/devices/" + name);
        return device;
    }

    // A USB device with a mass-storage interface and one SCSI disk; returns the SCSI folder.
    QString addDisk(const Disk &disk)
    {
        const QString device = addUsbDevice(disk.usbName, disk.vendorId, disk.productId);
        writeText(device + "/" + disk.usbName + ":1.1/bInterfaceClass", "03"); // a HID function too
        const QString interface = device + "/" + disk.usbName + ":1.0";
        writeText(interface + "/bInterfaceClass", "08");
        const QString h = QString::number(disk.host);
        const QString scsi = interface + "/host" + h + "/target" + h + ":0:0/" + h + ":0:0:0";
        writeText(scsi + "/type", QByteArray::number(disk.scsiType));
        writeText(scsi + "/vendor", disk.vendor);
        writeText(scsi + "/model", disk.model);
        writeText(scsi + "/rev", "1.00");
        const QString block = scsi + "/block/" + disk.block;
        writeText(block + "/dev", QByteArray::number(disk.major) + ":" + QByteArray::number(disk.minor));
        writeText(block + "/removable", disk.removable ? "1" : "0");
        makeLink("../..", block + "/device");
        makeLink(block, sys() + "/dev/block/" + QString("%1:%2").arg(disk.major).arg(disk.minor));
        writeText(dev() + "/" + disk.block, "");
        if (disk.partitioned) {
            const QString partition = block + "/" + disk.block + "1";
            writeText(partition + "/dev",
                      QByteArray::number(disk.major) + ":" + QByteArray::number(disk.minor + 1));
            writeText(partition + "/partition", "1");
            makeLink(partition, sys() + "/dev/block/" + QString("%1:%2").arg(disk.major).arg(disk.minor + 1));
            writeText(dev() + "/" + disk.block + "1", "");
        }
        if (disk.withGeneric) {
            const QString generic = "sg" + h;
            writeText(scsi + "/scsi_generic/" + generic + "/dev", "21:" + h.toUtf8());
            writeText(dev() + "/" + generic, "");
        }
        return scsi;
    }

    // Mounts a block device (major:minor) on a new folder and returns the folder.
    QString mount(const QString &device, const QString &name)
    {
        const QString point = folder(name);
        QDir().mkpath(point);
        QByteArray escaped = QFile::encodeName(point);
        escaped.replace(" ", "\\040");
        mMounts << QString("%1 25 %2 / %3 rw,nosuid - vfat /dev/x rw")
                       .arg(100 + mMounts.size())
                       .arg(device, QString::fromUtf8(escaped));
        writeMountInfo();
        return point;
    }

    void writeMountInfo()
    {
        QFile file(mountInfo());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(mMounts.join('\n').toUtf8() + "\n");
    }

    QStringList mMounts;

private:
    QTemporaryDir mDir;
};

// The backend with its device calls replaced: SG_IO and BLKFLSBUF are recorded and answered.
class FakeLinuxPen final : public LinuxPenPlatform
{
public:
    struct Sent {
        QString node;
        QByteArray cdb;
        int direction;
        unsigned length;
        unsigned timeout;
        unsigned senseRoom;
        QString summary() const { return QString::fromLatin1(cdb.toHex()) + "/" + QString::number(length); }
    };
    struct Answer {
        int error = 0; // the ioctl fails with this errno
        unsigned char status = 0;
        QByteArray sense;
        QByteArray data;
        int resid = 0;
        unsigned short hostStatus = 0;
    };

    explicit FakeLinuxPen(const LinuxPenPlatform::Paths &paths) : LinuxPenPlatform(paths) {}

    QList<Sent> sent;
    QHash<quint16, Answer> answers; // by command bytes 0 and 1; a plain success otherwise
    QStringList opened;
    QStringList flushed;
    int openError = 0;
    int flushError = 0;
    int sleeps = 0;
    int openNodes() const { return mNodes.size(); }

    QStringList summaries() const
    {
        QStringList list;
        for (const Sent &s : sent)
            list << s.summary();
        return list;
    }

    void sleepMs(unsigned) override { ++sleeps; }

protected:
    int openDevice(const std::string &path, int flags) override
    {
        if (openError) {
            errno = openError;
            return -1;
        }
        const int fd = LinuxPenPlatform::openDevice(path, flags);
        if (fd >= 0) {
            mNodes.insert(fd, QFile::decodeName(path.c_str()));
            opened << QFile::decodeName(path.c_str());
        }
        return fd;
    }

    void closeDevice(int fd) override
    {
        mNodes.remove(fd);
        LinuxPenPlatform::closeDevice(fd);
    }

    int deviceIoctl(int fd, unsigned long request, void *argument) override
    {
        if (!mNodes.contains(fd)) {
            errno = EBADF;
            return -1;
        }
        if (request == BLKFLSBUF) {
            flushed << mNodes.value(fd);
            errno = flushError;
            return flushError ? -1 : 0;
        }
        if (request != SG_IO) {
            errno = ENOTTY;
            return -1;
        }
        auto *io = static_cast<sg_io_hdr_t *>(argument);
        const QByteArray cdb(reinterpret_cast<const char *>(io->cmdp), io->cmd_len);
        sent.append({mNodes.value(fd), cdb, io->dxfer_direction, io->dxfer_len, io->timeout, io->mx_sb_len});
        const Answer answer = answers.value(quint16(io->cmdp[0] << 8 | io->cmdp[1]));
        if (answer.error) {
            errno = answer.error;
            return -1;
        }
        io->status = answer.status;
        io->masked_status = answer.status >> 1;
        io->host_status = answer.hostStatus;
        io->sb_len_wr = static_cast<unsigned char>(qMin<int>(answer.sense.size(), io->mx_sb_len));
        std::memcpy(io->sbp, answer.sense.constData(), io->sb_len_wr);
        if (io->sb_len_wr)
            io->driver_status = 0x08;
        std::memcpy(io->dxferp, answer.data.constData(), qMin<unsigned>(answer.data.size(), io->dxfer_len));
        io->resid = answer.resid;
        return 0;
    }

private:
    QHash<int, QString> mNodes;
};

const QByteArray kGp = QByteArray::fromHex("4750");

// The command block of bytes 0 and 1, as the pen gets it: zeros, then G and P.
QString block(const char *command, unsigned length)
{
    return QString::fromLatin1((QByteArray::fromHex(command) + QByteArray(12, '\0') + kGp).toHex()) + "/" +
           QString::number(length);
}

FakeLinuxPen::Answer fixedSense(unsigned char key)
{
    FakeLinuxPen::Answer answer;
    answer.sense = QByteArray(18, '\0');
    answer.sense[0] = char(0x70);
    answer.sense[2] = char(key);
    answer.sense[7] = 10;
    return answer;
}

} // namespace

Q_DECLARE_METATYPE(FakeLinuxPen::Answer)

class TestPenLinux : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        mSystem = std::make_unique<FakeSystem>();
        // A USB stick mounted first, then the pen: the pen is the second removable drive.
        mSystem->addDisk({"1-1", "0781", "5567", "SanDisk ", "Cruzer Blade    ", 5, "sdb", 8, 16});
        mSystem->mount("8:17", "media/STICK");
        mSystem->addDisk({"1-2", "1b3f", "1fff", "GENERAL ", "USB MSDC DISK   ", 6, "sdc", 8, 32});
        mPenRoot = mSystem->mount("8:33", "media/MIVO PEN");
        mPen = std::make_unique<FakeLinuxPen>(mSystem->paths());
        penFirmwareSetPlatform(mPen.get());
        penStorageSetPlatform(mPen.get());
    }

    void cleanup()
    {
        penFirmwareSetPlatform(nullptr);
        penStorageSetPlatform(nullptr);
        mPen.reset();
        mSystem.reset();
    }

    void namesAsWindowsShowsThem()
    {
        QVERIFY(mPen->openUsbDevices());
        QStringList ids;
        std::wstring id;
        for (unsigned i = 0; mPen->usbDeviceHardwareId(i, id) == UsbDeviceLookup::Found; ++i)
            ids << QString::fromStdWString(id);
        QCOMPARE(ids, (QStringList{"USB\\VID_0781&PID_5567&REV_0100", "USB\\VID_1B3F&PID_1FFF&REV_0100",
                                   "USB\\VID_1D6B&PID_0002&REV_0100"}));
        std::wstring child, volume;
        QVERIFY(mPen->usbDeviceChildId(1, child));
        QCOMPARE(QString::fromStdWString(child),
                 "USBSTOR\\DISK&VEN_GENERAL&PROD_USB_MSDC_DISK&REV_1.00\\6:0:0:0");
        QVERIFY(!mPen->usbDeviceChildId(2, child)); // the hub has no disk
        QVERIFY(mPen->diskVolumeName(child, volume));
        QCOMPARE(QString::fromStdWString(volume), "/dev/block/8:33");
        // Drives: the removable volumes in mount order; the computer's own disk is not one.
        QVERIFY(mPen->isRemovableDrive(L'A'));
        QVERIFY(mPen->isRemovableDrive(L'B'));
        QVERIFY(!mPen->isRemovableDrive(L'C'));
        QVERIFY(mPen->driveVolumeName(L"B:\\", volume));
        QCOMPARE(QString::fromStdWString(volume), "/dev/block/8:33");
        mPen->closeUsbDevices();
    }

    void findsThePen()
    {
        QCOMPARE(FS_IsReady(), 1);
        QCOMPARE(mPen->opened, QStringList{mSystem->dev() + "/sg6"});
        QCOMPARE(mPen->openNodes(), 1);
        // Found afresh each time, without piling up open nodes.
        QCOMPARE(FW_Initialize(), 1);
        QCOMPARE(FW_Initialize(), 1);
        QCOMPARE(mPen->openNodes(), 2); // one pen in each library
        QVERIFY(FW_Release());
        QCOMPARE(mPen->openNodes(), 1);
    }

    void layouts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("node"); // empty: no pen

        QTest::newRow("unpartitioned pen") << "unpartitioned"
                                           << "sg7";
        QTest::newRow("without the sg driver: the disk node") << "no generic"
                                                              << "sdd";
        QTest::newRow("pen not mounted") << "unmounted"
                                         << "";
        QTest::newRow("pen disk not removable") << "fixed"
                                                << "";
        QTest::newRow("pen volume mounted twice: the later drive") << "bind"
                                                                   << "sg7";
        QTest::newRow("only a subfolder of the volume mounted") << "subfolder"
                                                                << "";
        QTest::newRow("another product") << "other product"
                                         << "";
        QTest::newRow("a CD-ROM unit only") << "cdrom"
                                            << "";
    }

    void layouts()
    {
        QFETCH(QString, change);
        QFETCH(QString, node);
        FakeSystem system;
        FakeSystem::Disk pen{"2-1", "1b3f", "1fff"};
        pen.host = 7;
        pen.block = "sdd";
        pen.minor = 48;
        pen.partitioned = change != "unpartitioned";
        pen.withGeneric = change != "no generic";
        pen.removable = change != "fixed";
        pen.scsiType = change == "cdrom" ? 5 : 0;
        if (change == "other product")
            pen.productId = "1ffe";
        system.addDisk(pen);
        const QString volume = pen.partitioned ? "8:49" : "8:48";
        if (change == "subfolder") {
            system.mMounts << "40 25 " + volume + " /books " + system.folder("books") +
                                  " rw - vfat /dev/x rw";
            system.writeMountInfo();
        } else if (change != "unmounted") {
            system.mount(volume, "pen");
        }
        if (change == "bind")
            system.mount(volume, "pen again");

        FakeLinuxPen platform(system.paths());
        penStorageSetPlatform(&platform);
        QCOMPARE(FS_IsReady(), node.isEmpty() ? 0 : 1);
        QCOMPARE(platform.opened, node.isEmpty() ? QStringList() : QStringList{system.dev() + "/" + node});
        if (!node.isEmpty()) {
            QVERIFY(FS_WriteSerialNumber(reinterpret_cast<const unsigned char *>("\x01\xab"), 2));
            const QString root = system.folder(change == "bind" ? "pen again" : "pen");
            QCOMPARE(QFile(root + "/5.DAT").size(), 4);
        }
        penStorageSetPlatform(mPen.get());
    }

    void commands_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QStringList>("sent");

        QTest::newRow("FW_ActiveSecondFW")
            << Call([] { return FW_ActiveSecondFW(nullptr, 0x12); }) << QStringList{block("d412", 4)};
        QTest::newRow("FW_IsSecondFWActived") << Call([] {
            int state = -1;
            return FW_IsSecondFWActived(nullptr, &state) && state == 0;
        }) << QStringList{block("d300", 4)};
        QTest::newRow("FW_GoIntoISP") << Call([] { return FW_GoIntoISP(); }) << QStringList{block("d000", 4)};
        QTest::newRow("FW_Restart") << Call([] { return FW_Restart(); }) << QStringList{block("e000", 4)};
        QTest::newRow("FW_GetOIDCode") << Call([] {
            unsigned char code[4];
            return FW_GetOIDCode(nullptr, code);
        }) << QStringList{block("d500", 4)};
        QTest::newRow("FW_GetFWVersion") << Call([] {
            int version = 0;
            return FW_GetFWVersion(nullptr, &version);
        }) << QStringList{block("c103", 16)};
        QTest::newRow("FW_WriteFirstFW") << Call([] { return FW_WriteFirstFW(nullptr, sourceFile()); })
                                         << QStringList{block("c200", 4), block("c202", 4), block("c300", 4)};
        QTest::newRow("FW_WriteSecondFW")
            << Call([] { return FW_WriteSecondFW(nullptr, sourceFile()); })
            << QStringList{block("c200", 4), block("c201", 4), block("c300", 4)};
        QTest::newRow("FS_WriteCDFSImage 1")
            << Call([] { return FS_WriteCDFSImage(sourceFile(), 1); })
            << QStringList{block("c200", 4), block("c204", 4), block("c300", 4)};
        QTest::newRow("FS_ActiveCDFSImage 1")
            << Call([] { return FS_ActiveCDFSImage(1); }) << QStringList{block("d201", 4)};
        QTest::newRow("FS_GetActiveCDFS") << Call([] {
            int active = -1;
            return FS_GetActiveCDFS(&active) && active == 0;
        }) << QStringList{block("d101", 4)};
        QTest::newRow("FS_ReadSerialNumber") << Call([] {
            unsigned char serial[6];
            return FS_ReadSerialNumber(serial, 6);
        }) << QStringList{block("c101", 6)};
        QTest::newRow("FS_WriteSerialNumber") << Call([] {
            const unsigned char serial[] = {0x01, 0xAB};
            return FS_WriteSerialNumber(serial, 2);
        }) << QStringList{block("c200", 4), block("c205", 4)};
    }

    void commands()
    {
        QFETCH(Call, call);
        QFETCH(QStringList, sent);
        QTemporaryDir sources;
        gSource = QFile::encodeName(sources.filePath("image.bin"));
        QVERIFY(writeText(sources.filePath("image.bin"), "image bytes"));

        QVERIFY(call());
        QCOMPARE(mPen->summaries(), sent);
        for (const FakeLinuxPen::Sent &s : std::as_const(mPen->sent)) {
            QCOMPARE(s.node, mSystem->dev() + "/sg6");
            QCOMPARE(s.direction, SG_DXFER_FROM_DEV);
            QCOMPARE(s.timeout, 2000u);
            QCOMPARE(s.senseRoom, 18u);
        }
        QVERIFY(mPen->flushed.isEmpty());
    }

    void filesLandInTheVolume()
    {
        QTemporaryDir sources;
        const QString source = sources.filePath("first firmware.bin");
        const QByteArray image = QByteArray("firmware\0", 9).repeated(20000);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        QFile stale(mPenRoot + "/2.DAT");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(500000, 'x'));
        stale.close();

        QVERIFY(FW_WriteFirstFW(nullptr, QFile::encodeName(source).constData()));
        QFile copied(mPenRoot + "/2.DAT");
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), image);

        const unsigned char serial[] = {0x00, 0xFF, 0x10};
        QVERIFY(FS_WriteSerialNumber(serial, 3));
        QFile written(mPenRoot + "/5.DAT");
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("00ff10"));
        QVERIFY(!QFile::exists(mSystem->folder("media/STICK/2.DAT")));
    }

    void plantedLinkIsNotFollowed()
    {
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim");
        QVERIFY(writeText(victim, "keep"));
        QVERIFY(QFile::link(victim, mPenRoot + "/5.DAT"));
        const unsigned char serial[] = {0x01};
        QVERIFY(!FS_WriteSerialNumber(serial, 1));
        QCOMPARE(mPen->summaries().last(), block("c215", 4));
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep\n"));
    }

    void answerComesBack()
    {
        FakeLinuxPen::Answer version;
        version.data = QByteArray("2.10.3");
        version.resid = 10; // six of the sixteen bytes came
        mPen->answers[0xC103] = version;
        int number = 0;
        QVERIFY(FW_GetFWVersion(nullptr, &number));
        QCOMPARE(number, 2103);

        FakeLinuxPen::Answer serial;
        serial.data = QByteArray::fromHex("0a1b2c3d4e5f");
        mPen->answers[0xC101] = serial;
        QByteArray buffer(6, '\0');
        QVERIFY(FS_ReadSerialNumber(buffer.data(), 6));
        QCOMPARE(buffer.toHex(), QByteArray("0a1b2c3d4e5f"));
    }

    void volumeChangeFlushesTheVolume_data()
    {
        QTest::addColumn<int>("flushError");
        QTest::newRow("flushed") << 0;
        QTest::newRow("no right to drop the buffers") << EACCES;
    }

    void volumeChangeFlushesTheVolume()
    {
        QFETCH(int, flushError);
        QTemporaryDir sources;
        QVERIFY(writeText(sources.filePath("cdfs.iso"), "CD001"));
        FakeLinuxPen::Answer changed;
        changed.data = QByteArray::fromHex("ff000000");
        mPen->answers[0xC300] = changed;
        mPen->flushError = flushError;
        QCOMPARE(FS_WriteCDFSImage(QFile::encodeName(sources.filePath("cdfs.iso")).constData(), 0),
                 flushError == 0);
        QCOMPARE(mPen->flushed, QStringList{mSystem->dev() + "/sdc1"});
        QVERIFY(QFile::exists(mPenRoot + "/3.DAT"));
        if (flushError)
            QVERIFY(QString::fromStdString(mPen->lastError()).contains("Permission denied"));
    }

    void failures_data()
    {
        QTest::addColumn<FakeLinuxPen::Answer>("answer");
        QTest::addColumn<QString>("error");

        FakeLinuxPen::Answer failing;
        failing.error = EIO;
        QTest::newRow("ioctl fails") << failing << "SG_IO failed: Input/output error";
        FakeLinuxPen::Answer checkCondition = fixedSense(0x05);
        checkCondition.status = 0x02;
        QTest::newRow("check condition with sense") << checkCondition << "";
        QTest::newRow("sense error under a good status") << fixedSense(0x05) << "";
        FakeLinuxPen::Answer descriptor;
        descriptor.sense = QByteArray::fromHex("72040000000000");
        QTest::newRow("descriptor sense, hardware error") << descriptor << "";
        FakeLinuxPen::Answer timedOut;
        timedOut.hostStatus = 0x03; // DID_TIME_OUT
        QTest::newRow("time-out on the way")
            << timedOut << "the pen did not answer the command: Input/output error";
    }

    void failures()
    {
        QFETCH(FakeLinuxPen::Answer, answer);
        QFETCH(QString, error);
        answer.data = QByteArray::fromHex("01020304");
        mPen->answers[0xD500] = answer;
        QByteArray code(4, char(0xAA));
        QVERIFY(FW_GetOIDCode(nullptr, code.data())); // answers true by contract
        QCOMPARE(code, QByteArray(4, char(0xAA)));
        mPen->answers[0xD201] = answer;
        QVERIFY(!FS_ActiveCDFSImage(1));
        if (!error.isEmpty())
            QCOMPARE(QString::fromStdString(mPen->lastError()), error);

        // Recovered errors are no errors.
        mPen->answers[0xD201] = fixedSense(0x01);
        QVERIFY(FS_ActiveCDFSImage(1));
    }

    void missingOrForbiddenDevice()
    {
        QVERIFY(QFile::remove(mSystem->dev() + "/sg6"));
        QCOMPARE(FS_IsReady(), 0);
        QCOMPARE(QString::fromStdString(mPen->lastError()),
                 "cannot open " + mSystem->dev() + "/sg6 for the pen's commands: No such file or directory");
        QVERIFY(!FW_GoIntoISP()); // two seconds of retries, only counted here
        QCOMPARE(mPen->sleeps, 199);
        QVERIFY(mPen->sent.isEmpty());

        mPen->openError = EACCES;
        QCOMPARE(FS_IsReady(), 0);
        QVERIFY(QString::fromStdString(mPen->lastError())
                    .endsWith("sg6 for the pen's commands: Permission denied"));

        // No USB at all (a container): no pen, no hang.
        FakeSystem bare;
        QVERIFY(QDir(bare.sys() + "/bus").removeRecursively());
        FakeLinuxPen platform(bare.paths());
        penFirmwareSetPlatform(&platform);
        QCOMPARE(FW_Initialize(), 0);
        penFirmwareSetPlatform(mPen.get());
    }

    void pathsAreUtf8()
    {
        std::wstring wide;
        QVERIFY(mPen->narrowToWide("/tmp/B\xc3\xbc"
                                   "cher/\xe4\xb9\xa6.bin",
                                   wide));
        QCOMPARE(QString::fromStdWString(wide), QString::fromUtf8("/tmp/B\xc3\xbc"
                                                                  "cher/\xe4\xb9\xa6.bin"));
        QVERIFY(!mPen->narrowToWide("/tmp/\xff.bin", wide));
        QVERIFY(!mPen->narrowToWide("/tmp/\xc0\xaf.bin", wide)); // an overlong slash
    }

private:
    static const char *sourceFile() { return gSource.constData(); }
    static inline QByteArray gSource;

    std::unique_ptr<FakeSystem> mSystem;
    std::unique_ptr<FakeLinuxPen> mPen;
    QString mPenRoot;
};

QTEST_GUILESS_MAIN(TestPenLinux)
#include "tst_penlinux.moc"
