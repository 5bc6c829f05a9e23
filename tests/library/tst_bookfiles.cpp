// Book file names, the name pattern, and the description and cache readers.
#include "library/tbook.h"

#include <QTemporaryDir>
#include <QtTest>

// Table-driven checks of the free book-file helpers and of TBook::parseDescription. Each case
// writes its input to a fresh file in mDir and then reads it back through the code under test.
class TestBookFiles : public QObject
{
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void pattern_data();
    void pattern();
    void description_data();
    void description();
    void descriptionMissingOrNotAFile();
    void descriptionProblem_data();
    void descriptionProblem();
    void cache_data();
    void cache();

private:
    QString writeTemp(const QByteArray &content);
    QTemporaryDir mDir;
    int mCounter = 0;
};

// Returns an empty path when the file cannot be opened or is written short, so callers check
// isEmpty() before reading. The file name comes from the counter, so no row overwrites another
// row's file.
QString TestBookFiles::writeTemp(const QByteArray &content)
{
    // The pre-increment makes the first file f1, and the counter is never reset between rows.
    const QString path = mDir.filePath(QStringLiteral("f%1").arg(++mCounter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// The rows show the naming rule. The id is zero-padded to five digits but never cut (123456 stays
// whole), the area is copied with its case unchanged, and the type picks the extension. For
// example 7, "en", Thumbnail gives "00007_en.png".
void TestBookFiles::fileName_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("area");
    QTest::addColumn<TBookFileType>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded thumbnail") << 7 << "en" << TBookFileType::Thumbnail << "00007_en.png";
    QTest::newRow("description") << 1234 << "de" << TBookFileType::Description << "01234_de.txt";
    QTest::newRow("container") << 1234 << "de" << TBookFileType::Container << "01234_de.ouf";
    QTest::newRow("script") << 1234 << "de" << TBookFileType::Script << "01234_de.script";
    QTest::newRow("cache") << 1234 << "de" << TBookFileType::Cache << "01234_de.cache";
    QTest::newRow("six digits in full") << 123456 << "en" << TBookFileType::Description << "123456_en.txt";
    QTest::newRow("book zero") << 0 << "en" << TBookFileType::Container << "00000_en.ouf";
    QTest::newRow("area as given") << 5 << "DE" << TBookFileType::Description << "00005_DE.txt";
    // Unknown, or an integer cast to a value with no name, gives an empty name rather than a name
    // with an empty extension.
    QTest::newRow("unknown type") << 7 << "en" << TBookFileType::Unknown << "";
    QTest::newRow("unassigned value 4") << 7 << "en" << static_cast<TBookFileType>(4) << "";
}

void TestBookFiles::fileName()
{
    QFETCH(int, id);
    QFETCH(QString, area);
    QFETCH(TBookFileType, type);
    QFETCH(QString, expected);
    QCOMPARE(bookFileName(id, area, type), expected);
}

// The pattern is stricter than bookFileName. It needs exactly five ASCII digits, an underscore,
// two lower-case letters, a dot and word characters reaching the end of the name. The extension is
// captured whatever it is, and only bookFileType decides the type, so a foreign extension still
// matches but yields Unknown.
void TestBookFiles::pattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("area");
    QTest::addColumn<TBookFileType>("type");
    const auto U = TBookFileType::Unknown;
    QTest::newRow("description") << "01234_de.txt" << true << 1234 << "de" << TBookFileType::Description;
    QTest::newRow("thumbnail") << "00007_en.png" << true << 7 << "en" << TBookFileType::Thumbnail;
    QTest::newRow("container") << "00007_en.ouf" << true << 7 << "en" << TBookFileType::Container;
    QTest::newRow("script") << "00007_en.script" << true << 7 << "en" << TBookFileType::Script;
    QTest::newRow("cache") << "00007_en.cache" << true << 7 << "en" << TBookFileType::Cache;
    QTest::newRow("book zero") << "00000_en.txt" << true << 0 << "en" << TBookFileType::Description;
    QTest::newRow("upper-case extension is unknown") << "01234_de.PNG" << true << 1234 << "de" << U;
    QTest::newRow("other extension is unknown") << "01234_de.jpg" << true << 1234 << "de" << U;
    QTest::newRow("underscore is a word character") << "01234_de.t_x" << true << 1234 << "de" << U;
    QTest::newRow("upper-case area") << "01234_DE.txt" << false << 0 << "" << U;
    QTest::newRow("unpadded id") << "1234_de.txt" << false << 0 << "" << U;
    // bookFileName writes this six-digit name (see fileName_data), yet the pattern refuses it.
    QTest::newRow("six-digit id") << "123456_en.txt" << false << 0 << "" << U;
    // The match must reach the end of the name, so a trailing ".bak" makes the whole name fail.
    QTest::newRow("bak tail") << "01234_de.txt.bak" << false << 0 << "" << U;
    QTest::newRow("three-letter area") << "01234_deu.txt" << false << 0 << "" << U;
    QTest::newRow("dash") << "01234-de.txt" << false << 0 << "" << U;
    QTest::newRow("no extension") << "01234_de." << false << 0 << "" << U;
    QTest::newRow("leading blank") << " 01234_de.txt" << false << 0 << "" << U;
    // Digits from another script must not count as digits.
    QTest::newRow("non-ASCII digits")
        << QString::fromUtf8("\u0660\u0661\u0662\u0663\u0664_de.txt") << false << 0 << "" << U;
    QTest::newRow("non-ASCII letter in area")
        << QString::fromUtf8("01234_d\u00e9.txt") << false << 0 << "" << U;
}

// On a miss the id, area and type columns are never fetched, so the placeholder values in those
// rows are not checked.
void TestBookFiles::pattern()
{
    QFETCH(QString, name);
    QFETCH(bool, matches);
    const QRegularExpressionMatch m = bookFileNamePattern().match(name);
    QCOMPARE(m.hasMatch(), matches);
    if (!matches)
        return;
    QFETCH(int, id);
    QFETCH(QString, area);
    QFETCH(TBookFileType, type);
    // Capture 1 is the padded id; base 10 turns "01234" into 1234. Capture 2 is the area and
    // capture 3 the bare extension.
    QCOMPARE(m.captured(1).toInt(nullptr, 10), id);
    QCOMPARE(m.captured(2), area);
    QCOMPARE(bookFileType(m.captured(3)), type);
}

// Fields in the order name, publisher, author, bookVersion, url, areaCode, thumbMD5, fileMD5,
// scriptMD5.
static QStringList fields(const TBook &b)
{
    // The order matches Earlier and every expected list, so indexes 6, 7 and 8 are the three MD5s
    // checked against the file entries in description().
    return {b.name,     b.publisher, b.author,  b.bookVersion, b.url,
            b.areaCode, b.thumbMD5,  b.fileMD5, b.scriptMD5};
}

// The values a prefilled book starts with. A row whose expectation is Earlier itself shows that
// every one of its lines was ignored.
static const QStringList Earlier = {"old name", "old pub", "old author", "1",    "old url",
                                    "xx",       "old t",   "old f",      "old s"};

// The rows show the parsing rules. The key is the text before the first colon and the value is the
// rest, both trimmed at the ends only. Keys are compared case-sensitively. An absent key keeps the
// earlier value, a later line overrides an earlier one, and an empty value clears the field.
void TestBookFiles::description_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("every key") << QByteArray("Name: Ein Buch\nPublisher: Verlag\nAuthor: A. Autor\n"
                                             "Book Version: 7\nURL: http://x.example/b\nBook Area Code: de\n"
                                             "ThumbMD5: aa\nFileMD5: bb\nScriptMD5: cc\n")
                               << false
                               << QStringList{"Ein Buch", "Verlag", "A. Autor", "7", "http://x.example/b",
                                              "de",       "aa",     "bb",       "cc"};
    QStringList url = Earlier;
    url[4] = "https://books.example:8080/a?b=c:d";
    QTest::newRow("URL keeps its colons")
        << QByteArray("URL: https://books.example:8080/a?b=c:d\n") << true << url;
    QStringList blanks = Earlier;
    // Only the ends are trimmed, so the double blank inside the title survives.
    blanks[0] = "The  Title";
    blanks[3] = "2";
    QTest::newRow("blanks around key and value")
        << QByteArray("   Name   :   The  Title   \t\n\tBook Version:2\n") << true << blanks;
    QTest::newRow("lower-case keys are other keys")
        << QByteArray("name: x\nscriptmd5: y\nurl: z\nNAME: w\n") << true << Earlier;
    QStringList author = Earlier;
    author[2] = "Only Author";
    QTest::newRow("missing keys keep earlier values")
        << QByteArray("Author: Only Author\n") << true << author;
    QStringList noScript = {"T", "", "", "", "", "", "", "", ""};
    QTest::newRow("fresh book without ScriptMD5 has none") << QByteArray("Name: T\n") << false << noScript;
    QTest::newRow("line without colon skipped")
        << QByteArray("Name The Title\nPublisher = P\n") << true << Earlier;
    QStringList later = Earlier;
    later[0] = "Second";
    QTest::newRow("later line wins") << QByteArray("Name: First\nName: Second\n") << true << later;
    QStringList empty = Earlier;
    empty[8] = "";
    QTest::newRow("empty value clears") << QByteArray("ScriptMD5:\n") << true << empty;
    QStringList crlf = Earlier;
    crlf[0] = "A";
    crlf[2] = "B";
    QTest::newRow("CR LF and blank lines")
        << QByteArray("\r\nName: A\r\n\r\n   \r\nAuthor: B\r\n") << true << crlf;
    QStringList utf8 = Earlier;
    utf8[0] = QString::fromUtf8("\u00dcber \u0411\u0443\u043a\u0432\u0430");
    QTest::newRow("UTF-8 text") << QByteArray("Name: \xc3\x9c"
                                              "ber \xd0\x91\xd1\x83\xd0\xba\xd0\xb2\xd0\xb0\n")
                                << true << utf8;
    QStringList keyBlank = Earlier;
    keyBlank[5] = "fr";
    // The key is trimmed before it is compared, so "Book Area Code " matches. "BookAreaCode",
    // without the inner blanks, is an unknown key and changes nothing.
    QTest::newRow("key with inner blank")
        << QByteArray("Book Area Code :fr\nBookAreaCode: it\n") << true << keyBlank;
    QTest::newRow("unknown keys and empty key") << QByteArray(": lone\nColour: red\n") << true << Earlier;
}

