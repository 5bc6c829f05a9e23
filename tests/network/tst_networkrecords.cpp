// The request record's URL and file-name table, the type names, and the version-file reader.
#include "testground.h"
#include "isolatedprocess.h"
#include "ground/tnetworkrequest.h"
#include "ground/tversioninfo.h"

#include <QProcess>
#include <QtTest>

using TestSupport::LogView;
using TestSupport::processLog;

// Checks, without a network, the request record that TNetworkRequest builds, requestTypeName, and
// readVersionFile. initTestCase isolates the process in mDir and stores a serial number; mSn holds
// the decimal form the URLs must carry, and urlTable puts it in place of SN in each expected URL.
// nonHexSerialGivesZero starts this same program again with MIVO_TEST_SERIAL set and runs only
// urlTable there, so that initTestCase picks a serial with a non-hex digit and expects 0. The
// version-file tests write files into mDir and compare the parsed fields.
class TestNetworkRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void urlTable_data();
    void urlTable();
    void nonHexSerialGivesZero();
    void explicitSerialNumber();
    void typeNames();
    void versionFile_data();
    void versionFile();
    void versionFileMissing();
    void versionFileUnreadable();

private:
    // The isolated process folder, which also holds the version files written by the tests.
    QTemporaryDir mDir;
    // Decimal serial number expected after /sn/ in every URL that carries one.
    QString mSn;
};

void TestNetworkRecords::initTestCase()
{
    QVERIFY(mDir.isValid());
    QVERIFY(TestSupport::isolateProcess(mDir.path()));
    // A second run of this program checks a serial number that is not hexadecimal.
    const QByteArray serial = qgetenv("MIVO_TEST_SERIAL");
    TestSupport::ground().settings().setValue(TSettingKey::Serial, serial.isEmpty() ? QStringLiteral("00:00:00:00:01:0A")
                                                                        : QString::fromUtf8(serial));
    // The default serial is expected to give 266; the child's serial, which contains a G, gives 0.
    mSn = serial.isEmpty() ? QStringLiteral("266") : QStringLiteral("0");
    QCOMPARE(QString::number(TestSupport::ground().hardware().serialNumberValue()), mSn);
}

void TestNetworkRecords::urlTable_data()
{
    // An int, so each row gives the request type by number, 0 to 10 in the order typeNames checks.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantHash>("parameters");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("fileName");

    // Keys "1" to "4" stand for bookId, area, fileName and url, as urlTable reads them.
    const QVariantHash book{{"1", 12345}, {"2", "en"}};
    QTest::newRow("BookVersion") << 0 << book << "/book-files/get-description/id/12345/area/en/sn/SN/"
                                 << "12345_en.txt";
    QTest::newRow("BookContainer") << 1 << book << "/book-files/get/id/12345/area/en/type/archive/sn/SN/"
                                   << "12345_en.ouf";
    QTest::newRow("BookDescription") << 2 << book << "/book-files/get-description/id/12345/area/en/sn/SN/"
                                     << "12345_en.txt";
    QTest::newRow("BookThumbnail") << 3 << book << "/book-files/get/id/12345/type/thumb/area/en/sn/SN/"
                                   << "12345_en.png";
    // The confirm URL has no trailing slash, and this type has no file name.
    QTest::newRow("BookConfirm without closing slash")
        << 4 << book << "/book-files/downloaded/id/12345/area/en/sn/SN"
        << "";
    // The script URL leaves out the area, but its file name still carries it.
    QTest::newRow("BookScript without area") << 5 << book << "/book-files/get/id/12345/type/script/sn/SN/"
                                             << "12345_en.script";
    // Id 7 is padded to five digits, 00007, in the file name but left as 7 in the URL.
    QTest::newRow("short id padded only in the file name")
        << 3 << QVariantHash{{"1", 7}, {"2", "de"}} << "/book-files/get/id/7/type/thumb/area/de/sn/SN/"
        << "00007_de.png";
    // No parameters give id 0 and an empty area, hence "area//" and "00000_".
    QTest::newRow("book without parameters")
        << 2 << QVariantHash() << "/book-files/get-description/id/0/area//sn/SN/"
        << "00000_.txt";
    // The area "%3" stays literal, so an inserted value is not expanded again.
    QTest::newRow("area holding a placeholder is not substituted into")
        << 1 << QVariantHash{{"1", 1}, {"2", "%3"}} << "/book-files/get/id/1/area/%3/type/archive/sn/SN/"
        << "00001_%3.ouf";
    // System files take both their URL name and their file name from the fileName parameter.
    QTest::newRow("SystemFile") << 6 << QVariantHash{{"3", "ding.wav"}}
                                << "/system-files/get-by-name/name/ding.wav/sn/SN/"
                                << "ding.wav";
    // The update types use the given URL as it is, with no serial, and the fileName parameter as
    // the file name.
    QTest::newRow("AppUpdate") << 7
                               << QVariantHash{{"4", "https://dl.example/a/setup.exe"}, {"3", "setup.exe"}}
                               << "https://dl.example/a/setup.exe"
                               << "setup.exe";
    // The version-info types ignore the parameters and use fixed names.
    QTest::newRow("AppVersionInfo") << 8 << QVariantHash()
                                    << "/system-files/get-by-name/name/mivo_version_win.txt/sn/SN/"
                                    << "mivo_version_win.txt";
    QTest::newRow("CDFSUpdate") << 9 << QVariantHash{{"4", "http://dl.example/pen01.iso"}, {"3", "pen01.iso"}}
                                << "http://dl.example/pen01.iso"
                                << "pen01.iso";
    QTest::newRow("CDFSVersionInfo") << 10 << QVariantHash()
                                     << "/system-files/get-by-name/name/cdfs_version.txt/sn/SN/"
                                     << "cdfs_version.txt";
}

