// The folder scan, the wanted list and striking ids from it, on real folders and volumes.
#include "testground.h"
#include "ground/tlogger.h"
#include "isolatedprocess.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tbookscanner.h"
#include "penvolume.h"
#include "testenv.h"
#include "view/tbookmodelmirror.h"

#include <QStandardItem>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using TestSupport::writeFile;

// Qt Test runs initTestCase once, then brackets every test slot with init and cleanup, so each
// test gets a new temporary folder, publisher, mirror and scanner, while the isolated home and its
// log stay for the whole run.
class TestBookScanner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scanFolder();
    void wantedList();
    void wantedListUpperCaseOnly();
    void wantedListMissingOrUnreadable();
    void addBookById();
    void removal_data();
    void removal();
    void removalUpperCaseOnly();
    void removalWithoutListOrUnreadable();
    void failedRewriteKeepsList();
    void noBookFolder();
    void halfWrittenListKeepsOld();

private:
    QString folder() const { return mFolder->path(); }
    // Only valid between init and cleanup, since cleanup resets mFolder.
    QString path(const QString &name) const { return QDir(folder()).filePath(name); }

    // Lives for the whole test case: the isolated process home, below which the log file must
    // stay.
    QTemporaryDir mHome;
    std::unique_ptr<QTemporaryDir> mFolder;
    std::unique_ptr<TBookModelPublisher> mBooks;
    std::unique_ptr<TBookModelMirror> mMirror;
    // Built on *mBooks by reference, so it must be destroyed before mBooks; cleanup keeps that
    // order.
    std::unique_ptr<TBookScanner> mScanner;
    TestSupport::LogView mLog; // from init() on
};

// Runs once, before any test, so every later log line goes to a file inside mHome; the final check
// proves the logger really picked up the isolated data folder.
void TestBookScanner::initTestCase()
{
    QVERIFY(mHome.isValid());
    // Before the first log line: the log goes below XDG_DATA_HOME.
    QVERIFY(TestSupport::isolateProcess(mHome.path()));
    TLogger::instance()->library(QStringLiteral("test start"));
    QVERIFY(TLogger::instance()->filePath().startsWith(mHome.path()));
}