// The book is either fresh or filled with Earlier through a pointer array that follows the
// fields() order. Parsing a readable file returns true, and the three MD5 fields are mirrored into
// serverMD5 of the Thumbnail, Container and Script entries. No Description entry is created, and
// ready and wanted stay false.
void TestBookFiles::description()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, prefilled);
    QFETCH(QStringList, expected);
    TBook book;
    if (prefilled) {
        TBook *b = &book;
        QString *targets[] = {&b->name,     &b->publisher, &b->author,  &b->bookVersion, &b->url,
                              &b->areaCode, &b->thumbMD5,  &b->fileMD5, &b->scriptMD5};
        for (int i = 0; i < 9; ++i)
            *targets[i] = Earlier.at(i);
    }
    const QString path = writeTemp(content);
    QVERIFY(!path.isEmpty());
    QVERIFY(book.parseDescription(QFileInfo(path)));
    QCOMPARE(fields(book), expected);
    QCOMPARE(book.files[TBookFileType::Thumbnail].serverMD5, expected.at(6));
    QCOMPARE(book.files[TBookFileType::Container].serverMD5, expected.at(7));
    QCOMPARE(book.files[TBookFileType::Script].serverMD5, expected.at(8));
    QVERIFY(!book.files.contains(TBookFileType::Description));
    QVERIFY(!book.ready && !book.wanted);
}

