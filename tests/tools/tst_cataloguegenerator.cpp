/*
 * Checks a catalogue that CatalogueGenerator writes into a temporary folder against the files on
 * disk and against a BookServer serving that folder. initTestCase starts the server before
 * generating, because the server's base URL is written into the version files' download links. The
 * remaining tests then read that shared folder, except areasAndBookZero, which generates into its
 * own folder. Every check rests on md5Of, which hashes a file, and readKeys, which parses a file's
 * key/value lines.
 */
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A generated sample catalogue: descriptions and version files name the true MD5s of the files
// written beside them, and the server hands out what the version files link to.
class TestCatalogueGenerator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void descriptionsMatchBookFiles();
    void areasAndBookZero();
    void writesTheSystemFiles();
    void versionFilesLinkServedUpdates_data();
    void versionFilesLinkServedUpdates();

private:
    static QString md5Of(const QString &path);
    // Key/value lines split by the given separator, both sides trimmed.
    static QHash<QString, QString> readKeys(const QString &path, const QRegularExpression &separator);

    // mDir and mServer live as long as the test object, so the catalogue made in initTestCase and
    // the listening server stay available to every test function.
    QTemporaryDir mDir;
    BookServer mServer;
    static constexpr int kBooks = 4;
    static constexpr qint64 kContainerSize = 100 * 1024 + 3;
};

void TestCatalogueGenerator::initTestCase()
{
    QVERIFY(mDir.isValid());
    mServer.setCatalogue(mDir.path());
    // The server must listen before generation: the base URL passed to the generator carries the
    // port it got, and versionFilesLinkServedUpdates compares the links' port with it.
    QVERIFY(mServer.listen());
    CatalogueGenerator generator(mDir.path());
    generator.setBaseUrl(mServer.baseUrl().toString() + "/");
    QVERIFY2(generator.generate(kBooks, kContainerSize), qPrintable(generator.errorString()));
}

QString TestCatalogueGenerator::md5Of(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty string rather than failing here, so the
    // caller's comparison decides.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

QHash<QString, QString> TestCatalogueGenerator::readKeys(const QString &path,
                                                         const QRegularExpression &separator)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const QRegularExpressionMatch match = separator.match(line);
        if (match.hasMatch())
            keys.insert(line.left(match.capturedStart()).trimmed(), line.mid(match.capturedEnd()).trimmed());
    }
    return keys;
}

void TestCatalogueGenerator::descriptionsMatchBookFiles()
{
    // sampleBooks is expected to describe, for the same count and size, the books generate wrote
    // in initTestCase, so each book's files are found by its own id and area.
    const QList<SampleBook> books = CatalogueGenerator::sampleBooks(kBooks, kContainerSize);
    QCOMPARE(books.size(), kBooks);
    int withScript = 0;
    for (const SampleBook &book : books) {
        const auto path = [&](const char *extension) {
            return CatalogueLayout::bookFilePath(mDir.path(), book.id, book.area, extension);
        };
        const QHash<QString, QString> keys = readKeys(path("txt"), QRegularExpression(":"));
        QCOMPARE(keys.value("Name"), book.name);
        QCOMPARE(keys.value("Book Area Code"), book.area);
        QCOMPARE(keys.value("URL"), book.url);
        QVERIFY(keys.value("URL").startsWith("https://")); // the colon of the scheme stays in the value
        QCOMPARE(QFileInfo(path("ouf")).size(), kContainerSize);
        QCOMPARE(keys.value("FileMD5"), md5Of(path("ouf")));
        QCOMPARE(keys.value("ThumbMD5"), md5Of(path("png")));
        QCOMPARE(QImage(path("png")).size(), QSize(192, 256));
        // A script file and a ScriptMD5 key must appear together, exactly when the book says
        // withScript.
        QCOMPARE(QFile::exists(path("script")), book.withScript);
        QCOMPARE(keys.contains("ScriptMD5"), book.withScript);
        if (book.withScript) {
            ++withScript;
            QCOMPARE(keys.value("ScriptMD5"), md5Of(path("script")));
        }
    }
    // With four books at least one must have a script and at least one must not, so both kinds are
    // checked.
    QVERIFY(withScript > 0 && withScript < kBooks);
    // Containers of different books differ.
    QVERIFY(md5Of(CatalogueLayout::bookFilePath(mDir.path(), books[0].id, books[0].area, "ouf")) !=
            md5Of(CatalogueLayout::bookFilePath(mDir.path(), books[1].id, books[1].area, "ouf")));
}

