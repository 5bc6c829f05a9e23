// The pen's changed volume read afresh without root: the Linux backend asks a fake UDisks2
// service on a private bus (a dbus-daemon of the test's own) to unmount and mount the pen's
// volume, and falls back to dropping the buffers when it runs as root or no service answers.
#include "fakelinuxpen.h"
#include "fakelinuxsystem.h"
#include "fakeudisks2.h"
#include "penstorage.h"
#include "penstorageplatform.h"
#include "penvolume.h"
#include "privatebus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <memory>

namespace
{

using TestSupport::FakeUDisks2;
// Each test builds a fresh fake system with one mounted volume behind block device sdc. It points
// a FakeLinuxPen at that system and at the private bus, and installs the pen as the storage
// platform before FS_WriteCDFSImage is called. The bus is started once for the whole run. A
// FakeUDisks2 is registered on it only by tests that want the service up, and it is removed in
// cleanup, so rows that never start it find nothing under the UDisks2 name. Results are read from
// the service's recorded calls, the pen's sleeps, flush list and last error, and the files left on
// the volume.
const QString kBlockDevices = FakeUDisks2::BlockDevices;
// The error name the fake answers with when it refuses; the rows expect it to come out as the
// refused text and to stop further mount attempts.
const QString kNotAuthorized = FakeUDisks2::NotAuthorized;

} // namespace