// Four paths fail both readers: a missing file, a directory, an empty path and an oversize file.
// Each time the parsed fields are left untouched.
void TestBookFiles::descriptionMissingOrNotAFile()
{
    // Past the size limit a description is not read at all, however it starts.
    QByteArray huge = "Name: Too big\n";
    // The header plus MaxTextFileSize blanks puts the file just past the limit even though it
    // begins with a valid line.
    huge += QByteArray(MaxTextFileSize, ' ');
    const QString tooBig = writeTemp(huge);
    QVERIFY(!tooBig.isEmpty());
    const QStringList paths = {mDir.filePath("missing.txt"), mDir.path(), QString(), tooBig};
    for (const QString &path : paths) {
        TBook book;
        book.name = "kept";
        book.thumbMD5 = "t";
        book.fileMD5 = "f";
        QVERIFY2(!readDescriptionFile(book, QFileInfo(path)), qPrintable(path));
        QCOMPARE(book.name, QString("kept"));
        // The MD5s are copied into the file entries whatever the reader said; a description that
        // cannot be read is not a whole one.
        book.descriptionWhole = true;
        QVERIFY(!book.parseDescription(QFileInfo(path)));
        QVERIFY(!book.descriptionWhole);
        QCOMPARE(book.name, QString("kept"));
        QCOMPARE(book.files[TBookFileType::Thumbnail].serverMD5, QString("t"));
        QCOMPARE(book.files[TBookFileType::Container].serverMD5, QString("f"));
        // scriptMD5 was never set, so the empty value is still copied into the Script entry.
        QCOMPARE(book.files[TBookFileType::Script].serverMD5, QString(""));
    }
}