void TestNetworkRecords::urlTable()
{
    QFETCH(int, type);
    QFETCH(QVariantHash, parameters);
    QFETCH(QString, url);
    QFETCH(QString, fileName);

    // The table names the parameters by the record's keys.
    TRequestParameters params;
    params.bookId = parameters.value("1").toInt();
    params.area = parameters.value("2").toString();
    params.fileName = parameters.value("3").toString();
    params.url = parameters.value("4").toString();
    const TNetworkRequest request(static_cast<TRequestType>(type), params, 1, TestSupport::ground().hardware().serialNumberValue());
    // The SN placeholder in the expected URL is replaced with this process's serial number.
    QCOMPARE(request.url, QString(url).replace("/sn/SN", "/sn/" + mSn));
    QCOMPARE(request.fileName, fileName);
    QCOMPARE(request.parameters, params);
    QCOMPARE(request.priority, 1);
    QCOMPARE(request.status, TRequestStatus::Pending);
    QVERIFY(!request.file);
    // Types 0 to 5 are the book requests.
    QCOMPARE(request.isBookRequest(), type <= 5);
}

void TestNetworkRecords::nonHexSerialGivesZero()
{
    // Skipping in the child keeps the child from starting yet another child.
    if (!qEnvironmentVariableIsEmpty("MIVO_TEST_SERIAL"))
        QSKIP("already the second run");
    // The serial number is read once per process, so the second case runs in a child.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MIVO_TEST_SERIAL", "00:00:00:00:0G:0A");
    child.setProcessEnvironment(env);
    // The child runs only urlTable, with the non-hex serial set by initTestCase.
    child.start(QCoreApplication::applicationFilePath(), {"urlTable"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAllStandardOutput();
    QVERIFY2(child.exitCode() == 0, output.constData());
    // The child must report a specific row as passed and zero failures, not just exit with 0.
    QVERIFY2(output.contains("PASS   : TestNetworkRecords::urlTable(BookThumbnail)"), output.constData());
    QVERIFY2(output.contains(" 0 failed"), output.constData());
}

void TestNetworkRecords::explicitSerialNumber()
{
    const TRequestParameters book = TRequestParameters::book(12345, "en");
    // A serial number given explicitly is used as it is, including a negative one, written in
    // decimal.
    QCOMPARE(TNetworkRequest(TRequestType::BookThumbnail, book, 2, 266).url,
             QStringLiteral("/book-files/get/id/12345/type/thumb/area/en/sn/266/"));
    QCOMPARE(TNetworkRequest(TRequestType::BookScript, book, 2, -5).url,
             QStringLiteral("/book-files/get/id/12345/type/script/sn/-5/"));
}

void TestNetworkRecords::typeNames()
{
    const QStringList names{"BookVersion",    "BookContainer", "BookDescription", "BookThumbnail",
                            "BookConfirm",    "BookScript",    "SystemFile",      "AppUpdate",
                            "AppVersionInfo", "CDFSUpdate",    "CDFSVersionInfo"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(requestTypeName(static_cast<TRequestType>(i)), names.at(i));
    // Values outside 0 to 10 give an empty name.
    QCOMPARE(requestTypeName(static_cast<TRequestType>(11)), QString());
    QCOMPARE(requestTypeName(static_cast<TRequestType>(-1)), QString());
}

void TestNetworkRecords::versionFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields"); // version, releaseDate, features, size, downloadLink, md5

    // Lines ending in CR LF are read without the CR.
    QTest::newRow("all keys, CR LF")
        << QByteArray(
               "Version 3.1.0\r\nReleaseDate 2024-05-01\r\nFeatures Faster downloads\r\nSize 12 MB\r\n"
               "DownloadLink http://dl.example/mivo.exe\r\nMD5Checksum d41d8cd98f00b204e9800998ecf8427e\r\n")
        << QStringList{"3.1.0",
                       "2024-05-01",
                       "Faster downloads",
                       "12 MB",
                       "http://dl.example/mivo.exe",
                       "d41d8cd98f00b204e9800998ecf8427e"};
    // The key must be followed by white space; a colon, with or without a blank after it, makes
    // the key unknown.
    QTest::newRow("no white space after the key")
        << QByteArray("Version:3.1.0\n") << QStringList{"", "", "", "", "", ""};
    QTest::newRow("key with a colon")
        << QByteArray("Version: 3.1.0\n") << QStringList{"", "", "", "", "", ""};
    QTest::newRow("keys are case-sensitive")
        << QByteArray("version 3.1.0\nVERSION 3.2\n") << QStringList{"", "", "", "", "", ""};
    // A tab counts as the separator, and blanks inside the value are kept.
    QTest::newRow("value with blanks, tab after the key")
        << QByteArray("ReleaseDate\t1 May  2024\n") << QStringList{"", "1 May  2024", "", "", "", ""};
    // A literal backslash-n in Features becomes a line break, and two in a row give an empty line.
    QTest::newRow("backslash n in Features") << QByteArray("Features New look\\nFaster\\n\\nFixes\n")
                                             << QStringList{"", "", "New look\nFaster\n\nFixes", "", "", ""};
    QTest::newRow("repeated key keeps the last")
        << QByteArray("Version 1.0\nVersion 2.0\n") << QStringList{"2.0", "", "", "", "", ""};
    // Blank lines are skipped, and blanks around a key and its value are trimmed.
    QTest::newRow("leading blanks, blank lines, trailing blanks")
        << QByteArray("\n   Version 2.5   \n\n\t Size 3\n") << QStringList{"2.5", "", "", "3", "", ""};
    // Unknown keys are ignored, and a key with no value leaves its field empty.
    QTest::newRow("unknown keys and a bare key")
        << QByteArray("Colour blue\nVersion\nSize 4\n") << QStringList{"", "", "", "4", "", ""};
    // The file is read as UTF-8, and a last line with no line end is still parsed.
    QTest::newRow("UTF-8 text, no final line end")
        << QByteArray("Features Schneller \xe2\x80\x93 gr\xc3\xbc\xc3\x9f")
        << QStringList{"", "", "Schneller – grüß", "", "", ""};
}

void TestNetworkRecords::versionFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    const QString path = mDir.filePath("version.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    const TVersionInfo info = readVersionFile(path);
    // The reader never sets the kind; it stays None whatever the content.
    QCOMPARE(info.kind, TVersionKind::None);
    QCOMPARE(QStringList({info.version, info.releaseDate, info.features, info.size, info.downloadLink,
                          info.md5Checksum}),
             fields);
}

void TestNetworkRecords::versionFileMissing()
{
    LogView log = processLog();
    const TVersionInfo info = readVersionFile(mDir.filePath("no-such-file.txt"));
    // A missing file gives a default TVersionInfo and writes nothing to the log.
    QCOMPARE(info, TVersionInfo());
    QCOMPARE(log.text(), QString());
}

void TestNetworkRecords::versionFileUnreadable()
{
    // A folder of that name exists but cannot be read as a file.
    const QString path = mDir.filePath("cdfs_version.txt");
    // A folder at the file's path makes opening it as a file fail.
    QVERIFY(QDir().mkpath(path));
    LogView log = processLog();
    QCOMPARE(readVersionFile(path), TVersionInfo());
    // The failure log line carries the absolute path.
    QVERIFY2(log.hasLine("Network: Failed to open version file " + QFileInfo(path).absoluteFilePath()),
             qPrintable(log.dump()));
}

QTEST_GUILESS_MAIN(TestNetworkRecords)
#include "tst_networkrecords.moc"