// Order matters: the volume stub and pen detection come first, because the scanner takes the pen
// by reference and the wanted list is only rewritten on a detected pen.
void TestBookScanner::init()
{
    mFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(mFolder->isValid());
    // The wanted list is rewritten only on the pen's volume: the folder's volume is the pen.
    const QString root = mFolder->path();
    // The lambda captures root by value, so it stays usable after this function returns; the
    // single volume, labelled "MIVO", is reported as the pen.
    TestSupport::setVolumes([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    QVERIFY(TestSupport::ground().pen().detectPen());
    QVERIFY(TestSupport::ground().pen().isOnPen(root));
    mBooks = std::make_unique<TBookModelPublisher>();
    mMirror = std::make_unique<TBookModelMirror>();
    // The mirror is attached before any scan, so it sees every book the publisher adds during the
    // test.
    mMirror->attach(mBooks.get());
    mScanner = std::make_unique<TBookScanner>(*mBooks, TLogger::instance(), TestSupport::ground().pen(), TestSupport::ground().languages());
    mLog = TestSupport::processLog();
}

// Tear-down goes from the users down to what they use: the scanner holds *mBooks, the mirror is
// attached to mBooks, and the folder is deleted last, taking its files with it.
void TestBookScanner::cleanup()
{
    mScanner.reset();
    mMirror.reset();
    mBooks.reset();
    mFolder.reset();
}

// Fetches the shared book record behind the model item with this id; the tests call it only for
// ids they have just checked exist.
static std::shared_ptr<TBook> record(TBookModel &model, int id)
{
    return TBookModel::book(model.bookItem(id));
}

// The folder holds real book files for 1234 and 42 together with near-misses; only those two ids
// may become books.
void TestBookScanner::scanFolder()
{
    // The description supplies the name and the three server MD5s (thumb t, file f, script s) that
    // the checks below expect.
    QVERIFY(writeFile(path("01234_de.txt"), "Name: Das Buch\nThumbMD5: t\nFileMD5: f\nScriptMD5: s\n"));
    // The thumbnail has area fr, yet still belongs to book 1234: a book's area comes from its
    // first file in listing order.
    QVERIFY(writeFile(path("01234_fr.png"), "png"));
    QVERIFY(writeFile(path("01234_de.ouf"), "ouf"));
    // The cache file's values end up as cachedMD5 on the container (f) and the thumbnail (T); the
    // cache itself is not kept among the book's files.
    QVERIFY(
        writeFile(path("01234_de.cache"), "CachedContainerMD5: f\nCachedThumbMD5: T\nCachedScriptMD5: \n"));
    // An upper-case extension is logged as added to book 1234 but kept under no file type (see the
    // checks on Cache and Unknown).
    QVERIFY(writeFile(path("01234_de.PNG"), "unknown extension"));
    QVERIFY(writeFile(path("00042_en.script"), "script"));
    // Backup suffix, four-digit id, six-digit id, upper-case area, unrelated name and hidden
    // dot-file: none may create a book, and "readme" must not reach the log.
    for (const char *name :
         {"01234_de.txt.bak", "1234_de.txt", "123456_en.txt", "01234_DE.ouf", "readme.txt", ".00050_en.txt"})
        QVERIFY(writeFile(path(name), "ignored"));
    // A directory and a symlink with book-file names: neither may yield books 88 or 77.
    QVERIFY(QDir(folder()).mkdir("00088_en.txt"));
    QVERIFY(QFile::link(path("01234_de.txt"), path("00077_en.txt")));

    // The book's area code is that of its first file in the folder's own listing order.
    QString firstArea;
    // NoSort gives the file system's own order, which varies, so the expected area is taken from
    // the same listing instead of being hard-coded; for example, if 01234_fr.png comes first, the
    // book is "01234_fr".
    for (const QString &name : QDir(folder()).entryList(QDir::Files | QDir::NoSymLinks, QDir::NoSort)) {
        if (name.startsWith("01234_") && bookFileNamePattern().match(name).hasMatch()) {
            // Skips the six characters "01234_" and keeps the two area letters: "01234_de.txt"
            // gives "de".
            firstArea = name.mid(6, 2);
            break;
        }
    }

    mScanner->parseBookFolder(folder());

    TBookModel &model = mBooks->model();
    // Exactly the two real books: 1234 and 42.
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(!model.bookItem(77));
    QVERIFY(!model.bookItem(88));
    QVERIFY(!model.bookItem(123456));
    QStandardItem *item = model.bookItem(1234);
    QVERIFY(item);
    QCOMPARE(TBookModel::areaCode(item), firstArea);
    // The item text is the zero-padded id joined to the area, such as "01234_de".
    QCOMPARE(item->text(), "01234_" + firstArea);
    auto book = record(model, 1234);
    QCOMPARE(book->name, QString("Das Buch"));
    QVERIFY(!book->wanted);
    const auto &files = book->files;
    QCOMPARE(files.value(TBookFileType::Description).state, TBookState::New);
    QCOMPARE(files.value(TBookFileType::Description).fileInfo.fileName(), QString("01234_de.txt"));
    QCOMPARE(files.value(TBookFileType::Thumbnail).state, TBookState::New);
    QCOMPARE(files.value(TBookFileType::Thumbnail).fileInfo.absoluteFilePath(), path("01234_fr.png"));
    QCOMPARE(files.value(TBookFileType::Thumbnail).serverMD5, QString("t"));
    QCOMPARE(files.value(TBookFileType::Thumbnail).cachedMD5, QString("T"));
    QCOMPARE(files.value(TBookFileType::Container).state, TBookState::New);
    QCOMPARE(files.value(TBookFileType::Container).cachedMD5, QString("f"));
    // No 01234 script file exists, so the script stays Unknown even though its server MD5 came
    // from the description.
    QCOMPARE(files.value(TBookFileType::Script).state, TBookState::Unknown);
    QCOMPARE(files.value(TBookFileType::Script).serverMD5, QString("s"));
    QVERIFY(!files.contains(TBookFileType::Cache));
    QVERIFY(!files.contains(TBookFileType::Unknown));

    // Book 42 has only a script file: its area "en" comes from that name, and its missing
    // description is Unknown, not Abscent.
    auto script = record(model, 42);
    QCOMPARE(TBookModel::areaCode(model.bookItem(42)), QString("en"));
    QCOMPARE(script->files.value(TBookFileType::Script).state, TBookState::New);
    QCOMPARE(script->files.value(TBookFileType::Description).state, TBookState::Unknown);

    const QString log = mLog.text();
    QVERIFY(log.contains("Library: Parsing mivo folder " + QDir(folder()).absolutePath() + "\r\n"));
    // Several files belong to book 1234, yet the book is added only once.
    QCOMPARE(log.count("Library: book 1234: Adding book from Mivo\r\n"), 1);
    QVERIFY(log.contains("Library: book 42: Adding book from Mivo\r\n"));
    QVERIFY(log.contains("Library: book 1234: Adding file 01234_de.PNG\r\n"));
    QVERIFY(log.contains("Library: book 1234: Adding file 01234_de.cache\r\n"));
    QVERIFY(!log.contains("readme"));

    // The GUI's copy holds the scanned records, not the library's own.
    auto mirrored = record(mMirror->model(), 1234);
    // Compared by pointer: the mirror holds its own record with equal contents.
    QVERIFY(mirrored && mirrored != book);
    QCOMPARE(mirrored->name, QString("Das Buch"));
    QCOMPARE(mirrored->files.value(TBookFileType::Thumbnail).cachedMD5, QString("T"));
    QCOMPARE(mirrored->files.value(TBookFileType::Container).state, TBookState::New);
}

// The list mixes good, padded, blank, whitespace, non-numeric and duplicate lines; only 456,
// 01234, 0 and 00789 add or mark books, and 456 is added once.
void TestBookScanner::wantedList()
{
    QVERIFY(writeFile(path("01234_de.txt"), "Name: On the pen\n"));
    QVERIFY(writeFile(path("tbd.txt"), "456\n\n12a\n 01234 \r\n0\n   \nabc\n00789\n456\n"));
    mScanner->parseBookFolder(folder());
    mScanner->parseTbdFile(folder());
    // Book 0 is already listed, so this call leaves its area "en" and logs nothing.
    mScanner->addBookById(0, "de");

    TBookModel &model = mBooks->model();
    QCOMPARE(model.rowCount(), 3);
    QList<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << TBookModel::bookId(model.item(r));
    // Top-level rows are the scanned book first, then the list's books in file order; book 0 can
    // be found through bookItem but is not among these rows.
    QCOMPARE(rows, (QList<int>{1234, 456, 789}));

    // A book on the pen is only marked wanted.
    auto onPen = record(model, 1234);
    QVERIFY(onPen->wanted);
    QCOMPARE(TBookModel::areaCode(model.bookItem(1234)), QString("de"));
    // Being wanted leaves the file states of a book on the pen as the scan set them.
    QCOMPARE(onPen->files.value(TBookFileType::Description).state, TBookState::New);
    QCOMPARE(onPen->files.value(TBookFileType::Container).state, TBookState::Unknown);

    // Books known only from the list get area "en", and every file is Abscent.
    for (int id : {456, 789, 0}) {
        QStandardItem *item = model.bookItem(id);
        QVERIFY(item);
        QCOMPARE(TBookModel::areaCode(item), QString("en"));
        auto book = record(model, id);
        QVERIFY(book->wanted);
        for (auto type : {TBookFileType::Description, TBookFileType::Thumbnail, TBookFileType::Container,
                          TBookFileType::Script})
            QCOMPARE(book->files.value(type).state, TBookState::Abscent);
    }
    // The item text keeps the line's own digits: "00789" stays padded and "456" stays unpadded.
    QCOMPARE(model.bookItem(789)->text(), QString("00789"));
    QCOMPARE(model.bookItem(456)->text(), QString("456"));

    const QString log = mLog.text();
    QVERIFY(log.contains("Library: Parsing tbd.txt\r\n"));
    QCOMPARE(log.count("Library: book 456: Adding book from TBD\r\n"), 1);
    QVERIFY(log.contains("Library: book 0: Adding book from TBD\r\n"));
    QVERIFY(!log.contains("book 1234: Adding book from TBD"));
    QVERIFY(!log.contains("Adding book by ID"));

    // The GUI's copy saw every book, book 0 aside, with the wanted flags.
    QCOMPARE(mMirror->model().rowCount(), 3);
    QVERIFY(record(mMirror->model(), 0)->wanted);
    QVERIFY(record(mMirror->model(), 1234)->wanted);
}

// An upper-case TBD.TXT is read when it is the only list.
void TestBookScanner::wantedListUpperCaseOnly()
{
    QVERIFY(writeFile(path("TBD.TXT"), "31\n"));
    mScanner->parseTbdFile(folder());
    QVERIFY(mBooks->model().bookItem(31));
    QVERIFY(mLog.text().contains("Library: Parsing TBD.TXT\r\n"));

    // With both present, the lower-case name wins.
    cleanup();
    init();
    QVERIFY(writeFile(path("TBD.TXT"), "31\n"));
    QVERIFY(writeFile(path("tbd.txt"), "32\n"));
    mScanner->parseTbdFile(folder());
    QVERIFY(mBooks->model().bookItem(32));
    QVERIFY(!mBooks->model().bookItem(31));
}

// A missing list logs "not found"; a directory named tbd.txt is found (logging "Parsing") but
// cannot be opened; neither adds a book.
void TestBookScanner::wantedListMissingOrUnreadable()
{
    mScanner->parseTbdFile(folder());
    QVERIFY(mLog.text().contains("Library: TBD file not found\r\n"));
    // A folder by that name exists but cannot be read as a file.
    QVERIFY(QDir(folder()).mkdir("tbd.txt"));
    mScanner->parseTbdFile(folder());
    QVERIFY(mLog.text().contains("Library: Parsing tbd.txt\r\n"));
    QVERIFY(mLog.text().contains("Library: Could not open tbd file for reading\r\n"));
    QCOMPARE(mBooks->model().rowCount(), 0);
}

// A book added by id gets its unpadded id as text, the given area, no wanted mark and Abscent
// files; a second call with another area keeps the first and logs once.
void TestBookScanner::addBookById()
{
    mScanner->addBookById(42, "de");
    QStandardItem *item = mBooks->model().bookItem(42);
    QVERIFY(item);
    QCOMPARE(item->text(), QString("42"));
    QCOMPARE(TBookModel::areaCode(item), QString("de"));
    auto book = record(mBooks->model(), 42);
    QVERIFY(!book->wanted);
    QCOMPARE(book->files.value(TBookFileType::Script).state, TBookState::Abscent);
    QCOMPARE(book->files.value(TBookFileType::Description).state, TBookState::Abscent);
    mScanner->addBookById(42, "fr");
    QCOMPARE(TBookModel::areaCode(mBooks->model().bookItem(42)), QString("de"));
    QCOMPARE(mLog.text().count("Library: book 42: Adding book by ID\r\n"), 1);

    // Without an area code, the interface language's code.
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::Locale, "fr_FR");
    ground.settings().setValue(TSettingKey::Language, QString::fromUtf8("Fran\u00e7aise"));
    mScanner->addBookById(7);
    QCOMPARE(TBookModel::areaCode(mBooks->model().bookItem(7)), QString("fr"));
    QCOMPARE(mBooks->model().bookItem(7)->text(), QString("7"));
}

// Each row holds the list's bytes, the id to strike and the exact bytes expected afterwards. In
// the first row, "123", "00123" and " 0123 " all read as 123 and go, the blank line stays empty, "
// 77  " is trimmed to "77", "12a" is kept as it is, and every kept line ends in CR LF.
void TestBookScanner::removal_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("padded and unpadded lines") << QByteArray("123\n00123\n 0123 \n1234\n\n  77  \n12a\n")
                                               << 123 << QByteArray("1234\r\n\r\n77\r\n12a\r\n");
    // A last line without a newline still comes back as a full CR LF line.
    QTest::newRow("id not listed") << QByteArray("5\n6") << 7 << QByteArray("5\r\n6\r\n");
    // "0" and "00000" both read as book 0 and are struck.
    QTest::newRow("book zero") << QByteArray("0\n00000\n1\n") << 0 << QByteArray("1\r\n");
    QTest::newRow("blank lines kept empty")
        << QByteArray("1\n   \n\t\n2\n") << 1 << QByteArray("\r\n\r\n2\r\n");
    // Written back with CR LF whatever the lines had: the bytes a Windows computer writes.
    QTest::newRow("CR LF lines") << QByteArray("1\r\n2\r\n") << 1 << QByteArray("2\r\n");
    QTest::newRow("six digits") << QByteArray("123456\n12345\n") << 123456 << QByteArray("12345\r\n");
    // When every line is struck, the file ends up empty, with no CR LF left behind.
    QTest::newRow("only the id") << QByteArray("00009\n") << 9 << QByteArray("");
}

