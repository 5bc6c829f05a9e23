// The settings file format and the settings operations of TCore.
#include "ground/brenaini.h"
#include "testground.h"

#include <QBuffer>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void writeBytes();
    void writeSections();
    void read_data();
    void read();
    void getSettingStoresDefaultAfterFirstRead();
    void serverKeysResetAtConstruction();
    void lastBookId_data();
    void lastBookId();
    void idleStartWritesNothing();
    void saveReportsFailure();

private:
    // This is both the working folder, where settings.ini is created, and the home of the numbered
    // files.
    QTemporaryDir mDir;
    QString freshSettingsFile();
    // Counts the numbered files: s1.ini, s2.ini and so on.
    int mCounter = 0;
};

// Writes each UTF-16 code unit high byte first, with no byte order mark, so "a" becomes 00 61.
static QByteArray utf16be(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xff));
    }
    return out;
}

void TestSettings::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Without a pen the settings file lands in the working folder.
    QVERIFY(QDir::setCurrent(mDir.path()));
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    // The first ground() call builds the ground here; serverKeysResetAtConstruction relies on that
    // construction having happened.
    TestSupport::ground();
    QCOMPARE(TestSupport::ground().settings().filePath(), QDir(mDir.path()).filePath("settings.ini"));
}

QString TestSettings::freshSettingsFile()
{
    // Opening the new file moves the ground's settings store onto it.
    const QString path = mDir.filePath(QStringLiteral("s%1.ini").arg(++mCounter));
    TestSupport::ground().settings().open(path);
    return path;
}

void TestSettings::writeBytes()
{
    // On write, keys are ordered by byte value, so "Zeta" precedes lowercase keys, and the key
    // with an empty value is left out. Output starts with FE FF, ends lines in CRLF and ends with
    // a blank line.
    QSettings::SettingsMap map;
    map.insert("server", "b.example");
    map.insert("fw", "1.0.0");
    map.insert("Zeta", "upper sorts first");
    map.insert("empty", "");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(BrenaIni::write(buffer, map));
    const QByteArray expected =
        QByteArray("\xFE\xFF", 2) + utf16be("Zeta=upper sorts first\r\nfw=1.0.0\r\nserver=b.example\r\n\r\n");
    QCOMPARE(buffer.data(), expected);
}

// Top-level keys come first, then each section in brackets with its keys sorted. Each group is
// closed by a blank line.
void TestSettings::writeSections()
{
    QSettings::SettingsMap map;
    map.insert("misc/b", "2");
    map.insert("misc/a", "1");
    map.insert("top", "t");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(BrenaIni::write(buffer, map));
    QCOMPARE(buffer.data(), QByteArray("\xFE\xFF", 2) + utf16be("top=t\r\n\r\n[misc]\r\na=1\r\nb=2\r\n\r\n"));
}

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariantMap>("expected");

    // Without a byte order mark, text is read as UTF-16 BE. A UTF-8 or UTF-16 LE mark overrides
    // that.
    QTest::newRow("plain with bom") << QByteArray("\xFE\xFF", 2) + utf16be("a=1\r\nb=2\r\n")
                                    << QVariantMap{{"a", "1"}, {"b", "2"}};
    QTest::newRow("no bom is utf-16 be") << utf16be("a=1\n") << QVariantMap{{"a", "1"}};
    QTest::newRow("utf-8 bom wins") << QByteArray("\xEF\xBB\xBFlocale=de_DE\r\n")
                                    << QVariantMap{{"locale", "de_DE"}};
    // The length is given as 8 because the bytes contain NULs.
    QTest::newRow("utf-16 le bom wins") << QByteArray("\xFF\xFE"
                                                      "a\0=\0x\0",
                                                      8)
                                        << QVariantMap{{"a", "x"}};
    // Text after ';' is dropped and spaces around the key and value are trimmed. A line that is
    // only a comment yields nothing.
    QTest::newRow("comment and trimming") << utf16be("  key  =  some value  ; comment\r\n;only comment\r\n")
                                          << QVariantMap{{"key", "some value"}};
    QTest::newRow("value keeps equals") << utf16be("a=b=c\r\n") << QVariantMap{{"a", "b=c"}};
    // A "general" section in any case maps to top-level keys. A named section has its spaces
    // trimmed and prefixes its keys as "misc\\locale".
    QTest::newRow("general in any case")
        << utf16be("[GeNeRaL]\r\nlocale=x\r\n") << QVariantMap{{"locale", "x"}};
    QTest::newRow("named section") << utf16be("[ misc ]\r\nlocale=x\r\n")
                                   << QVariantMap{{"misc\\locale", "x"}};
    QTest::newRow("later duplicate wins") << utf16be("a=1\r\na=2\r\n") << QVariantMap{{"a", "2"}};
    // A line without '=' and a line with an empty key are both skipped.
    QTest::newRow("junk lines ignored")
        << utf16be("no equals here\r\n=novalue\r\nok=1\r\n") << QVariantMap{{"ok", "1"}};
}

void TestSettings::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariantMap, expected);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    QVERIFY(BrenaIni::read(buffer, map));
    QCOMPARE(map, expected);
}