void TestCatalogueGenerator::areasAndBookZero()
{
    QTemporaryDir dir;
    CatalogueGenerator generator(dir.path());
    // Three books in areas en and de plus a book zero in area fr; the expected names pin ids 1001,
    // 1014 and 1027, taking areas in turn from the list, and a five-digit zero-padded id before
    // the area.
    QVERIFY2(generator.generate(3, 1000, {"en", "de"}, "fr"), qPrintable(generator.errorString()));
    const QStringList descriptions =
        QDir(dir.filePath("books")).entryList({"*.txt"}, QDir::Files, QDir::Name);
    // entryList sorts by name, so book zero comes first.
    QCOMPARE(descriptions, QStringList({"00000_fr.txt", "01001_en.txt", "01014_de.txt", "01027_en.txt"}));
    const QHash<QString, QString> zero =
        readKeys(dir.filePath("books/00000_fr.txt"), QRegularExpression(":"));
    QCOMPARE(zero.value("Book Area Code"), "fr");
    QCOMPARE(zero.value("FileMD5"), md5Of(dir.filePath("books/00000_fr.ouf")));

    // Areas end up in the pen's file names, which take two lower-case letters only.
    QVERIFY(!CatalogueGenerator(dir.path()).generate(1, 10, {"EN"}));
    QVERIFY(!CatalogueGenerator(dir.path()).generate(1, 10, {"en"}, "deu"));
    // An empty area list is refused as well.
    QVERIFY(!CatalogueGenerator(dir.path()).generate(1, 10, {}));
}

void TestCatalogueGenerator::writesTheSystemFiles()
{
    const QStringList names = CatalogueGenerator::systemFileNames();
    QCOMPARE(names.size(), 40);
    QCOMPARE(names.first(), QString("0.mp3"));
    QCOMPARE(names.at(10), QString("beep.mp3"));
    QCOMPARE(names.at(28), QString("tbd_99.mp3"));
    QCOMPARE(names.last(), QString("mivo_99.chm"));
    // A duplicate name would shrink the set below 40, so the list holds 40 distinct files; the
    // indexes checked above pin its order too.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 40);
    for (const QString &name : names)
        QVERIFY2(QFileInfo(CatalogueLayout::systemFilePath(mDir.path(), name)).size() > 0, qPrintable(name));
}

void TestCatalogueGenerator::versionFilesLinkServedUpdates_data()
{
    QTest::addColumn<QString>("versionFile");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("namePattern");
    // Each row pairs a version file with the version the generator's defaults give and a pattern
    // for the link's file name; the pen image's name must end in 00 or 01 before .iso, case
    // ignored.
    QTest::newRow("program") << "mivo_version_win.txt" << CatalogueGenerator::defaultAppUpdate().version
                             << "(?i)\\.exe$";
    QTest::newRow("pen image") << "cdfs_version.txt" << CatalogueGenerator::defaultCdfsUpdate().version
                               << "(?i).*(0[01])\\.iso$";
}

void TestCatalogueGenerator::versionFilesLinkServedUpdates()
{
    QFETCH(QString, versionFile);
    QFETCH(QString, version);
    QFETCH(QString, namePattern);
    const QHash<QString, QString> keys =
        readKeys(CatalogueLayout::systemFilePath(mDir.path(), versionFile), QRegularExpression("\\s+"));
    QCOMPARE(keys.value("Version"), version);
    // Features must hold a backslash followed by n as two characters, not a line break, since
    // readKeys treats each line as one entry.
    QVERIFY(keys.value("Features").contains("\\n"));
    QVERIFY(!keys.value("ReleaseDate").isEmpty());
    // Size is digits, a dot and exactly one digit, such as "12.3".
    QVERIFY(QRegularExpression("^\\d+\\.\\d$").match(keys.value("Size")).hasMatch());
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(keys.value("MD5Checksum")).hasMatch());

    // StrictMode makes an ill-formed link invalid instead of letting it be corrected.
    const QUrl link(keys.value("DownloadLink"), QUrl::StrictMode);
    QVERIFY(link.isValid() && !link.isRelative());
    QCOMPARE(link.port(), int(mServer.port()));
    QVERIFY(QRegularExpression(namePattern).match(link.fileName()).hasMatch());

    QNetworkAccessManager network;
    // The unique_ptr deletes the reply when the function returns; the spy waits up to ten seconds
    // for it to finish.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(link)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait(10000));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // The served bytes must hash to the checksum the version file names, so the link and the file
    // it serves agree.
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(reply->readAll(), QCryptographicHash::Md5).toHex()),
             keys.value("MD5Checksum"));
}

QTEST_MAIN(TestCatalogueGenerator)
#include "tst_cataloguegenerator.moc"
