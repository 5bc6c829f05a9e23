// The device access layer against the simulated pen: discovery, the request buffer, what
// reaches the caller's buffer, the retry convention and the ready wait.
#include "pendevice.h"
#include "simulatedpen.h"

#include <QTest>

using Layout = void (*)(SimulatedPen &);
// Registered so that captureless lambdas, converted to this function pointer, can be rows of test
// data that lay out the simulated system.
Q_DECLARE_METATYPE(Layout)

using PenAnswer::data;
using PenAnswer::status;
using PenAnswer::undelivered;

namespace
{

// Two distinct volume names, so a test can tell which drive a device's disk is on.
const std::wstring kVolumeA = L"\\\\?\\Volume{aaaaaaaa-0000-0000-0000-000000000001}\\";
const std::wstring kVolumeB = L"\\\\?\\Volume{bbbbbbbb-0000-0000-0000-000000000002}\\";
// The same hardware id that plugIn uses.
const std::wstring kPenHardwareId = L"USB\\VID_1B3F&PID_1FFF&REV_0100";

// The parameters take the volume first, though the fields take the child id before the volume
// name. Both readable flags stay true.
SimulatedPen::UsbDevice penDevice(const std::wstring &volume, const std::wstring &childId)
{
    return {kPenHardwareId, childId, volume};
}

// Two child ids that both contain MSDC. They must differ because diskVolumeName uses the first
// device whose child id matches.
const std::wstring kStorageChild = L"USB\\VID_1B3F&PID_1FFF&MI_00&MSDC\\1";
const std::wstring kOtherStorageChild = L"USB\\VID_1B3F&PID_1FFF&MI_00&MSDC\\2";

} // namespace