// Success must leave tbd.txt as the only file in the folder, hidden ones included, so no helper or
// backup file may remain.
void TestBookScanner::removal()
{
    QFETCH(QByteArray, content);
    QFETCH(int, id);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(path("tbd.txt"), content));
    QVERIFY(mScanner->removeFromTbdFile(id, folder()));
    QCOMPARE(TestSupport::readFile(path("tbd.txt")), expected);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"tbd.txt"});
    const QString log = mLog.text();
    QVERIFY(log.contains(QString("Library: book %1: Removing from TBD id %1\r\n").arg(id)));
    QVERIFY(log.contains(QString("Library: book %1: Successfully removed from TBD id %1\r\n").arg(id)));
}

// An upper-case list is rewritten under its own name; no lower-case tbd.txt appears, and padded
// "00031" matches id 31.
void TestBookScanner::removalUpperCaseOnly()
{
    QVERIFY(writeFile(path("TBD.TXT"), "00031\n32\n"));
    QVERIFY(mScanner->removeFromTbdFile(31, folder()));
    QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"TBD.TXT"});
    QCOMPARE(TestSupport::readFile(path("TBD.TXT")), QByteArray("32\r\n"));
}

// Both failure paths return false and log no success line.
void TestBookScanner::removalWithoutListOrUnreadable()
{
    QVERIFY(!mScanner->removeFromTbdFile(5, folder()));
    QVERIFY(mLog.text().contains("Library: book 5: TBD file not found for removal\r\n"));
    QVERIFY(QDir(folder()).mkdir("tbd.txt"));
    QVERIFY(!mScanner->removeFromTbdFile(5, folder()));
    QVERIFY(
        mLog.text().contains("Library: book 5: Could not open tbd file for reading during id removal\r\n"));
    QVERIFY(!mLog.text().contains("Successfully"));
}

