// The infocard and its controls: fields from the book record, the size read from the real
// files, the Website row, the controls' signals and retranslation.
#include "ui/bookcontrols.h"
#include "ui/bookinfocard.h"
#include "library/tbook.h"
#include "library/tbookmodel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace
{

// Builds the item data that setBook takes. The display role holds the book's name and the id role
// a fixed 7. The book role holds the shared record itself, so the card and the test look at the
// same TBook.
QMap<int, QVariant> itemData(const std::shared_ptr<TBook> &book)
{
    QMap<int, QVariant> data;
    data.insert(Qt::DisplayRole, book->name);
    data.insert(TBookModel::BookIdRole, 7);
    data.insert(TBookModel::BookRole, QVariant::fromValue(book));
    return data;
}

// Finds a label by its object name, so every check below depends on the card keeping these names.
QString label(const BookInfocard &card, const char *name)
{
    return card.findChild<QLabel *>(name)->text();
}

} // namespace

class TestBookInfocard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fields();
    void size_data();
    void size();
    void website();
    void websiteOnlyForWebPages_data();
    void websiteOnlyForWebPages();
    void sizeInTheLanguageShown();
    void controls();
    void retranslation();

private:
    // A file of the given size; sparse, so gigabytes cost nothing.
    QString makeFile(const QString &name, qint64 size);

    // One directory serves every test and data row; makeFile names carry the data tag so rows do
    // not overwrite each other's files.
    QTemporaryDir mDir;
};

// Runs once before any test: the meta types are registered before itemData wraps a TBook in a
// QVariant, and a directory that could not be created stops the run here.
void TestBookInfocard::initTestCase()
{
    registerBookMetaTypes();
    QVERIFY(mDir.isValid());
}