class TestPenDiskService : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, so the bus and its address outlive every test and each init only has to point a
    // new pen at mBusAddress.
    void initTestCase()
    {
        if (!TestSupport::canMountVolumes())
            QSKIP("needs root for its tmpfs volumes");
        QString why;
        if (!mBus.start(&why))
            QSKIP(qPrintable(why));
        mBusAddress = mBus.address();
    }

    void init()
    {
        mSystem = std::make_unique<FakeLinuxSystem>();
        const QString volume = mSystem->mountVolume("media/MIVO");
        QVERIFY(!volume.isEmpty());
        // The tests expect this disk's partition as sdc1 under mSystem->dev(): that device node is
        // what the backend resolves, unmounts and mounts, or flushes.
        mSystem->addDisk({.usbName = "1-2",
                          .vendorId = "1b3f",
                          .productId = "1fff",
                          .block = "sdc",
                          .minor = 32,
                          .volume = volume});
        LinuxPenPlatform::Paths paths = mSystem->paths();
        // Only this field ties the pen to the private bus; the "no bus" row rebuilds the pen from
        // paths() without it.
        paths.diskServiceBus = mBusAddress.toStdString();
        mPen = std::make_unique<FakeLinuxPen>(paths);
        FakeLinuxPen::Answer changed; // the pen answers the ready poll with "volume changed"
        changed.data = QByteArray::fromHex("ff000000");
        mPen->answers[0xC300] = changed;
        penStorageSetPlatform(mPen.get());
        QVERIFY(writeSource());
    }

    void cleanup()
    {
        // The service is stopped while the pen and system still exist, and the platform is cleared
        // before the pen it points to is destroyed.
        stopService();
        penStorageSetPlatform(nullptr);
        mPen.reset();
        mSystem.reset();
    }

    void remountsThroughTheService()
    {
        startService();
        mPen->asRoot = false;
        // With 1 the image lands as 4.DAT, while fallbacksAndErrors passes 0 and expects 3.DAT.
        QVERIFY(FS_WriteCDFSImage(mSource.constData(), 1));
        const QString object = kBlockDevices + "sdc1";
        // The device node is resolved to an object path first, and that path then names both the
        // unmount and the mount, in that order.
        QCOMPARE(mService->calls(), (QStringList{"ResolveDevice " + mSystem->dev() + "/sdc1 0",
                                                 "Unmount " + object + " 0", "Mount " + object + " 0"}));
        QVERIFY(mPen->flushed.isEmpty());
        QVERIFY(QFile::exists(mSystem->folder("media/MIVO/4.DAT")));
    }

    void fallbacksAndErrors_data()
    {
        QTest::addColumn<bool>("asRoot");
        QTest::addColumn<QString>("service"); // "up", "absent" (bus without it), "no bus"
        QTest::addColumn<QString>("unmountError");
        QTest::addColumn<QStringList>("mountErrors");
        QTest::addColumn<bool>("knowsDevices");
        QTest::addColumn<int>("flushError");
        QTest::addColumn<QStringList>("calls"); // member names the service got
        // True when the pen records a buffer drop of sdc1; the drop is recorded even when
        // flushError makes it fail, as the EACCES and EPERM rows expect.
        QTest::addColumn<bool>("flushed");
        QTest::addColumn<QStringList>("error"); // parts of the error; none: the transfer succeeds
        QTest::addColumn<int>("pauses");        // the backend's sleeps (between mount attempts)

        // %1 in these texts stands for mSystem->dev(), which fallbacksAndErrors substitutes before
        // matching.
        const QString afresh = "cannot have the pen's changed volume read afresh: ";
        const QString refused = "Not authorized to perform operation (the system did not allow this user to)";
        const QString unmounted =
            "the pen is now unmounted: its volume %1/sdc1 was unmounted to be read afresh "
            "and could not be mounted again (UDisks2: ";
        // Appended after the unmounted text for both mount failures, so the message tells how to
        // recover a pen left unmounted.
        const QStringList howBack = {
            "). To get it back, unplug the pen and plug it in again, or mount it in the "
            "file manager or with \"udisksctl mount -b %1/sdc1\"."};
        const QString failed = "org.freedesktop.UDisks2.Error.Failed";
        // As root nothing goes over the bus although the service is up: the call list stays empty
        // and the buffers are dropped.
        QTest::newRow("root drops the buffers itself")
            << true << "up"
            << "" << QStringList() << true << 0 << QStringList() << true << QStringList() << 0;
        QTest::newRow("no service on the bus: the flush, with the right")
            << false << "absent"
            << "" << QStringList() << true << 0 << QStringList() << true << QStringList() << 0;
        // Both ways fail, and the message carries both reasons: the failed lookup and the EACCES
        // from the flush.
        QTest::newRow("no service on the bus, no right to flush")
            << false << "absent"
            << "" << QStringList() << true << EACCES << QStringList() << true
            << QStringList{afresh + "UDisks2 cannot look up %1/sdc1: ",
                           ", and dropping the buffers of %1/sdc1 needs root: Permission denied"}
            << 0;
        QTest::newRow("no bus at all, no right to flush")
            << false << "no bus"
            << "" << QStringList() << true << EPERM << QStringList() << true
            << QStringList{afresh + "no D-Bus system bus (", "needs root: Operation not permitted"} << 0;
        // Once the service answers, no flush is tried whatever it says, and a failed unmount stops
        // before any Mount.
        QTest::newRow("service cannot unmount the busy volume")
            << false << "up"
            << "org.freedesktop.UDisks2.Error.DeviceBusy" << QStringList() << true << 0
            << QStringList{"ResolveDevice", "Unmount"} << false
            << QStringList{afresh + "UDisks2 cannot unmount %1/sdc1: Error unmounting: target is busy"} << 0;
        QTest::newRow("unmount refused: the pen stays mounted")
            << false << "up" << kNotAuthorized << QStringList() << true << 0
            << QStringList{"ResolveDevice", "Unmount"} << false
            << QStringList{afresh + "UDisks2 cannot unmount %1/sdc1: " + refused} << 0;
        QTest::newRow("service does not know the volume")
            << false << "up"
            << "" << QStringList() << false << 0 << QStringList{"ResolveDevice"} << false
            << QStringList{afresh + "UDisks2 does not know %1/sdc1"} << 0;
        // One failed Mount costs one pause before the second attempt; three failures give two
        // pauses, so pauses fall only between attempts.
        QTest::newRow("mount fails once, the next one mounts")
            << false << "up"
            << "" << QStringList{failed} << true << 0
            << QStringList{"ResolveDevice", "Unmount", "Mount", "Mount"} << false << QStringList() << 1;
        QTest::newRow("mount keeps failing: the owner is told how to get the pen back")
            << false << "up"
            << "" << QStringList{failed, failed, failed} << true << 0
            << QStringList{"ResolveDevice", "Unmount", "Mount", "Mount", "Mount"} << false
            << QStringList{unmounted + "Error mounting: device not ready"} + howBack << 2;
        // A refusal is not retried: one Mount and no pause.
        QTest::newRow("mount refused: not asked again, the owner is told")
            << false << "up"
            << "" << QStringList{kNotAuthorized} << true << 0
            << QStringList{"ResolveDevice", "Unmount", "Mount"} << false
            << QStringList{unmounted + refused} + howBack << 0;
    }

    void fallbacksAndErrors()
    {
        QFETCH(bool, asRoot);
        QFETCH(QString, service);
        QFETCH(QString, unmountError);
        QFETCH(QStringList, mountErrors);
        QFETCH(bool, knowsDevices);
        QFETCH(int, flushError);
        QFETCH(QStringList, calls);
        QFETCH(bool, flushed);
        QFETCH(QStringList, error);
        QFETCH(int, pauses);
        // "absent" starts no service, so the bus is reachable but nothing answers for UDisks2.
        if (service == "up")
            startService(unmountError, knowsDevices, mountErrors);
        if (service == "no bus") {
            // A new pen starts without the scripted ready answer, so it is carried over before the
            // old pen is dropped.
            const FakeLinuxPen::Answer changed = mPen->answers.value(0xC300);
            mPen = std::make_unique<FakeLinuxPen>(mSystem->paths()); // its bus address leads nowhere
            mPen->answers[0xC300] = changed;
            penStorageSetPlatform(mPen.get());
        }
        mPen->asRoot = asRoot;
        mPen->flushError = flushError;

        QCOMPARE(FS_WriteCDFSImage(mSource.constData(), 0), error.isEmpty());
        QStringList members;
        // mService is null when this test started no service, because stopService released it in
        // the previous cleanup. The first word of each recorded call is its member name.
        for (const QString &call : mService ? mService->calls() : QStringList())
            members << call.section(' ', 0, 0);
        QCOMPARE(members, calls);
        QCOMPARE(mPen->sleeps, pauses);
        QCOMPARE(mPen->flushed, flushed ? QStringList{mSystem->dev() + "/sdc1"} : QStringList());
        for (const QString &part : std::as_const(error))
            QVERIFY2(QString::fromStdString(mPen->lastError())
                         .contains(QString(part).replace("%1", mSystem->dev())),
                     mPen->lastError().c_str());
        // The image was handed over whatever became of the remount.
        QVERIFY(QFile::exists(mSystem->folder("media/MIVO/3.DAT")));
    }

