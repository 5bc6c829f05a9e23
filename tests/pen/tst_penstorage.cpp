// pen_storage's exports against the simulated pen: CDFS image transfer and activation,
// the active image, the serial number in both directions, the bounds and the pen-less case.
#include "penstorage.h"
#include "penstorageplatform.h"
#include "simulatedpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Call = bool (*)();
// Captureless lambdas convert to this function-pointer type, which the metatype lets QTest keep in
// a data column.
Q_DECLARE_METATYPE(Call)

using PenAnswer::data;
using PenAnswer::status;

namespace
{

// Tries the library makes before giving up: withoutPen expects this many USB lookups, and a
// standing C200 refusal this many C200 requests.
constexpr int kAttempts = 200;

} // namespace

class TestPenStorage : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        mPen = new SimulatedPen;
        // The pen shows as drive F, so targets look like \\?\F:\3.DAT.
        mPen->plugIn(L'F');
        penStorageSetPlatform(mPen);
    }

    void cleanup()
    {
        penStorageSetPlatform(nullptr);
        // Detached first, so the library never points at the deleted pen.
        delete mPen;
        mPen = nullptr;
    }

    void presence()
    {
        QCOMPARE(FS_IsReady(), 1);
        mPen->unplug();
        QCOMPARE(FS_IsReady(), 0);
        // One lookup per FS_IsReady call, even with the pen gone, so unlike the other calls it
        // does not retry; and no handle stays open afterwards.
        QCOMPARE(mPen->usbLookups, 2);
        QCOMPARE(mPen->openHandles(), 0);
    }

    void writeImage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("copyFails");
        QTest::addColumn<QByteArray>("readyAnswer");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("dismounts");

        // Both are C300 answers; changed makes the library dismount the volume, even after a
        // failed copy.
        const QByteArray ready = QByteArray::fromHex("00000000");
        const QByteArray changed = QByteArray::fromHex("ff000000");
        // Index 0 writes 3.DAT behind C203, index 1 writes 4.DAT behind C204; a failed transfer
        // sends that command plus 0x10 instead, C213 or C214.
        QTest::newRow("image 0") << 0 << true << false << ready << "3.DAT"
                                 << QStringList{"C200/4", "C203/4", "C300/4"} << true << 0;
        QTest::newRow("image 1, volume changed") << 1 << true << false << changed << "4.DAT"
                                                 << QStringList{"C200/4", "C204/4", "C300/4"} << true << 1;
        QTest::newRow("image 0, missing source") << 0 << false << false << ready << "3.DAT"
                                                 << QStringList{"C200/4", "C213/4", "C300/4"} << false << 0;
        QTest::newRow("image 1, copy fails") << 1 << true << true << changed << "4.DAT"
                                             << QStringList{"C200/4", "C214/4", "C300/4"} << false << 1;
    }

    void writeImage()
    {
        QFETCH(int, index);
        QFETCH(bool, sourceExists);
        QFETCH(bool, copyFails);
        QFETCH(QByteArray, readyAnswer);
        QFETCH(QString, fileName);
        QFETCH(QStringList, commands);
        QFETCH(bool, written);
        QFETCH(int, dismounts);

        QTemporaryDir sources;
        const QString source = QDir(sources.path()).filePath("cdfs.iso");
        // 7 bytes times 5000 with NUL bytes, so only a byte-exact copy compares equal.
        const QByteArray image = QByteArray("CD001\0\1", 7).repeated(5000);
        if (sourceExists) {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(image);
        }
        mPen->copyFails = copyFails;
        mPen->script(0xC300, {data(readyAnswer)});

        QCOMPARE(FS_WriteCDFSImage(QFile::encodeName(source).constData(), index), written);
        QCOMPARE(mPen->commands(), commands);
        // The copy is attempted even when the source is missing, so the target appears exactly
        // once in every row.
        QCOMPARE(mPen->copiedTargets, QStringList{"\\\\?\\F:\\" + fileName});
        QCOMPARE(mPen->hasFileOnPen(fileName), written);
        if (written)
            QCOMPARE(mPen->fileOnPen(fileName), image);
        QCOMPARE(mPen->dismounts, dismounts);
    }

    void writeImageRefusesOtherIndexes_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("2") << 2;
        QTest::newRow("-1 (would be 2.DAT, the first firmware)") << -1;
        QTest::newRow("41 (would be a backslash)") << 41;
    }

    // The file name is '3' plus the index: 0 gives 3, 1 gives 4, -1 gives '2' and 41 gives
    // character 92, a backslash; only 0 and 1 get through.
    void writeImageRefusesOtherIndexes()
    {
        QFETCH(int, index);
        QTemporaryDir sources;
        const QString source = QDir(sources.path()).filePath("cdfs.iso");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("image");
        file.close();

        // Refused before any request, copy or file.
        QVERIFY(!FS_WriteCDFSImage(QFile::encodeName(source).constData(), index));
        QVERIFY(mPen->requests.isEmpty());
        QVERIFY(mPen->copiedTargets.isEmpty());
        QCOMPARE(QDir(mPen->rootPath()).entryList(QDir::Files), QStringList());
    }

    void activateImage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("command");
        QTest::newRow("0") << 0 << "D200/4";
        QTest::newRow("1") << 1 << "D201/4";
    }

    void activateImage()
    {
        QFETCH(int, index);
        QFETCH(QString, command);
        QVERIFY(FS_ActiveCDFSImage(index));
        // Sent once, even when the pen refuses it.
        mPen->setStandingAnswer(0xD200 | quint16(index), status(2));
        QVERIFY(!FS_ActiveCDFSImage(index));
        // No retry on refusal: two calls, two requests.
        QCOMPARE(mPen->commands(), QStringList(2, command));
    }

    void activeImage()
    {
        int active = -1;
        // The first read fails and the second succeeds; bytes 01 02 00 00 give 0x0201, so the
        // value is read least significant byte first.
        mPen->script(0xD101, {status(2), data(QByteArray::fromHex("01020000"))});
        QVERIFY(FS_GetActiveCDFS(&active));
        QCOMPARE(active, 0x0201);
        QCOMPARE(mPen->commands(), QStringList(2, "D101/4"));

        // Two hundred failed reads leave 0.
        active = -1;
        mPen->setStandingAnswer(0xD101, status(2));
        QVERIFY(!FS_GetActiveCDFS(&active));
        // On failure the output is set to 0, unlike withoutPen where it is left untouched.
        QCOMPARE(active, 0);
    }

    void readSerialNumber()
    {
        const QByteArray serial = QByteArray::fromHex("0a1b2c3d4e5f6071");
        // The failing first read is retried; the requested length travels in the command, 8 here.
        mPen->script(0xC101, {status(2), data(serial)});
        QByteArray buffer(8, '\0');
        QVERIFY(FS_ReadSerialNumber(buffer.data(), 8));
        QCOMPARE(buffer, serial);
        QCOMPARE(mPen->commands(), QStringList(2, "C101/8"));

        QByteArray full(64, '\0');
        // 64 bytes is accepted; bounds shows 65 refused.
        QVERIFY(FS_ReadSerialNumber(full.data(), 64));
        QCOMPARE(mPen->commands().last(), QString("C101/64"));
    }

    void writeSerialNumber_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("01 AB") << QByteArray::fromHex("01ab") << QByteArray("01ab");
        // An empty serial still succeeds and leaves an empty 5.DAT.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // Seven bytes is the longest accepted; bounds refuses eight.
        QTest::newRow("seven bytes") << QByteArray::fromHex("00ff10a09c7e5d") << QByteArray("00ff10a09c7e5d");
    }

    void writeSerialNumber()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QByteArray, text);
        // The stale file is longer, so the new text must replace it entirely rather than overwrite
        // its start.
        QFile stale(QDir(mPen->rootPath()).filePath("5.DAT"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older and longer serial number");
        stale.close();

        QVERIFY(FS_WriteSerialNumber(reinterpret_cast<const unsigned char *>(serial.constData()),
                                     unsigned(serial.size())));
        // Written rather than copied, with only C200 and C205 sent and no C300.
        QCOMPARE(mPen->writtenTargets, QStringList{"\\\\?\\F:\\5.DAT"});
        QVERIFY(mPen->hasFileOnPen("5.DAT"));
        QCOMPARE(mPen->fileOnPen("5.DAT"), text);
        QCOMPARE(mPen->commands(), (QStringList{"C200/4", "C205/4"}));
    }

    void writeSerialNumberFailures()
    {
        const unsigned char serial[] = {0x01, 0xAB};

        // A failed file write closes with C215 instead of C205.
        mPen->writeFails = true;
        QVERIFY(!FS_WriteSerialNumber(serial, 2));
        QCOMPARE(mPen->commands(), (QStringList{"C200/4", "C215/4"}));

        mPen->requests.clear();
        mPen->writeFails = false;
        // A single refusal of C205 fails the call without retrying it.
        mPen->script(0xC205, {status(2)});
        QVERIFY(!FS_WriteSerialNumber(serial, 2));
        QCOMPARE(mPen->commands(), (QStringList{"C200/4", "C205/4"}));

        mPen->requests.clear();
        mPen->writtenTargets.clear();
        // A standing C200 refusal is retried kAttempts times and no file is written.
        mPen->setStandingAnswer(0xC200, status(2));
        QVERIFY(!FS_WriteSerialNumber(serial, 2));
        QCOMPARE(mPen->commands(), QStringList(kAttempts, "C200/4"));
        QVERIFY(mPen->writtenTargets.isEmpty());
    }

    void bounds_data()
    {
        QTest::addColumn<Call>("call");
        // Each row breaks one bound: more than 64 bytes read, more than 7 bytes written, or a null
        // buffer; the 128-byte static buffer keeps the 65-byte read inside its memory.
        QTest::newRow("read 65 bytes") << Call([] {
            static unsigned char buffer[128];
            return FS_ReadSerialNumber(buffer, 65);
        });
        QTest::newRow("read into no buffer") << Call([] { return FS_ReadSerialNumber(nullptr, 4); });
        QTest::newRow("write 8 bytes") << Call([] {
            static const unsigned char serial[8] = {1, 2, 3, 4, 5, 6, 7, 8};
            return FS_WriteSerialNumber(serial, 8);
        });
        QTest::newRow("write from no buffer") << Call([] { return FS_WriteSerialNumber(nullptr, 2); });
    }

    void bounds()
    {
        QFETCH(Call, call);
        QVERIFY(!call());
        // The call is refused before any request or file write.
        QVERIFY(mPen->requests.isEmpty());
        QVERIFY(mPen->writtenTargets.isEmpty());
        QVERIFY(!mPen->hasFileOnPen("5.DAT"));
    }

    void withoutPen_data()
    {
        QTest::addColumn<Call>("call");
        // The source path need not exist, since the pen is looked for first.
        QTest::newRow("FS_WriteCDFSImage") << Call([] { return FS_WriteCDFSImage("/tmp/cdfs.iso", 0); });
        QTest::newRow("FS_ActiveCDFSImage") << Call([] { return FS_ActiveCDFSImage(1); });
        // Each lambda returns true on any wrong effect, such as a changed output, so
        // QVERIFY(!call()) checks both result and output.
        QTest::newRow("FS_GetActiveCDFS leaves the output alone") << Call([] {
            int active = 7;
            return FS_GetActiveCDFS(&active) || active != 7;
        });
        QTest::newRow("FS_ReadSerialNumber") << Call([] {
            unsigned char buffer[4] = {9, 9, 9, 9};
            return FS_ReadSerialNumber(buffer, 4) || buffer[0] != 9;
        });
        QTest::newRow("FS_WriteSerialNumber") << Call([] {
            const unsigned char serial[] = {0x01, 0xAB};
            return FS_WriteSerialNumber(serial, 2);
        });
    }

    void withoutPen()
    {
        QFETCH(Call, call);
        mPen->unplug();
        QVERIFY(!call());
        // Each call looks for the pen kAttempts times before giving up, and sends, copies and
        // writes nothing.
        QCOMPARE(mPen->usbLookups, kAttempts);
        QVERIFY(mPen->requests.isEmpty());
        QVERIFY(mPen->copiedTargets.isEmpty());
        QVERIFY(mPen->writtenTargets.isEmpty());
    }

private:
    // Owned here: created in init, deleted in cleanup.
    SimulatedPen *mPen = nullptr;
};

QTEST_GUILESS_MAIN(TestPenStorage)
#include "tst_penstorage.moc"