// Needs a 1 MiB tmpfs volume, so it is skipped without root; the volume stub points at that mount
// because rewriting happens only on the pen's volume.
void TestBookScanner::failedRewriteKeepsList()
{
    TestSupport::PenVolume volume;
    if (!volume.mount(1 << 20))
        QSKIP("needs root to mount a tmpfs volume");
    const QString folder = volume.bookFolderPath();
    const QString list = QDir(folder).filePath("tbd.txt");
    const QString root = volume.rootPath();
    TestSupport::setVolumes([root] { return QList<TVolume>{{root, QStringLiteral("MIVO"), true}}; });
    QVERIFY(TestSupport::ground().pen().detectPen());
    const QByteArray content = "123\n00123\n456\n\n789\n";
    QVERIFY(writeFile(list, content));

    // Fill the volume to the last byte.
    QFile filler(QDir(volume.rootPath()).filePath("filler"));
    // Unbuffered, so each write reaches the file system and the loop stops at the first short or
    // failed write instead of filling a Qt buffer.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    // Ends once a write returns less than the 4096-byte block, or -1.
    while (filler.write(block) == block.size()) {
    }
    filler.close();

    // With no free space the rewrite must fail, while the old list stays byte for byte and no
    // partial file remains.
    QVERIFY(!mScanner->removeFromTbdFile(123, folder));
    QCOMPARE(TestSupport::readFile(list), content);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"tbd.txt"});
    const QString log = mLog.text();
    // Only the prefix is checked because the system's error text follows the colon; the full log
    // is printed on failure.
    QVERIFY2(log.contains("Library: book 123: Could not write tbd file during id removal: "),
             qPrintable(log));
    QVERIFY(!log.contains("Successfully"));

    // Once there is room again the same removal goes through.
    QVERIFY(filler.remove());
    QVERIFY(mScanner->removeFromTbdFile(123, folder));
    // Once space is back, "123" and "00123" both go, the blank line stays empty and lines end in
    // CR LF.
    QCOMPARE(TestSupport::readFile(list), QByteArray("456\r\n\r\n789\r\n"));
}