// QFile::resize sets the file's length without the test writing its bytes. An empty return on a
// failed open or resize is what callers check for.
QString TestBookInfocard::makeFile(const QString &name, qint64 size)
{
    QFile file(mDir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return {};
    return file.fileName();
}

void TestBookInfocard::fields()
{
    auto book = std::make_shared<TBook>();
    book->name = QStringLiteral("The <b>Bold</b> &amp; the Brave");
    book->author = QStringLiteral("<img src=\"file:///etc/passwd\">Ann");
    book->publisher = QStringLiteral("Pen Press");
    book->bookVersion = QStringLiteral("3");
    // The card takes the position passed in and, per the next checks, a fixed 500 by 256 size
    // whatever the book holds.
    BookInfocard card(QPoint(10, 20), nullptr);
    card.setBook(itemData(book));
    QCOMPARE(card.pos(), QPoint(10, 20));
    QCOMPARE(card.size(), QSize(500, 256));
    QCOMPARE(label(card, "TitleStr"), book->name);
    QCOMPARE(label(card, "AuthorStr"), book->author);
    QCOMPARE(label(card, "PublisherStr"), book->publisher);
    QCOMPARE(label(card, "VersionStr"), book->bookVersion);
    // Texts from the server are never interpreted as markup.
    for (const char *name : {"TitleStr", "AuthorStr", "PublisherStr", "VersionStr"})
        QCOMPARE(card.findChild<QLabel *>(name)->textFormat(), Qt::PlainText);

    // A title too long for two lines ends in an ellipsis.
    book->name =
        QStringLiteral("A very long title of a book that goes on and on about many things in the world");
    // A second card reads the same record after its name was changed.
    BookInfocard longCard(QPoint(), nullptr);
    longCard.setBook(itemData(book));
    const QString shown = label(longCard, "TitleStr");
    QVERIFY2(shown.endsWith(QStringLiteral(" \u2026")), qPrintable(shown));
    // Chopping the space and ellipsis must leave a prefix of the full name, so the cut alters no
    // characters.
    QVERIFY(book->name.startsWith(shown.chopped(2)));
}

void TestBookInfocard::size_data()
{
    QTest::addColumn<qint64>("container");
    QTest::addColumn<qint64>("thumbnail");
    QTest::addColumn<qint64>("script");
    QTest::addColumn<int>("scriptState");
    QTest::addColumn<bool>("containerMissing");
    QTest::addColumn<QString>("expected");
    // States travel through the table as int and are turned back with TBookState(scriptState).
    const int ready = int(TBookState::Ready);
    const int copying = int(TBookState::CopyingToPen);
    // One MiB, 1048576 bytes; every size in the table is a multiple or half of it, so the expected
    // text can be worked out by hand.
    const qint64 mib = 1 << 20;
    // With the script Ready: 242 + 0.5 + 1 = 243.5 MB. In the next row the script is CopyingToPen,
    // so its 1 MiB drops out, giving 242.5 MB.
    QTest::newRow("script ready") << 242 * mib << mib / 2 << mib << ready << false << "243.5 MB";
    QTest::newRow("script not ready") << 242 * mib << mib / 2 << mib << copying << false << "242.5 MB";
    // The container is deleted after its path is recorded and there is no script, so only the 0.5
    // MiB thumbnail is counted.
    QTest::newRow("container file missing")
        << 242 * mib << mib / 2 << qint64(0) << copying << true << "0.5 MB";
    // 5 << 29 is 2684354560 bytes, 2560 MiB; the text stays in MB with one decimal rather than
    // switching to a larger unit.
    QTest::newRow("2.5 GiB, never in GB")
        << (qint64(5) << 29) << qint64(0) << qint64(0) << ready << false << "2560.0 MB";
}

void TestBookInfocard::size()
{
    QFETCH(qint64, container);
    QFETCH(qint64, thumbnail);
    QFETCH(qint64, script);
    QFETCH(int, scriptState);
    QFETCH(bool, containerMissing);
    QFETCH(QString, expected);
    auto book = std::make_shared<TBook>();
    const QString containerPath = makeFile(QTest::currentDataTag() + QStringLiteral(".ouf"), container);
    QVERIFY(!containerPath.isEmpty());
    book->files[TBookFileType::Container].fileInfo = QFileInfo(containerPath);
    // The container is Ready in every row, so only the script's state differs between rows.
    book->files[TBookFileType::Container].state = TBookState::Ready;
    // A zero size leaves that file type out of the record entirely, so the card also meets books
    // lacking these entries.
    if (thumbnail > 0)
        book->files[TBookFileType::Thumbnail].fileInfo =
            QFileInfo(makeFile(QTest::currentDataTag() + QStringLiteral(".png"), thumbnail));
    if (script > 0) {
        book->files[TBookFileType::Script].fileInfo =
            QFileInfo(makeFile(QTest::currentDataTag() + QStringLiteral(".script"), script));
        book->files[TBookFileType::Script].state = TBookState(scriptState);
    }
    if (containerMissing)
        QVERIFY(QFile::remove(containerPath));
    // A lookup in the card that created default entries would change this list and fail the last
    // compare.
    const auto entriesBefore = book->files.keys();

    BookInfocard card(QPoint(), nullptr);
    card.setBook(itemData(book));
    QCOMPARE(label(card, "SizeStr"), expected);
    // The card only looks entries up; it never adds any to the shared record.
    QCOMPARE(book->files.keys(), entriesBefore);
}

void TestBookInfocard::website()
{
    auto book = std::make_shared<TBook>();
    BookInfocard without(QPoint(), nullptr);
    without.setBook(itemData(book));
    // Without a url the Web row is hidden while Close stays visible.
    without.show();
    QVERIFY(without.controls()->row("Web")->isHidden());
    QVERIFY(!without.controls()->row("Close")->isHidden());
    QSignalSpy none(&without, &BookInfocard::openWebSignal);
    // A click on the hidden row must not emit openWebSignal.
    QTest::mouseClick(without.controls()->row("Web"), Qt::LeftButton);
    QCOMPARE(none.count(), 0);

    // The address goes out exactly as the description gave it; the view decides what to open.
    book->url = QStringLiteral("HTTP://Example.org/a b?x=1#frag");
    BookInfocard with(QPoint(), nullptr);
    with.setBook(itemData(book));
    with.show();
    QVERIFY(!with.controls()->row("Web")->isHidden());
    QSignalSpy spy(&with, &BookInfocard::openWebSignal);
    // Clicking the caption label inside the row emits once, with the url unchanged.
    QTest::mouseClick(with.controls()->row("Web")->findChild<QLabel *>("WebStr"), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toString(), book->url);
    // The space between icon and caption counts too.
    QWidget *row = with.controls()->row("Web");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 2, row->height() / 2));
    QCOMPARE(spy.count(), 2);
}

void TestBookInfocard::websiteOnlyForWebPages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");
    QTest::newRow("https") << "https://example.org/book" << true;
    QTest::newRow("http with spaces around") << "  http://example.org/  " << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("http without host") << "http:///etc/passwd" << false;
    QTest::newRow("no scheme") << "example.org/book" << false;
    QTest::newRow("ftp") << "ftp://example.org/book" << false;
}