private:
    bool writeSource()
    {
        mSource = QFile::encodeName(mSourceDir.filePath("cdfs.iso"));
        QFile file(mSourceDir.filePath("cdfs.iso"));
        // True only when the file opened and all five bytes were written.
        return file.open(QIODevice::WriteOnly) && file.write("CD001") == 5;
    }

    void startService(const QString &unmountError = QString(), bool knowsDevices = true,
                      const QStringList &mountErrors = QStringList())
    {
        mService = std::make_unique<FakeUDisks2>();
        mService->unmountError = unmountError;
        mService->mountErrors = mountErrors;
        mService->knowsDevices = knowsDevices;
        // Moved before it is served, so the fake answers from the bus's service thread rather than
        // the test thread.
        mBus.moveToServiceThread(mService.get());
        QVERIFY(mBus.serve("org.freedesktop.UDisks2", "/org/freedesktop/UDisks2", mService.get()));
    }

    void stopService()
    {
        if (!mService)
            return;
        // The name is withdrawn before the object goes. release hands the object to the service
        // thread for deletion there and leaves mService null for the next test.
        mBus.stopServing("org.freedesktop.UDisks2", "/org/freedesktop/UDisks2");
        mBus.deleteOnServiceThread(mService.release());
    }

    TestSupport::PrivateBus mBus;
    QString mBusAddress;
    std::unique_ptr<FakeUDisks2> mService;
    std::unique_ptr<FakeLinuxSystem> mSystem;
    std::unique_ptr<FakeLinuxPen> mPen;
    QTemporaryDir mSourceDir;
    QByteArray mSource;
};

MIVO_TEST_MAIN_WITH_VOLUMES(TestPenDiskService, QCoreApplication)
#include "tst_pendiskservice.moc"