// Every scanner call gets an empty folder while the working directory holds a list and a book
// file, so resolving the empty path against the working directory would show up as a book or a
// changed list.
void TestBookScanner::noBookFolder()
{
    // Without a book folder nothing in the working folder is taken for the pen's.
    QVERIFY(writeFile(path("tbd.txt"), "5\n"));
    QVERIFY(writeFile(path("00006_en.txt"), "Name: Six\n"));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder()));
    mScanner->parseBookFolder(QString());
    mScanner->parseTbdFile(QString());
    // The result is stored and the working directory restored before any QVERIFY, because a
    // failing check returns at once and would leave the directory changed.
    const bool removed = mScanner->removeFromTbdFile(5, QString());
    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!removed);
    QCOMPARE(mBooks->model().rowCount(), 0);
    QCOMPARE(TestSupport::readFile(path("tbd.txt")), QByteArray("5\n"));
    QVERIFY(mLog.text().contains("Library: TBD file not found\r\n"));
}

void TestBookScanner::halfWrittenListKeepsOld()
{
    // A list longer than the file-size limit: writing the new one fails halfway, which a
    // list truncated in place would not survive.
    QByteArray content;
    // Ids 1 to 20000 make 108894 bytes; without "5\n" and with a CR added to each of the 19999
    // remaining lines, the new list would be 128891 bytes, well past the 65536-byte limit set
    // below.
    for (int id = 1; id <= 20000; ++id)
        content += QByteArray::number(id) + '\n';
    QVERIFY(content.size() > 100000);
    QVERIFY(writeFile(path("tbd.txt"), content));

    // Ignoring SIGXFSZ makes writing past the limit fail with an error instead of killing the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &previous) == 0);
    rlimit limited = previous;
    // Lowered only after the original list is written, so only the rewrite hits the limit.
    limited.rlim_cur = 65536;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool removed = mScanner->removeFromTbdFile(5, folder());
    // Restored straight after the call, before any check that could return early with the limit
    // still in place.
    QVERIFY(setrlimit(RLIMIT_FSIZE, &previous) == 0);

    QVERIFY(!removed);
    QCOMPARE(TestSupport::readFile(path("tbd.txt")), content);
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"tbd.txt"});
    QVERIFY(mLog.text().contains("Library: book 5: Could not write tbd file during id removal: "));
    QVERIFY(!mLog.text().contains("Successfully"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestBookScanner, QCoreApplication)
#include "tst_bookscanner.moc"