void TestSettings::getSettingStoresDefaultAfterFirstRead()
{
    const QString path = freshSettingsFile();
    TGround &ground = TestSupport::ground();
    // The first read of an absent key returns empty but stores the default, so the second read
    // gives "1.0.0".
    QCOMPARE(ground.settings().value(TSettingKey::FW), QString());
    QCOMPARE(ground.settings().value(TSettingKey::FW), QStringLiteral("1.0.0"));
    ground.settings().setValue(TSettingKey::Locale, "de_DE");
    ground.settings().open(path); // syncs the old object to disk, then reads the file back
    // A missing file gives empty bytes, so the checks below fail instead of the read.
    const QByteArray bytes = QFile(path).exists() ? [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();
    QVERIFY(bytes.startsWith(QByteArray("\xFE\xFF", 2)));
    QVERIFY(bytes.contains(utf16be("fw=1.0.0\r\n")));
    QVERIFY(bytes.endsWith(utf16be("\r\n\r\n")));
    QCOMPARE(ground.settings().value(TSettingKey::Locale), QStringLiteral("de_DE"));
}

void TestSettings::serverKeysResetAtConstruction()
{
    // Constructed in initTestCase: both server keys hold the built-in host.
    TestSupport::ground().settings().open(QDir(mDir.path()).filePath("settings.ini"));
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Server), TPenSettings::defaultValue(TSettingKey::Server));
    // The alternative server is compared with the default of the main server key, so both keys
    // hold the same host.
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::AlternativeServer),
             TPenSettings::defaultValue(TSettingKey::Server));
    // The defaults must not be empty, or the equality checks above would pass trivially.
    QVERIFY(!TPenSettings::defaultValue(TSettingKey::Server).isEmpty());
}

void TestSettings::lastBookId_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("positive") << "12345" << 12345;
    // Zero, negative, non-numeric and absent ids all give -1, and "null" is then stored in the
    // book key.
    QTest::newRow("zero") << "0" << -1;
    QTest::newRow("negative") << "-3" << -1;
    QTest::newRow("text") << "abc" << -1;
    QTest::newRow("absent") << QString() << -1;
}

void TestSettings::lastBookId()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    freshSettingsFile();
    TGround &ground = TestSupport::ground();
    if (!stored.isNull())
        ground.settings().setValue(TSettingKey::Book, stored);
    QCOMPARE(ground.settings().lastBookId(), expected);
    QCOMPARE(ground.settings().value(TSettingKey::Book), expected == -1 ? QStringLiteral("null") : stored);
}

void TestSettings::idleStartWritesNothing()
{
    // A pen's file that holds every key, with the values a start would give them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.ini");
    QSettings::SettingsMap full;
    // Every key from 0 up to ActiveCDFS is written with its default. Book, locale and language
    // then get values a start would keep.
    for (int k = 0; k <= int(TSettingKey::ActiveCDFS); ++k)
        full.insert(TPenSettings::keyName(TSettingKey(k)), TPenSettings::defaultValue(TSettingKey(k)));
    full.insert("book", "12");
    full.insert("locale", "de_DE");
    full.insert("language", "Deutsch");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && BrenaIni::write(file, full));
    }
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The change time is taken before the store is opened. The wait makes any later rewrite show a
    // different time.
    const QDateTime changed = QFileInfo(path).metadataChangeTime();
    QTest::qWait(20);

    // What a start does with the store, and every key read once.
    TGround &ground = TestSupport::ground();
    ground.settings().open(path);
    // This repeats the server writes a start performs, with unchanged values.
    ground.settings().setValue(TSettingKey::Server, TPenSettings::defaultValue(TSettingKey::Server));
    ground.settings().setValue(TSettingKey::AlternativeServer, TPenSettings::defaultValue(TSettingKey::AlternativeServer));
    QCOMPARE(ground.languages().currentLanguage().locale, QStringLiteral("de_DE"));
    QCOMPARE(ground.settings().lastBookId(), 12);
    for (int k = 0; k <= int(TSettingKey::ActiveCDFS); ++k)
        QVERIFY(!ground.settings().value(TSettingKey(k)).isEmpty());
    // Even after the wait and an explicit save, an unchanged store leaves the bytes, the change
    // time and the folder listing as they were, with no leftover temporary file.
    QTest::qWait(50); // a write would be due now
    QVERIFY(ground.settings().save());

    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QCOMPARE(QFileInfo(path).metadataChangeTime(), changed);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"settings.ini"});

    // A change is written, whole, once control is back in the event loop; nothing else stays.
    ground.settings().setValue(TSettingKey::Locale, "it_IT");
    ground.settings().setValue(TSettingKey::Language, "Italiano");
    // QTRY processes events while it waits, so the delayed write can happen.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).metadataChangeTime() != changed, 2000);
    QSettings::SettingsMap written;
    QFile rewritten(path);
    QVERIFY(rewritten.open(QIODevice::ReadOnly) && BrenaIni::read(rewritten, written));
    full.insert("locale", "it_IT");
    full.insert("language", "Italiano");
    QCOMPARE(written, full);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"settings.ini"});
    // This moves the store off a file whose folder is removed when the test ends.
    ground.settings().open(freshSettingsFile());
}

void TestSettings::saveReportsFailure()
{
    // A folder in the file's place: the write cannot land, and the caller is told.
    QTemporaryDir dir;
    // A folder takes the file's path, so the settings file cannot be written there.
    QVERIFY(QDir(dir.path()).mkdir("settings.ini"));
    TGround &ground = TestSupport::ground();
    ground.settings().open(dir.filePath("settings.ini"));
    // With nothing changed, save has nothing to write and reports success.
    QVERIFY(ground.settings().save()); // nothing changed: nothing to write
    ground.settings().setValue(TSettingKey::CDFSVersion, "3.6");
    QVERIFY(!ground.settings().save());
    // The failed save leaves no file behind in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    ground.settings().open(freshSettingsFile());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