class TestPenDevice : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh simulated pen for every test, so counters, scripts and handles start from zero.
        mPen = new SimulatedPen;
        setPenPlatform(mPen);
    }

    void cleanup()
    {
        // The layer is detached before the pen it points to is freed.
        setPenPlatform(nullptr);
        delete mPen;
        mPen = nullptr;
    }

    void locatePen_data()
    {
        QTest::addColumn<Layout>("layout");
        // An empty letter means no pen should be found.
        QTest::addColumn<QString>("letter");

        QTest::newRow("one pen") << Layout([](SimulatedPen &pen) { pen.plugIn(L'E'); }) << "E";
        QTest::newRow("no devices") << Layout([](SimulatedPen &) {}) << "";
        QTest::newRow("same volume on two drives: the later letter wins") << Layout([](SimulatedPen &pen) {
            // Drives D and G both show volume A, and F shows another volume.
            pen.devices = {penDevice(kVolumeA, kStorageChild)};
            pen.drives = {{L'D', kVolumeA}, {L'F', kVolumeB}, {L'G', kVolumeA}};
        }) << "G";
        QTest::newRow("a fixed drive with the volume is not the pen") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, kStorageChild)};
            pen.drives = {{L'D', kVolumeA}, {L'H', kVolumeA, false}};
        }) << "D";
        QTest::newRow("child without MSDC is skipped") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, L"USB\\VID_1B3F&PID_1FFF&MI_01\\HID"),
                           penDevice(kVolumeB, kStorageChild)};
            pen.drives = {{L'E', kVolumeA}, {L'F', kVolumeB}};
        }) << "F";
        QTest::newRow("device without a child is skipped") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, L""), penDevice(kVolumeB, kStorageChild)};
            pen.drives = {{L'E', kVolumeA}, {L'F', kVolumeB}};
        }) << "F";
        QTest::newRow("pen without a drive is passed over") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, kStorageChild), penDevice(kVolumeB, kOtherStorageChild)};
            pen.drives = {{L'F', kVolumeB}};
        }) << "F";
        QTest::newRow("another product") << Layout([](SimulatedPen &pen) {
            pen.devices = {{L"USB\\VID_1B3F&PID_1FFE&REV_0100", kStorageChild, kVolumeA}};
            pen.drives = {{L'E', kVolumeA}};
        }) << "";
        QTest::newRow("hardware id matched case-sensitively") << Layout([](SimulatedPen &pen) {
            pen.devices = {{L"USB\\vid_1b3f&pid_1fff&rev_0100", kStorageChild, kVolumeA}};
            pen.drives = {{L'E', kVolumeA}};
        }) << "";
        QTest::newRow("unreadable device ends the search") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, kOtherStorageChild), penDevice(kVolumeB, kStorageChild)};
            // The first device cannot be read, so the search stops at Unreadable and never reaches
            // the second device, which F would match.
            pen.devices[0].readable = false;
            pen.drives = {{L'F', kVolumeB}};
        }) << "";
        QTest::newRow("failed volume lookup ends the search") << Layout([](SimulatedPen &pen) {
            pen.devices = {penDevice(kVolumeA, kOtherStorageChild), penDevice(kVolumeB, kStorageChild)};
            // Here the first device's volume lookup fails, which also ends the search before the
            // second device.
            pen.devices[0].volumeReadable = false;
            pen.drives = {{L'E', kVolumeA}, {L'F', kVolumeB}};
        }) << "";
    }

    void locatePen()
    {
        QFETCH(Layout, layout);
        QFETCH(QString, letter);
        layout(*mPen);

        PenDevice pen;
        QCOMPARE(::locatePen(pen), !letter.isEmpty());
        // The device list is released whether or not a pen was found.
        QCOMPARE(mPen->usbListsOpen, 0);
        if (letter.isEmpty()) {
            QVERIFY(!pen.handle);
            // No drive is opened when no pen is found.
            QVERIFY(mPen->openedPaths.isEmpty());
            return;
        }
        QCOMPARE(QString::fromStdWString(pen.driveLetter), letter);
        QVERIFY(pen.handle);
        // The drive is opened by its letter in the \\.\E: form.
        QCOMPARE(mPen->openedPaths, QStringList{"\\\\.\\" + letter + ":"});
        // locatePen leaves the handle open, so it is closed here.
        mPen->closeDrive(pen.handle);
    }

    void locatePenOpensTheDriveAfresh()
    {
        mPen->plugIn(L'E');
        PenDevice pen;
        QVERIFY(::locatePen(pen));
        const PenHandle first = pen.handle;
        // A second call closes the first handle before opening anew. One handle stays open, and
        // because simulated handles only grow, it differs from the first.
        QVERIFY(::locatePen(pen));
        QVERIFY(pen.handle != first);
        QCOMPARE(mPen->openHandles(), 1);

        // A drive that will not open leaves no handle behind, old or new.
        mPen->openFails = true;
        QVERIFY(!::locatePen(pen));
        QVERIFY(!pen.handle);
        QCOMPARE(mPen->openHandles(), 0);
    }

    void findPenFollowsThePen()
    {
        mPen->plugIn(L'E');
        PenDevice *pen = findPen();
        QVERIFY(pen);
        // findPen keeps the pen it found in currentPen.
        QCOMPARE(pen, currentPen);
        QCOMPARE(pen->driveLetter, std::wstring(L"E"));

        mPen->unplug();
        // After unplugging, findPen finds nothing, clears currentPen and closes the old handle.
        QVERIFY(!findPen());
        QVERIFY(!currentPen);
        QCOMPARE(mPen->openHandles(), 0);

        // Plugged in again under another letter.
        mPen->plugIn(L'K');
        pen = findPen();
        QVERIFY(pen);
        QCOMPARE(pen->driveLetter, std::wstring(L"K"));
        // A second call while the pen is present returns the same object without opening another
        // handle.
        QCOMPARE(findPen(), pen);
        QCOMPARE(mPen->openHandles(), 1);

        // releasePen closes the handle and forgets the pen.
        releasePen();
        QVERIFY(!currentPen);
        QCOMPARE(mPen->openHandles(), 0);
    }

    void findPenRetriesForAboutTwoSeconds()
    {
        // With nothing plugged in, each attempt takes one device list. The layer sleeps between
        // attempts but not after the last.
        QVERIFY(!findPenWithRetries());
        QCOMPARE(mPen->usbLookups, int(kRetryAttempts));
        QCOMPARE(mPen->sleeps, int(kRetryAttempts) - 1);
        QCOMPARE(mPen->sleptMs, quint64(kRetryAttempts - 1) * kRetryIntervalMs);
    }

    void requestBuffer_data()
    {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<int>("subCode");
        // -1 passes a null length pointer, which the layer sends as data length 0.
        QTest::addColumn<int>("length"); // -1: no length given

        QTest::newRow("read serial number, 8 bytes") << 0xC1 << 0x01 << 8;
        QTest::newRow("whole data area") << 0xD1 << 0x01 << 64;
        QTest::newRow("no length") << 0xC2 << 0x00 << -1;
    }

    void requestBuffer()
    {
        QFETCH(int, opcode);
        QFETCH(int, subCode);
        QFETCH(int, length);
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);

        unsigned char answer[64] = {};
        unsigned size = length < 0 ? 0 : unsigned(length);
        QVERIFY(sendPenCommand(*pen, penCommand(opcode, subCode), answer, length < 0 ? nullptr : &size));
        QCOMPARE(mPen->requests.size(), 1);
        const SimulatedPen::Request &request = mPen->requests.first();

        const unsigned dataLength = length < 0 ? 0 : unsigned(length);
        // The buffer the layer must build, byte for byte, with the header fields named. The
        // command goes at bytes 28 and 29, and the data area starts at 112.
        QByteArray expected(176, '\0');
        expected[0] = 44; // Length
        expected[4] = 1;  // TargetId
        expected[6] = 16; // CdbLength
        expected[7] = 18; // SenseInfoLength
        expected[8] = 1;  // DataIn
        // Only the low byte is set, because every length here fits in one byte.
        expected[12] = char(dataLength);
        expected[16] = 2;   // TimeOutValue
        expected[20] = 112; // DataBufferOffset
        expected[24] = 48;  // SenseInfoOffset
        expected[28] = char(opcode);
        expected[29] = char(subCode);
        expected[42] = 0x47;
        expected[43] = 0x50;
        QCOMPARE(request.buffer.toHex(' '), expected.toHex(' '));
        // The input size covers only the 44-byte header. The output size adds the data area,
        // giving 120 for an 8-byte read.
        QCOMPARE(request.inputSize, 44u);
        QCOMPARE(request.outputSize, 112u + dataLength);
        // The request goes to the handle that findPen opened.
        QCOMPARE(request.handle, pen->handle);
    }

    void answerReachesTheCaller_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("transferred");
        QTest::addColumn<QByteArray>("received");

        // A transferred of -1 makes the simulator report the 8 bytes asked for.
        QTest::newRow("whole answer") << 8 << QByteArray("ABCDEFGH") << -1 << QByteArray("ABCDEFGH");
        QTest::newRow("shorter answer") << 8 << QByteArray("ABC") << 3 << QByteArray("ABC");
        // The driver reports 100 for a 4-byte read, yet the caller still gets 4 as the length and
        // only 4 bytes.
        QTest::newRow("driver claims more than asked")
            << 4 << QByteArray("WXYZ") << 100 << QByteArray("WXYZ");
    }

    void answerReachesTheCaller()
    {
        QFETCH(int, asked);
        QFETCH(QByteArray, answer);
        QFETCH(int, transferred);
        QFETCH(QByteArray, received);
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        mPen->script(0xC101, {data(answer, transferred)});

        // Filled with 0xAA so that bytes the layer must not touch stay visible.
        QByteArray buffer(64, char(0xAA));
        unsigned length = unsigned(asked);
        QVERIFY(sendPenCommand(*pen, penCommand(0xC1, 0x01), buffer.data(), &length));
        QCOMPARE(length, unsigned(received.size()));
        QCOMPARE(buffer, received + QByteArray(64 - received.size(), char(0xAA)));
    }

    void failedCommandLeavesTheBuffer_data()
    {
        QTest::addColumn<SimulatedPen::Answer>("answer");
        QTest::newRow("check condition") << status(0x02);
        QTest::newRow("busy") << status(0x08);
        QTest::newRow("pass-through call fails") << undelivered();
    }

    void failedCommandLeavesTheBuffer()
    {
        QFETCH(SimulatedPen::Answer, answer);
        // Data is attached to each failing answer so that any copy into the caller's buffer would
        // show.
        answer.data = QByteArray(16, 'x');
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        mPen->script(0xC103, {answer});

        QByteArray buffer(16, char(0xAA));
        unsigned length = 16;
        // On a failed command, the length and the buffer stay as they were.
        QVERIFY(!sendPenCommand(*pen, penCommand(0xC1, 0x03), buffer.data(), &length));
        QCOMPARE(length, 16u);
        QCOMPARE(buffer, QByteArray(16, char(0xAA)));
    }

    void lengthBound_data()
    {
        QTest::addColumn<unsigned>("length");
        QTest::addColumn<bool>("sent");
        // 64 is the largest accepted length; above it, up to the largest unsigned, nothing is
        // sent.
        QTest::newRow("64") << 64u << true;
        QTest::newRow("65") << 65u << false;
        QTest::newRow("largest unsigned") << 0xFFFFFFFFu << false;
    }

    void lengthBound()
    {
        QFETCH(unsigned, length);
        QFETCH(bool, sent);
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);

        // The buffer is larger than any accepted length, so a write past 64 bytes would show.
        QByteArray buffer(128, char(0xAA));
        const unsigned asked = length;
        QCOMPARE(sendPenCommand(*pen, penCommand(0xC1, 0x01), buffer.data(), &length), sent);
        QCOMPARE(mPen->requests.size(), sent ? 1 : 0);
        if (!sent) {
            QCOMPARE(length, asked);
            QCOMPARE(buffer, QByteArray(128, char(0xAA)));
        }
    }

    void retriedCommand()
    {
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        // Two failures, then the simulator's default success: three requests, with a sleep before
        // each retry.
        mPen->script(0xD301, {status(2), undelivered()});
        unsigned char answer[4];
        unsigned length = 4;
        QVERIFY(sendPenCommandWithRetries(*pen, penCommand(0xD3, 0x01), answer, &length));
        QCOMPARE(mPen->requests.size(), 3);
        QCOMPARE(mPen->sleeps, 2);

        mPen->requests.clear();
        // Only sleptMs is reset, so the second part checks the sleep total and not the sleep
        // count.
        mPen->sleptMs = 0;
        // A standing failure makes every attempt fail.
        mPen->setStandingAnswer(0xD300, status(2));
        QVERIFY(!sendPenCommandWithRetries(*pen, penCommand(0xD3, 0x00), answer, &length));
        QCOMPARE(mPen->requests.size(), int(kRetryAttempts));
        QCOMPARE(mPen->sleptMs, quint64(kRetryAttempts - 1) * kRetryIntervalMs);
    }

    void waitPenReady_data()
    {
        QTest::addColumn<QList<SimulatedPen::Answer>>("polls");
        QTest::addColumn<bool>("dismountFails");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("dismounts"); // attempted

        // Each answer is one poll, and four zero bytes mean ready.
        QTest::newRow("ready at once")
            << QList<SimulatedPen::Answer>{data(QByteArray(4, '\0'))} << false << true << 0;
        QTest::newRow("ready after two failed polls")
            << QList<SimulatedPen::Answer>{status(2), undelivered(), data(QByteArray(4, '\0'))} << false
            << true << 0;
        // A first byte of 0xff leads to one dismount attempt. The pen counts as ready only if the
        // dismount succeeds.
        QTest::newRow("volume changed")
            << QList<SimulatedPen::Answer>{data(QByteArray::fromHex("ff000000"))} << false << true << 1;
        QTest::newRow("volume changed, dismount fails")
            << QList<SimulatedPen::Answer>{data(QByteArray::fromHex("ff000000"))} << true << false << 1;
    }

    void waitPenReady()
    {
        QFETCH(QList<SimulatedPen::Answer>, polls);
        QFETCH(bool, dismountFails);
        QFETCH(bool, ready);
        QFETCH(int, dismounts);
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        mPen->script(0xC300, polls);
        mPen->dismountFails = dismountFails;

        QCOMPARE(::waitPenReady(*pen), ready);
        // Polling stops at the first ready answer, so the requests match the scripted polls one
        // for one. Each is the C300 command with a 4-byte data length.
        QCOMPARE(mPen->requests.size(), polls.size());
        for (const SimulatedPen::Request &request : std::as_const(mPen->requests)) {
            QCOMPARE(request.command(), QString("C300"));
            QCOMPARE(request.buffer[12], char(4));
        }
        QCOMPARE(mPen->dismounts, dismounts);
    }

    void waitPenReadyGivesUpAfterAboutThirtySeconds()
    {
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        // Every poll fails, so the wait runs through all kReadyPolls, and its sleeps add up to
        // about 30 seconds.
        mPen->setStandingAnswer(0xC300, status(2));

        QVERIFY(!::waitPenReady(*pen));
        QCOMPARE(mPen->requests.size(), int(kReadyPolls));
        QVERIFY2(mPen->sleptMs >= 29000 && mPen->sleptMs <= 31000, QByteArray::number(mPen->sleptMs));
        QCOMPARE(mPen->dismounts, 0);
    }

    void waitPenReadyCountsSlowPolls()
    {
        // A pen that lets every poll run into its 2-second time-out.
        mPen->plugIn();
        PenDevice *pen = findPen();
        QVERIFY(pen);
        // Each request now advances the simulated clock by 2000 ms, so 15 polls alone take 30000
        // ms. The bound shows that the wait counts time spent in commands, not only in sleeps.
        mPen->commandMs = 2000;
        mPen->setStandingAnswer(0xC300, undelivered());

        QVERIFY(!::waitPenReady(*pen));
        QCOMPARE(mPen->requests.size(), 15);
        QVERIFY2(mPen->monotonicMs() <= 32000, QByteArray::number(mPen->monotonicMs()));
    }

    void pathFromNarrow_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("ordinary") << QByteArray("C:\\images\\first.bin") << true;
        // 259 characters is the longest accepted path.
        QTest::newRow("259 characters") << QByteArray(259, 'a') << true;
        QTest::newRow("260 characters") << QByteArray(260, 'a') << false;
    }

    void pathFromNarrow()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, accepted);
        std::wstring wide;
        QCOMPARE(penPathFromNarrow(path.constData(), wide), accepted);
        // A refused path leaves the wide string empty.
        QCOMPARE(QString::fromStdWString(wide), accepted ? QString::fromLatin1(path) : QString());
        // Null text is refused too.
        QVERIFY(!penPathFromNarrow(nullptr, wide));
    }

private:
    // Owned by the test: created in init and deleted in cleanup.
    SimulatedPen *mPen = nullptr;
};

QTEST_GUILESS_MAIN(TestPenDevice)
#include "tst_pendevice.moc"
