// pen_firmware's exports against the simulated pen: the commands each one sends, the
// firmware handshake with its files on the pen, the version number and the pen-less case.
#include "penfirmware.h"
#include "penfirmwareplatform.h"
#include "simulatedpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using FirmwareWriter = bool (*)(void *, const char *);
using Call = bool (*)();
// Drives each FW_ export through a SimulatedPen installed as the firmware platform, then checks
// what the pen saw: commands as strings like D400/4, USB lookups, sleeps, copied targets, files
// left on the pen and dismounts. The pen is recreated and plugged in as drive E for every test and
// deleted in cleanup, so its counters start at zero. Scripted answers are used in order for their
// opcode, and the pen answers with success once a script runs out; standing answers hold for every
// later request. The two function-pointer metatypes let data rows carry the export under test.
Q_DECLARE_METATYPE(FirmwareWriter)
Q_DECLARE_METATYPE(Call)

using PenAnswer::data;
using PenAnswer::status;

namespace
{

// How often the exports try: a command answered with status 2 is sent this many times, and without
// a pen the USB lookup is repeated this many times.
constexpr int kAttempts = 200;

} // namespace

class TestPenFirmware : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        mPen = new SimulatedPen;
        mPen->plugIn(L'E');
        penFirmwareSetPlatform(mPen);
    }

    void cleanup()
    {
        // Cleared before the delete so the platform never points at a freed pen.
        penFirmwareSetPlatform(nullptr);
        delete mPen;
        mPen = nullptr;
    }

    void presenceLooksOnce()
    {
        // FW_Initialize and FW_IsReady look for the pen once each, with no retry and no command:
        // four calls give four lookups and no sleep.
        QCOMPARE(FW_Initialize(), 1);
        QCOMPARE(FW_IsReady(), 1);
        mPen->unplug();
        QCOMPARE(FW_Initialize(), 0);
        QCOMPARE(FW_IsReady(), 0);
        QCOMPARE(mPen->usbLookups, 4);
        QCOMPARE(mPen->sleeps, 0);
        QVERIFY(mPen->requests.isEmpty());
    }

    void findAndCloseDevice()
    {
        void *device = nullptr;
        QVERIFY(FW_FindDevice(&device));
        QVERIFY(device);
        QCOMPARE(mPen->openHandles(), 1);
        // Every call opens the drive afresh and closes what it held before.
        QVERIFY(FW_ActiveSecondFW(device, 1));
        QCOMPARE(mPen->openHandles(), 1);

        QVERIFY(FW_CloseDevice(&device));
        QVERIFY(!device);
        QCOMPARE(mPen->openHandles(), 0);

        // A null pointer is accepted, and FW_Release then leaves no handle open.
        QVERIFY(FW_FindDevice(nullptr));
        QVERIFY(FW_Release());
        QCOMPARE(mPen->openHandles(), 0);
    }

    void findDeviceWithoutPenLeavesTheVariable()
    {
        mPen->unplug();
        int sentinel = 0;
        void *device = &sentinel;
        // Without a pen this fails after a single lookup and writes nothing back, so the caller's
        // old pointer survives.
        QVERIFY(!FW_FindDevice(&device));
        QCOMPARE(device, static_cast<void *>(&sentinel));
        QCOMPARE(mPen->usbLookups, 1);
    }

    void activeSecondFirmware_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("command");
        QTest::newRow("0") << 0 << "D400/4";
        QTest::newRow("255") << 255 << "D4FF/4";
        // The value is added to the base opcode D400: 0xD400 + 0x1234 = 0xE634, so the upper byte
        // does not stay separate.
        QTest::newRow("second byte carries into the opcode") << 0x1234 << "E634/4";
    }

    void activeSecondFirmware()
    {
        QFETCH(int, value);
        QFETCH(QString, command);
        QVERIFY(FW_ActiveSecondFW(nullptr, value));
        QCOMPARE(mPen->commands(), QStringList{command});
    }

    void retriedCommands()
    {
        // Two scripted status 2 answers and then the default success: the command goes out three
        // times before it counts as done.
        mPen->script(0xD400, {status(2), status(2)});
        QVERIFY(FW_ActiveSecondFW(nullptr, 0));
        QCOMPARE(mPen->commands(), QStringList(3, "D400/4"));

        mPen->requests.clear();
        // A standing failure never ends, so FW_Restart gives up after exactly kAttempts sends.
        mPen->setStandingAnswer(0xE000, status(2));
        QVERIFY(!FW_Restart());
        QCOMPARE(mPen->commands(), QStringList(kAttempts, "E000/4"));
    }

    void secondFirmwareActive()
    {
        int state = -1;
        // After one retried status 2, the four answer bytes fe 00 00 00 give 254; on failure
        // below, the output keeps its old value.
        mPen->script(0xD300, {status(2), data(QByteArray::fromHex("fe000000"))});
        QVERIFY(FW_IsSecondFWActived(nullptr, &state));
        QCOMPARE(state, 254);
        QCOMPARE(mPen->commands(), QStringList(2, "D300/4"));

        state = -1;
        mPen->setStandingAnswer(0xD300, status(2));
        QVERIFY(!FW_IsSecondFWActived(nullptr, &state));
        QCOMPARE(state, -1);
    }

    void writeFirmware_data()
    {
        QTest::addColumn<FirmwareWriter>("writer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("copyFails");
        QTest::addColumn<QByteArray>("readyAnswer");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("dismounts");

        const QByteArray ready = QByteArray::fromHex("00000000");
        const QByteArray changed = QByteArray::fromHex("ff000000");
        // Each write announces with C200 and polls C300 for readiness. In between it confirms with
        // C202 for the first firmware (target 2.DAT) or C201 for the second (1.DAT). A missing
        // source or a failed copy turns the confirmation into C212 or C211.
        QTest::newRow("first firmware") << FirmwareWriter(FW_WriteFirstFW) << "2.DAT" << true << false
                                        << ready << QStringList{"C200/4", "C202/4", "C300/4"} << true << 0;
        QTest::newRow("first firmware, missing source")
            << FirmwareWriter(FW_WriteFirstFW) << "2.DAT" << false << false << ready
            << QStringList{"C200/4", "C212/4", "C300/4"} << false << 0;
        // ff000000 as the ready answer makes the pen record one dismount, even in the row where
        // the copy failed.
        QTest::newRow("first firmware, volume changed")
            << FirmwareWriter(FW_WriteFirstFW) << "2.DAT" << true << false << changed
            << QStringList{"C200/4", "C202/4", "C300/4"} << true << 1;
        QTest::newRow("second firmware") << FirmwareWriter(FW_WriteSecondFW) << "1.DAT" << true << false
                                         << ready << QStringList{"C200/4", "C201/4", "C300/4"} << true << 0;
        QTest::newRow("second firmware, copy fails")
            << FirmwareWriter(FW_WriteSecondFW) << "1.DAT" << true << true << changed
            << QStringList{"C200/4", "C211/4", "C300/4"} << false << 1;
    }

    void writeFirmware()
    {
        QFETCH(FirmwareWriter, writer);
        QFETCH(QString, fileName);
        QFETCH(bool, sourceExists);
        QFETCH(bool, copyFails);
        QFETCH(QByteArray, readyAnswer);
        QFETCH(QStringList, commands);
        QFETCH(bool, written);
        QFETCH(int, dismounts);

        QTemporaryDir sources;
        const QString source = QDir(sources.path()).filePath("firmware image.bin");
        // 14 bytes with an embedded zero, repeated to 14000, so a copy that stops at a zero byte
        // or short of the end would not match.
        const QByteArray image = QByteArray("firmware\0image", 14).repeated(1000);
        if (sourceExists) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(image);
        }
        mPen->copyFails = copyFails;
        mPen->script(0xC300, {data(readyAnswer)});

        QCOMPARE(writer(nullptr, QFile::encodeName(source).constData()), written);
        QCOMPARE(mPen->commands(), commands);
        // The target is recorded even when the source is missing, so every row tries a copy.
        QCOMPARE(mPen->copiedTargets, QStringList{"\\\\?\\E:\\" + fileName});
        QCOMPARE(mPen->hasFileOnPen(fileName), written);
        if (written)
            QCOMPARE(mPen->fileOnPen(fileName), image);
        QCOMPARE(mPen->dismounts, dismounts);
    }

    void writeFirmwareFailures()
    {
        // The pen never takes the announcement: nothing is copied.
        mPen->setStandingAnswer(0xC200, status(2));
        QVERIFY(!FW_WriteFirstFW(nullptr, "/nonexistent/first.bin"));
        QCOMPARE(mPen->commands(), QStringList(kAttempts, "C200/4"));
        QVERIFY(mPen->copiedTargets.isEmpty());

        // The confirmation is refused: no ready wait, and no success.
        mPen->requests.clear();
        // A default Answer replaces the standing failure, so C200 is accepted again.
        mPen->setStandingAnswer(0xC200, SimulatedPen::Answer());
        mPen->script(0xC212, {status(2)});
        QVERIFY(!FW_WriteFirstFW(nullptr, "/nonexistent/first.bin"));
        QCOMPARE(mPen->commands(), (QStringList{"C200/4", "C212/4"}));

        // Copied, but the pen never reports ready: not a success.
        mPen->requests.clear();
        mPen->setStandingAnswer(0xC300, status(2));
        QTemporaryDir sources;
        const QString source = QDir(sources.path()).filePath("second.bin");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("image");
        file.close();
        QVERIFY(!FW_WriteSecondFW(nullptr, QFile::encodeName(source).constData()));
        QVERIFY(mPen->hasFileOnPen("1.DAT"));
        QCOMPARE(mPen->commands().mid(0, 3), (QStringList{"C200/4", "C201/4", "C300/4"}));
        // The ready wait has its own longer limit: C200 and C201, then 3000 C300 polls, against
        // kAttempts for other commands.
        QCOMPARE(mPen->commands().size(), 2 + 3000);
        mPen->setStandingAnswer(0xC300, SimulatedPen::Answer());

        // No path at all counts as a failed copy.
        mPen->requests.clear();
        QVERIFY(!FW_WriteSecondFW(nullptr, nullptr));
        // The ready poll still runs after a failed copy.
        QCOMPARE(mPen->commands(), (QStringList{"C200/4", "C211/4", "C300/4"}));
    }

    void firmwareVersion_data()
    {
        QTest::addColumn<SimulatedPen::Answer>("answer");
        QTest::addColumn<int>("version");
        // The digits of the zero-padded string are joined as decimal digits with the dots skipped:
        // 1.0.6 gives 106, and 2.10.3 gives 2103.
        QTest::newRow("1.0.6") << data(QByteArray("1.0.6").leftJustified(16, '\0')) << 106;
        QTest::newRow("2.10.3") << data(QByteArray("2.10.3").leftJustified(16, '\0')) << 2103;
        QTest::newRow("sixteen characters without a zero") << data("1.2.3.4.5.6.7.8.") << 12345678;
        // 'V' is 0x56, whose low four bits give 6, so V1.2 reads as 6, 1, 2, which is 612.
        QTest::newRow("other characters count by their low four bits") << data("V1.2") << 612;
        // A failed read yields 0 while FW_GetFWVersion still returns true.
        QTest::newRow("command fails") << status(2) << 0;
    }

    void firmwareVersion()
    {
        QFETCH(SimulatedPen::Answer, answer);
        QFETCH(int, version);
        mPen->script(0xC103, {answer});
        int number = -1;
        QVERIFY(FW_GetFWVersion(nullptr, &number));
        QCOMPARE(number, version);
        QCOMPARE(mPen->commands(), QStringList{"C103/16"});
    }

    void firmwareVersionWithoutOutput()
    {
        QVERIFY(FW_GetFWVersion(nullptr, nullptr));
        QCOMPARE(mPen->commands(), QStringList{"C103/16"});
    }

    void oidCode()
    {
        // The first read gets the bytes and the second gets the failure.
        mPen->script(0xD500, {data(QByteArray::fromHex("11223344")), status(2)});
        QByteArray code(4, char(0xAA));
        QVERIFY(FW_GetOIDCode(nullptr, code.data()));
        QCOMPARE(code.toHex(), QByteArray("11223344"));

        // A failed read still answers true and leaves the code alone.
        code.fill(char(0xAA));
        QVERIFY(FW_GetOIDCode(nullptr, code.data()));
        QCOMPARE(code, QByteArray(4, char(0xAA)));
        QCOMPARE(mPen->commands(), QStringList(2, "D500/4"));
    }

    void ispSentOnce()
    {
        QVERIFY(FW_GoIntoISP());
        // D000 is not retried: one status 2 makes the second call fail, with only two commands
        // sent in all.
        mPen->script(0xD000, {status(2)});
        QVERIFY(!FW_GoIntoISP());
        QCOMPARE(mPen->commands(), QStringList(2, "D000/4"));
    }

    void ispDeviceAndOid4()
    {
        void *device = nullptr;
        QVERIFY(FW_FindISPDevice(&device));
        QVERIFY(device);
        QVERIFY(FW_IsOID4Exist());
        QVERIFY(mPen->requests.isEmpty());

        mPen->unplug();
        int sentinel = 0;
        device = &sentinel;
        QVERIFY(!FW_FindISPDevice(&device));
        QCOMPARE(device, static_cast<void *>(&sentinel));
        QVERIFY(!FW_IsOID4Exist());
        // One lookup each while the pen was there, then kAttempts each once it is gone.
        QCOMPARE(mPen->usbLookups, 2 + 2 * kAttempts);
    }

    void withoutPen_data()
    {
        // Call is a plain function pointer, so only lambdas without captures fit. Each returns
        // true if the export succeeded or wrote to its output, so a single false covers both.
        QTest::addColumn<Call>("call");
        QTest::newRow("FW_ActiveSecondFW") << Call([] { return FW_ActiveSecondFW(nullptr, 1); });
        QTest::newRow("FW_IsSecondFWActived") << Call([] {
            int state = 7;
            return FW_IsSecondFWActived(nullptr, &state) || state != 7;
        });
        QTest::newRow("FW_WriteFirstFW") << Call([] { return FW_WriteFirstFW(nullptr, "/tmp/first.bin"); });
        QTest::newRow("FW_WriteSecondFW")
            << Call([] { return FW_WriteSecondFW(nullptr, "/tmp/second.bin"); });
        QTest::newRow("FW_GoIntoISP") << Call([] { return FW_GoIntoISP(); });
        QTest::newRow("FW_Restart") << Call([] { return FW_Restart(); });
        QTest::newRow("FW_GetOIDCode") << Call([] {
            unsigned char code[4] = {1, 2, 3, 4};
            return FW_GetOIDCode(nullptr, code) || code[0] != 1;
        });
        QTest::newRow("FW_GetFWVersion") << Call([] {
            int version = 7;
            return FW_GetFWVersion(nullptr, &version) || version != 7;
        });
    }

    void withoutPen()
    {
        QFETCH(Call, call);
        mPen->unplug();
        QVERIFY(!call());
        // kAttempts lookups with a 10 ms pause between each pair give 199 pauses, or 1990 ms, and
        // nothing is sent or copied.
        QCOMPARE(mPen->usbLookups, kAttempts);
        QCOMPARE(mPen->sleptMs, quint64(kAttempts - 1) * 10);
        QVERIFY(mPen->requests.isEmpty());
        QVERIFY(mPen->copiedTargets.isEmpty());
    }

private:
    SimulatedPen *mPen = nullptr;
};

QTEST_GUILESS_MAIN(TestPenFirmware)
#include "tst_penfirmware.moc"
