// The Linux backend against a fake sysfs tree, a fake mount table and a fake SG_IO, with real
// (tmpfs) volumes: finding the pen among other USB disks, the SG_IO request of every command
// the two libraries send, the transfer files in the mounted volume, whole or not at all and
// only on the volume found, and clean failures.
#include "fakelinuxpen.h"
#include "fakelinuxsystem.h"
#include "penfirmware.h"
#include "penfirmwareplatform.h"
#include "penstorage.h"
#include "penstorageplatform.h"
#include "penvolume.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <scsi/sg.h>

using Call = bool (*)();
// Captureless lambdas in the data tables convert to this function-pointer type; declaring it as a
// metatype lets QTest store it in a column and QFETCH hand it back.
Q_DECLARE_METATYPE(Call)

namespace
{

// True only when the file opens and every byte of the text plus the appended newline is written,
// so "keep" leaves the five bytes that plantedLinkIsReplacedNotFollowed reads back.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text + "\n") == text.size() + 1;
}

// The names in a volume's root, leftovers of a write included.
QStringList rootEntries(const QString &root)
{
    // Hidden and system entries are listed too, so a dot-named leftover from an interrupted write
    // would show up; sorting by name lets tests compare against a fixed, ordered list.
    return QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

const QByteArray kGp = QByteArray::fromHex("4750");

// The command block of bytes 0 and 1, as the pen gets it: zeros, then G and P.
QString block(const char *command, unsigned length)
{
    // Gives the summary form the fake reports for a request: the 16-byte block in lowercase hex, a
    // slash, then the transfer length, so block("d412", 4) is "d412", then 24 zeros, then "4750",
    // then "/4".
    return QString::fromLatin1((QByteArray::fromHex(command) + QByteArray(12, '\0') + kGp).toHex()) + "/" +
           QString::number(length);
}

// Fixed-format SCSI sense: response code 0x70 in byte 0, the sense key in byte 2 and an additional
// length of 10 in byte 7, so 8 + 10 bytes in all, the same 18 that the commands test expects as
// sense room.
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

class TestPenLinux : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Every test in this class relies on tmpfs volumes mounted here, so without that right the
        // whole fixture is skipped rather than failing.
        if (!TestSupport::canMountVolumes())
            QSKIP("needs root for its tmpfs volumes");
        mSystem = std::make_unique<FakeLinuxSystem>();
        // A USB stick mounted first, then the pen: the pen is the second removable drive.
        const QString stick = mSystem->mountVolume("media/STICK");
        QVERIFY(!stick.isEmpty());
        // The stick has its own host 5 and disk sdb, so its nodes stay apart from the pen's and
        // only the vendor and product ids tell the two disks apart.
        mSystem->addDisk({.usbName = "1-1",
                          .vendorId = "0781",
                          .productId = "5567",
                          .vendor = "SanDisk ",
                          .model = "Cruzer Blade    ",
                          .host = 5,
                          .block = "sdb",
                          .minor = 16,
                          .volume = stick});
        // mPenVolume keeps the major:minor that mountVolume returns; later tests expect it after
        // "/dev/block/".
        mPenVolume = mSystem->mountVolume("media/MIVO PEN");
        QVERIFY(!mPenVolume.isEmpty());
        // The pen leaves vendor and model to the Disk defaults; host 6 is the number the tests
        // expect in its command node sg6 and at the start of its child id 6:0:0:0.
        mSystem->addDisk({.usbName = "1-2",
                          .vendorId = "1b3f",
                          .productId = "1fff",
                          .host = 6,
                          .block = "sdc",
                          .minor = 32,
                          .volume = mPenVolume});
        mPenRoot = mSystem->folder("media/MIVO PEN");
        // One fake serves both libraries, so its records of opened nodes, sent requests, flushes
        // and sleeps gather every call a test makes.
        mPen = std::make_unique<FakeLinuxPen>(mSystem->paths());
        penFirmwareSetPlatform(mPen.get());
        penStorageSetPlatform(mPen.get());
    }

    void cleanup()
    {
        // Both libraries are detached before the fake is destroyed, so neither keeps a pointer to
        // a freed platform between tests.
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
        // Indexes are walked until the lookup stops reporting Found; the order is stick, pen, then
        // a hub that init never added, with the vendor and product ids upper-cased from the values
        // given to addDisk.
        for (unsigned i = 0; mPen->usbDeviceHardwareId(i, id) == UsbDeviceLookup::Found; ++i)
            ids << QString::fromStdWString(id);
        QCOMPARE(ids, (QStringList{"USB\\VID_0781&PID_5567&REV_0100", "USB\\VID_1B3F&PID_1FFF&REV_0100",
                                   "USB\\VID_1D6B&PID_0002&REV_0100"}));
        std::wstring child, volume;
        // Index 1 is the pen, the second disk added in init.
        QVERIFY(mPen->usbDeviceChildId(1, child));
        QCOMPARE(QString::fromStdWString(child),
                 "USBSTOR\\DISK&VEN_GENERAL&PROD_USB_MSDC_DISK&REV_1.00\\6:0:0:0");
        QVERIFY(!mPen->usbDeviceChildId(2, child)); // the hub has no disk
        // The volume name is "/dev/block/" followed by the major:minor that mountVolume returned
        // for the pen.
        QVERIFY(mPen->diskVolumeName(child, volume));
        QCOMPARE(QString::fromStdWString(volume), "/dev/block/" + mPenVolume);
        // Drives: the removable volumes in mount order; the computer's own disk is not one.
        QVERIFY(mPen->isRemovableDrive(L'A'));
        QVERIFY(mPen->isRemovableDrive(L'B'));
        QVERIFY(!mPen->isRemovableDrive(L'C'));
        // B is the pen because the stick was mounted first and took A; the drive gives the same
        // volume name as the USB child does.
        QVERIFY(mPen->driveVolumeName(L"B:\\", volume));
        QCOMPARE(QString::fromStdWString(volume), "/dev/block/" + mPenVolume);
        mPen->closeUsbDevices();
    }

    void findsThePen()
    {
        QCOMPARE(FS_IsReady(), 1);
        // FS_IsReady opens only the pen's node, sg6 for host 6, and leaves it open.
        QCOMPARE(mPen->opened, QStringList{mSystem->dev() + "/sg6"});
        QCOMPARE(mPen->openNodes(), 1);
        // Found afresh each time, without piling up open nodes.
        QCOMPARE(FW_Initialize(), 1);
        // A second FW_Initialize finds the pen again without keeping the first node, so two nodes
        // stay open: the firmware library's and the one the storage library opened in FS_IsReady.
        QCOMPARE(FW_Initialize(), 1);
        QCOMPARE(mPen->openNodes(), 2); // one pen in each library
        // Releasing closes only the firmware library's node.
        QVERIFY(FW_Release());
        QCOMPARE(mPen->openNodes(), 1);
    }

    void layouts_data()
    {
        // change names one alteration of the pen's disk or mounts; node is the device the storage
        // library must open, which falls back to the disk node sdd when no generic node exists.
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
        // Each row builds its own system so its changes never reach the fixture's; only this row's
        // platform is set for the storage library.
        FakeLinuxSystem system;
        // A volume mounted only by its subfolder is listed that way alone.
        const QString volume = change == "unmounted"
                                   ? QString("8:49")
                                   : system.mountVolume("pen", 4 << 20, change != "subfolder");
        QVERIFY(!volume.isEmpty());
        FakeLinuxSystem::Disk pen{.usbName = "2-1",
                                  .vendorId = "1b3f",
                                  .productId = "1fff",
                                  .host = 7,
                                  .block = "sdd",
                                  .minor = 48,
                                  .volume = volume};
        pen.partitioned = change != "unpartitioned";
        pen.withGeneric = change != "no generic";
        pen.removable = change != "fixed";
        // In SCSI, peripheral type 5 is a CD-ROM unit and 0 a direct-access disk.
        pen.scsiType = change == "cdrom" ? 5 : 0;
        if (change == "other product")
            pen.productId = "1ffe";
        system.addDisk(pen);
        if (change == "subfolder")
            system.listMount(volume, system.folder("books"), "/books");
        if (change == "bind")
            QVERIFY(system.bindVolume("pen", "pen again"));

        FakeLinuxPen platform(system.paths());
        penStorageSetPlatform(&platform);
        QCOMPARE(FS_IsReady(), node.isEmpty() ? 0 : 1);
        // On a "no pen" row nothing at all may be opened, not even a node that is later rejected.
        QCOMPARE(platform.opened, node.isEmpty() ? QStringList() : QStringList{system.dev() + "/" + node});
        if (!node.isEmpty()) {
            // Writing a serial number proves the found volume is the one used: two bytes become
            // the four-character text "01ab", so 5.DAT must be 4 bytes in the folder the pen was
            // found at.
            QVERIFY(FS_WriteSerialNumber(reinterpret_cast<const unsigned char *>("\x01\xab"), 2));
            const QString root = system.folder(change == "bind" ? "pen again" : "pen");
            QCOMPARE(QFile(root + "/5.DAT").size(), 4);
        }
        // The local platform dies at the end of this scope, so the storage library is pointed back
        // at the fixture's fake first.
        penStorageSetPlatform(mPen.get());
    }

    void commands_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QStringList>("sent");

        // Each row pairs a call with the exact requests it must send, in order; firmware calls
        // take nullptr as their first argument.
        QTest::newRow("FW_ActiveSecondFW")
            << Call([] { return FW_ActiveSecondFW(nullptr, 0x12); }) << QStringList{block("d412", 4)};
        QTest::newRow("FW_IsSecondFWActived") << Call([] {
            int state = -1;
            // The lambda also checks the value read from the fake's default answer, so a call that
            // succeeds but misreads it fails the row.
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
        // A file transfer sends C200, a command naming the file, then C300; the serial-number
        // write in the last row ends without C300.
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
        // gSource is static because the captureless lambdas of the data rows cannot capture;
        // sourceFile() hands them this path, which must be set before the call.
        gSource = QFile::encodeName(sources.filePath("image.bin"));
        QVERIFY(writeText(sources.filePath("image.bin"), "image bytes"));

        QVERIFY(call());
        QCOMPARE(mPen->summaries(), sent);
        // Every request, those of write calls included, goes to sg6 with data from the device, a
        // 2000 ms timeout and room for 18 bytes of sense.
        for (const FakeLinuxPen::Sent &s : std::as_const(mPen->sent)) {
            QCOMPARE(s.node, mSystem->dev() + "/sg6");
            QCOMPARE(s.direction, SG_DXFER_FROM_DEV);
            QCOMPARE(s.timeout, 2000u);
            QCOMPARE(s.senseRoom, 18u);
        }
        // Default answers never lead to a flush; volumeChangeFlushesTheVolume sets the C300 answer
        // that does.
        QVERIFY(mPen->flushed.isEmpty());
    }

    void filesLandInTheVolume()
    {
        QTemporaryDir sources;
        const QString source = sources.filePath("first firmware.bin");
        // 9 bytes times 20000 gives 180000 bytes with embedded NUL bytes, so a copy that stopped
        // at a zero byte would fail the comparison.
        const QByteArray image = QByteArray("firmware\0", 9).repeated(20000);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        // The stale 2.DAT of 500000 bytes is longer than the new image, so a write that overwrote
        // without truncating would leave its tail behind.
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
        // Three bytes become six lowercase hex characters with no newline.
        QCOMPARE(written.readAll(), QByteArray("00ff10"));
        // The stick is also removable and mounted, yet must stay untouched.
        QVERIFY(rootEntries(mSystem->folder("media/STICK")).isEmpty());
        QCOMPARE(rootEntries(mPenRoot), (QStringList{"2.DAT", "5.DAT"})); // no partial file left
    }

    void plantedLinkIsReplacedNotFollowed()
    {
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim");
        QVERIFY(writeText(victim, "keep"));
        // 5.DAT starts as a symbolic link to a file outside the volume.
        QVERIFY(QFile::link(victim, mPenRoot + "/5.DAT"));
        const unsigned char serial[] = {0x01};
        QVERIFY(FS_WriteSerialNumber(serial, 1));
        // Afterwards 5.DAT is a regular file holding "01", two bytes, and the link target still
        // holds exactly what it held before.
        QVERIFY(!QFileInfo(mPenRoot + "/5.DAT").isSymLink());
        QCOMPARE(QFileInfo(mPenRoot + "/5.DAT").size(), 2);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep\n"));
    }

    void failedTransferLeavesNoHalfFile_data()
    {
        QTest::addColumn<bool>("fillVolume");
        QTest::addColumn<Call>("call");
        // closing is the request expected to end the failed transfer; its fourth character names
        // the file.
        QTest::addColumn<QString>("closing");

        QTest::newRow("firmware image larger than the volume")
            << false << Call([] { return FW_WriteFirstFW(nullptr, sourceFile()); }) << block("c212", 4);
        QTest::newRow("serial number on a full volume") << true << Call([] {
            const unsigned char serial[] = {0x0A, 0x1B};
            return FS_WriteSerialNumber(serial, 2);
        }) << block("c215", 4);
    }

    void failedTransferLeavesNoHalfFile()
    {
        QFETCH(bool, fillVolume);
        QFETCH(Call, call);
        QFETCH(QString, closing);
        QTemporaryDir sources;
        gSource = QFile::encodeName(sources.filePath("image.bin"));
        QFile image(sources.filePath("image.bin"));
        QVERIFY(image.open(QIODevice::WriteOnly));
        QCOMPARE(image.write(QByteArray(5 << 20, 'i')), qint64(5 << 20)); // the volume holds 4 MiB
        image.close();
        // An earlier transfer file goes first, so that the new one has the room it took.
        QVERIFY(writeText(mPenRoot + "/2.DAT", "old firmware"));
        // The 5 MiB filler cannot fit in the 4 MiB volume, so it takes all the room left; its
        // write result goes unchecked because it is meant to come up short.
        if (fillVolume) {
            QFile filler(mPenRoot + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            filler.write(QByteArray(5 << 20, 'f'));
        }

        QVERIFY(!call());
        // The closing command is among the requests, and the error text ends with the errno
        // message for ENOSPC.
        QVERIFY(mPen->summaries().contains(closing));
        QVERIFY2(QString::fromStdString(mPen->lastError()).endsWith("No space left on device"),
                 mPen->lastError().c_str());
        // mid(3, 1) takes the character after "c21": "c212" gives 2.DAT and "c215" gives 5.DAT.
        const QString name = closing.mid(3, 1) + ".DAT";
        // Neither the new file nor any entry with "partial" in its name may remain; for the
        // firmware row the old 2.DAT is gone as well.
        QVERIFY(!rootEntries(mPenRoot).contains(name));
        QVERIFY(!rootEntries(mPenRoot).join(' ').contains("partial"));
    }

    void writesOnlyOnTheVolumeFound_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("pen pulled, its mount folder left behind") << false;
        QTest::newRow("another volume mounted in its place") << true;
    }

    void writesOnlyOnTheVolumeFound()
    {
        // The pen's folder changes either way: a fresh 1 MiB volume is mounted over it without a
        // table entry, or the pen's volume is detached while its entry stays.
        QFETCH(bool, replaced);
        // The mount table still shows the pen where it was: it went between the look and the
        // write. The other volume is mounted over it (a volume gone may hand its number on).
        if (replaced)
            QVERIFY(!mSystem->mountVolume("media/MIVO PEN", 1 << 20, false).isEmpty());
        else
            QVERIFY(mSystem->detachVolume("media/MIVO PEN"));

        const unsigned char serial[] = {0x01};
        // The write sees that the folder no longer holds the volume found: it sends C200, closes
        // with C215, leaves the folder empty and reports ENODEV's message with the folder path.
        QVERIFY(!FS_WriteSerialNumber(serial, 1));
        QCOMPARE(mPen->summaries(), (QStringList{block("c200", 4), block("c215", 4)}));
        QVERIFY(rootEntries(mPenRoot).isEmpty());
        QCOMPARE(QString::fromStdString(mPen->lastError()),
                 "the pen's volume is no longer mounted at " + mPenRoot + ": No such device");
    }

    void answerComesBack()
    {
        FakeLinuxPen::Answer version;
        version.data = QByteArray("2.10.3");
        version.resid = 10; // six of the sixteen bytes came
        mPen->answers[0xC103] = version;
        int number = 0;
        // Only six of sixteen bytes arrive, yet the call succeeds and the text "2.10.3" comes back
        // as 2103.
        QVERIFY(FW_GetFWVersion(nullptr, &number));
        QCOMPARE(number, 2103);

        FakeLinuxPen::Answer serial;
        serial.data = QByteArray::fromHex("0a1b2c3d4e5f");
        mPen->answers[0xC101] = serial;
        QByteArray buffer(6, '\0');
        // The six serial bytes are copied as they came.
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
        // This C300 answer is the one that makes the library flush the pen's volume after the
        // transfer.
        changed.data = QByteArray::fromHex("ff000000");
        mPen->answers[0xC300] = changed;
        // A nonzero flushError makes the fake's flush fail with that errno; zero lets it succeed.
        mPen->flushError = flushError;
        QCOMPARE(FS_WriteCDFSImage(QFile::encodeName(sources.filePath("cdfs.iso")).constData(), 0),
                 flushError == 0);
        // The flushed node is sdc1, the partition of the pen's disk sdc, in both rows; with EACCES
        // the file is still written but the call reports failure.
        QCOMPARE(mPen->flushed, QStringList{mSystem->dev() + "/sdc1"});
        QVERIFY(QFile::exists(mPenRoot + "/3.DAT"));
        if (flushError)
            QVERIFY(QString::fromStdString(mPen->lastError()).contains("Permission denied"));
    }

    void failures_data()
    {
        QTest::addColumn<FakeLinuxPen::Answer>("answer");
        QTest::addColumn<QString>("error");

        // An empty error means the row checks only that the calls fail, not the message.
        FakeLinuxPen::Answer failing;
        failing.error = EIO;
        QTest::newRow("ioctl fails") << failing << "SG_IO failed: Input/output error";
        // Sense key 0x05 under CHECK CONDITION status 0x02.
        FakeLinuxPen::Answer checkCondition = fixedSense(0x05);
        checkCondition.status = 0x02;
        QTest::newRow("check condition with sense") << checkCondition << "";
        // The same sense under a good status, so the sense alone must count as failure.
        QTest::newRow("sense error under a good status") << fixedSense(0x05) << "";
        FakeLinuxPen::Answer descriptor;
        // Descriptor-format sense starts with 0x72 and keeps its key in byte 1, unlike
        // fixedSense's layout.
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
        // The answer carries data too, so the 0xAA check below catches any data taken from a
        // failed command.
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
        // Sense key 0x01 under a good status.
        QVERIFY(FS_ActiveCDFSImage(1));
    }

    void missingOrForbiddenDevice()
    {
        // Without the node, opening it fails with ENOENT, whose message ends the error text.
        QVERIFY(QFile::remove(mSystem->dev() + "/sg6"));
        QCOMPARE(FS_IsReady(), 0);
        QCOMPARE(QString::fromStdString(mPen->lastError()),
                 "cannot open " + mSystem->dev() + "/sg6 for the pen's commands: No such file or directory");
        QVERIFY(!FW_GoIntoISP()); // two seconds of retries, only counted here
        QCOMPARE(mPen->sleeps, 199);
        // With no node open, no request is sent.
        QVERIFY(mPen->sent.isEmpty());

        // The fake's open now reports EACCES, so the message changes to Permission denied.
        mPen->openError = EACCES;
        QCOMPARE(FS_IsReady(), 0);
        QVERIFY(QString::fromStdString(mPen->lastError())
                    .endsWith("sg6 for the pen's commands: Permission denied"));

        // No USB at all (a container): no pen, no hang.
        FakeLinuxSystem bare;
        // Deleting the bus folder leaves no USB devices to list, and FW_Initialize returns 0
        // instead of waiting.
        QVERIFY(QDir(bare.sys() + "/bus").removeRecursively());
        FakeLinuxPen platform(bare.paths());
        penFirmwareSetPlatform(&platform);
        QCOMPARE(FW_Initialize(), 0);
        penFirmwareSetPlatform(mPen.get());
    }

    void pathsAreUtf8()
    {
        std::wstring wide;
        // A path with two- and three-byte UTF-8 sequences converts and matches Qt's own decoding.
        QVERIFY(mPen->narrowToWide("/tmp/B\xc3\xbc"
                                   "cher/\xe4\xb9\xa6.bin",
                                   wide));
        QCOMPARE(QString::fromStdWString(wide), QString::fromUtf8("/tmp/B\xc3\xbc"
                                                                  "cher/\xe4\xb9\xa6.bin"));
        // A lone 0xFF byte is never valid UTF-8, so the conversion fails.
        QVERIFY(!mPen->narrowToWide("/tmp/\xff.bin", wide));
        QVERIFY(!mPen->narrowToWide("/tmp/\xc0\xaf.bin", wide)); // an overlong slash
    }

private:
    static const char *sourceFile() { return gSource.constData(); }
    // Inline static so the captureless lambdas in data rows reach it through sourceFile(); each
    // test that uses it sets it first.
    static inline QByteArray gSource;

    std::unique_ptr<FakeLinuxSystem> mSystem;
    std::unique_ptr<FakeLinuxPen> mPen;
    // The folder where the pen's volume is mounted; tests inspect its files directly.
    QString mPenRoot;
    QString mPenVolume; // its device, major:minor
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestPenLinux, QCoreApplication)
#include "tst_penlinux.moc"