// What a downloaded description must be before it reaches the pen: anything else (a network's
// login page, a cut or garbled file) is refused with the reason.
void TestBookFiles::descriptionProblem_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");
    const QByteArray md5a = QByteArray(32, 'a');
    const QByteArray head = "Name: Seven\nBook Version: 1\nBook Area Code: en\n";
    const QByteArray md5s = "ThumbMD5: " + md5a + "\nFileMD5: " + md5a + "\n";
    QTest::newRow("whole description") << head + md5s + "ScriptMD5: " + md5a + "\n"
                                       << "";
    QTest::newRow("no script line") << head + md5s << "";
    QTest::newRow("empty MD5 values, upper-case digits")
        << head + "ThumbMD5:\nFileMD5: " + md5a.toUpper() + "\nScriptMD5:\n"
        << "";
    // Text with no Name line is refused first, before any other key is looked at.
    QTest::newRow("login page") << QByteArray("<html><body>Please log in</body></html>\n") << "no Name";
    QTest::newRow("empty file") << QByteArray() << "no Name";
    QTest::newRow("no version") << "Name: Seven\nBook Area Code: en\n" + md5s << "no Book Version";
    QTest::newRow("empty area") << "Name: Seven\nBook Version: 1\nBook Area Code:\n" + md5s
                                << "no Book Area Code";
    // A file cut after the thumbnail line is caught because FileMD5 is required.
    QTest::newRow("cut before the container's MD5") << head + "ThumbMD5: " + md5a + "\n"
                                                    << "no FileMD5";
    QTest::newRow("thumbnail MD5 missing") << head + "FileMD5: " + md5a + "\n"
                                           << "no ThumbMD5";
    QTest::newRow("MD5 one digit short")
        << head + "ThumbMD5: " + md5a + "\nFileMD5: " + QByteArray(31, 'a') + "\n"
        << "no valid FileMD5";
    QTest::newRow("MD5 not hexadecimal") << head + md5s + "ScriptMD5: " + QByteArray(32, 'g') + "\n"
                                         << "no valid ScriptMD5";
}

// The same bytes are judged twice: directly, and after being read as a description.
// parseDescription returns true even for a login page because the file itself is readable. Only
// descriptionWhole shows whether the content passed.
void TestBookFiles::descriptionProblem()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);
    QCOMPARE(::descriptionProblem(content), problem);
    // Read from a file, the same bytes make the book's description whole or not.
    TBook book;
    QVERIFY(book.parseDescription(QFileInfo(writeTemp(content))));
    QCOMPARE(book.descriptionWhole, problem.isEmpty());
}

// The rows show that values are trimmed ("   t2  " gives "t2") and keys are trimmed but
// case-sensitive. Keys that are absent, or lines without a colon, leave the cached MD5 empty.
void TestBookFiles::cache_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected"); // container, thumbnail, script
    QTest::newRow("three lines")
        << QByteArray("CachedContainerMD5: c1\r\nCachedThumbMD5: t1\r\nCachedScriptMD5: s1\r\n")
        << QStringList{"c1", "t1", "s1"};
    QTest::newRow("book without script")
        << QByteArray("CachedContainerMD5: c1\nCachedThumbMD5: t1\nCachedScriptMD5: \n")
        << QStringList{"c1", "t1", ""};
    QTest::newRow("missing key stays empty")
        << QByteArray("CachedThumbMD5:   t2  \n") << QStringList{"", "t2", ""};
    QTest::newRow("lower-case key ignored")
        << QByteArray("cachedcontainermd5: c\nCachedContainerMD5 : C\n") << QStringList{"C", "", ""};
    QTest::newRow("no colon skipped") << QByteArray("CachedContainerMD5 c\n") << QStringList{"", "", ""};
}

// readCacheFile takes the book as a shared pointer. Each row starts from a fresh book, so every
// expected empty means the key was not read, not that a value was left over. The last check shows
// that a file that does not exist returns false.
void TestBookFiles::cache()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    auto book = std::make_shared<TBook>();
    const QString path = writeTemp(content);
    QVERIFY(readCacheFile(book, QFileInfo(path)));
    QCOMPARE(book->files[TBookFileType::Container].cachedMD5, expected.at(0));
    QCOMPARE(book->files[TBookFileType::Thumbnail].cachedMD5, expected.at(1));
    QCOMPARE(book->files[TBookFileType::Script].cachedMD5, expected.at(2));
    QVERIFY(!readCacheFile(book, QFileInfo(mDir.filePath("none.cache"))));
}

// The main runs the tests under QCoreApplication, which is enough for file and text work with no
// GUI.
QTEST_GUILESS_MAIN(TestBookFiles)
#include "tst_bookfiles.moc"