void TestBookInfocard::websiteOnlyForWebPages()
{
    QFETCH(QString, address);
    QFETCH(bool, shown);
    auto book = std::make_shared<TBook>();
    book->url = address;
    BookInfocard card(QPoint(), nullptr);
    card.setBook(itemData(book));
    card.show();
    // A row that would do nothing when pressed is not there.
    QCOMPARE(card.controls()->row("Web")->isVisible(), shown);
    // The static webPage makes the same choice as the row. Surrounding spaces are accepted, but
    // only http or https with a host gives a valid result.
    QCOMPARE(BookInfocard::webPage(address).isValid(), shown);
}

void TestBookInfocard::sizeInTheLanguageShown()
{
    // 2560 × 1048576 + 524288 = 2684878848 bytes, shown as 2560.5 MB with the locale's decimal
    // separator.
    const qint64 bytes = qint64(2560) * (1 << 20) + (1 << 19);
    QCOMPARE(BookInfocard::sizeText(bytes, QLocale(QLocale::English)), QStringLiteral("2560.5 MB"));
    QCOMPARE(BookInfocard::sizeText(bytes, QLocale(QLocale::German)), QStringLiteral("2560,5 MB"));
    // Arabic digits, kept left to right inside a right-to-left label.
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    QCOMPARE(BookInfocard::sizeText(bytes, arabic),
             QChar(0x2066) + QStringLiteral("٢٥٦٠٫٥ MB") + QChar(0x2069));

    // The card takes the locale of the window it is in.
    QWidget window;
    window.setLocale(QLocale(QLocale::German));
    auto book = std::make_shared<TBook>();
    // The card gets no locale of its own, so it inherits the German window's. An empty record
    // gives 0 bytes, hence "0,0 MB".
    BookInfocard card(QPoint(), &window);
    card.setBook(itemData(book));
    QCOMPARE(label(card, "SizeStr"), QStringLiteral("0,0 MB"));
}

void TestBookInfocard::controls()
{
    BookInfocard card(QPoint(), nullptr);
    card.setBook(itemData(std::make_shared<TBook>()));
    card.show();
    // Both spies exist before either click, so each click is shown to emit only its own signal.
    QSignalSpy closed(&card, &BookInfocard::closeSignal);
    QSignalSpy deleted(&card, &BookInfocard::deleteSignal);
    QTest::mouseClick(card.controls()->row("Close")->findChild<QLabel *>("CloseBtn"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(deleted.count(), 0);
    QTest::mouseClick(card.controls()->row("Delete")->findChild<QLabel *>("DeleteStr"), Qt::LeftButton);
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(closed.count(), 1);
    // Each of the three icon labels must carry a 30 by 30 pixmap.
    for (const char *icon : {"CloseBtn", "WebBtn", "DeleteBtn"}) {
        const QLabel *label = card.controls()->findChild<QLabel *>(icon);
        QCOMPARE(label->pixmap().size(), QSize(30, 30));
    }
}

void TestBookInfocard::retranslation()
{
    // The catalogue is found under MIVO_BIN_DIR; a failed load reports the path it tried.
    const QString catalogue =
        qEnvironmentVariable("MIVO_BIN_DIR") + QStringLiteral("/translations/mivo_de_DE.qm");
    QTranslator german;
    QVERIFY2(german.load(catalogue), qPrintable(catalogue));
    BookInfocard card(QPoint(), nullptr);
    card.setBook(itemData(std::make_shared<TBook>()));
    // The English texts are captured first, so removing the translator can be checked without
    // hard-coding them.
    const QString englishTitle = label(card, "TitleLabel");
    const QString englishDelete = card.controls()->findChild<QLabel *>("DeleteStr")->text();

    // Widgets get the LanguageChange through the event loop, so processEvents runs before each
    // compare.
    QCoreApplication::installTranslator(&german);
    QCoreApplication::processEvents();
    QCOMPARE(label(card, "TitleLabel"), QStringLiteral("Titel:"));
    QCOMPARE(card.controls()->findChild<QLabel *>("DeleteStr")->text(), QStringLiteral("Löschen"));
    QCoreApplication::removeTranslator(&german);
    QCoreApplication::processEvents();
    QCOMPARE(label(card, "TitleLabel"), englishTitle);
    QCOMPARE(card.controls()->findChild<QLabel *>("DeleteStr")->text(), englishDelete);
}

// QTEST_MAIN creates the application and runs the private slots in the order they are declared,
// initTestCase first.
QTEST_MAIN(TestBookInfocard)
#include "tst_bookinfocard.moc"
