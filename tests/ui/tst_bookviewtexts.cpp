// Book data fits the grid's cells and the card in every language, measured in the program's
// font on a 1024 × 600 screen: long titles, authors and publishers in every script the
// catalogues use are cut to their labels' room with an ellipsis, the whole text kept in a
// tooltip, and nothing runs past a label's side or bottom.
#include "bookviewfixture.h"
#include "textfit.h"
#include "ui/applicationfont.h"
#include "ui/bookinfocard.h"
#include "ui/bookitem.h"

#include <QDir>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

class TestBookViewTexts : public BookViewFixture
{
    Q_OBJECT
private slots:
    void bookDataFits_data();
    void bookDataFits();
};

namespace
{

struct BookText {
    const char *title;
    const char *author;
    const char *publisher;
};

// Long book data in each script of the catalogues (Latin with its accents, Cyrillic, Arabic,
// Chinese), German compounds, and a short title whose second line has descenders.
const BookText Books[] = {
    {"The Extraordinary Adventures of a Very Small Grey Elephant Who Wanted to Fly",
     "Bartholomew Featherstonehaugh-Cholmondeley", "Lantern House Children's Books International"},
    {"Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen", "Annemarie Schwarzenberger-Leutheusser",
     "Kinderbuchverlagsgesellschaft"},
    {"Die Rindfleischetikettierungsüberwachungsaufgabenübertragung der kleinen Raupe",
     "Friedrich Wilhelm von Hohenzollern-Sigmaringen", "Bilderbuchverlag Süddeutschland GmbH & Co. KG"},
    {"Les aventures extraordinaires de la petite souris qui voulait lire tous les livres du château",
     "Marie-Hélène de La Tour d'Auvergne", "Éditions du Petit Lutin Émerveillé"},
    {"¿Quién se ha llevado el queso de la pequeña ratita presumida del bosque?",
     "José María Fernández de Córdoba", "Ediciones Pequeño Búho Ilustrado"},
    {"Les aventures d'en Patufet i la seva família pel bosc encantat de Collserola",
     "Núria Puigdollers i Castellví", "Edicions de la Lluna Plena"},
    {"Le avventure straordinarie di Pinocchio e dei suoi amici nel paese dei balocchi",
     "Giovanni Battista Piermarini-Castelvetro", "Edizioni del Grillo Parlante"},
    {"As aventuras incríveis do pequeno jabuti que queria conhecer o mundo inteiro",
     "Conceição Aparecida de Albuquerque", "Editora Tartaruga Sabida"},
    {"Przygody małego niedźwiadka, który chciał przeczytać wszystkie książki w bibliotece",
     "Grzegorz Brzęczyszczykiewicz", "Wydawnictwo Źdźbło Trawy"},
    {"Küçük ayının kütüphanedeki bütün kitapları okumak isteyen inanılmaz maceraları",
     "Şükrü Gümüşpala Çağlayangil", "Gökkuşağı Çocuk Yayınları"},
    {"Необыкновенные приключения маленького медвежонка в большом заснеженном лесу",
     "Александра Константиновна Преображенская", "Издательство Детская Литература"},
    {"Неймовірні пригоди маленького їжачка, який хотів прочитати всі книжки",
     "Ярослава Володимирівна Григоришина", "Видавництво Старого Лева"},
    {"Невероятните приключения на малкото мече в голямата зимна гора", "Здравко Константинов Щерев",
     "Издателство Пухкаво Мече"},
    {"مغامرات الدب الصغير الذي أراد أن يقرأ كل الكتب في المكتبة الكبيرة", "عبد الرحمن بن عبد العزيز المنصوري",
     "دار الفراشة الملونة للنشر والتوزيع"},
    {"小熊和他的朋友们在大森林里的奇妙冒险故事全集第一卷", "欧阳紫萱和慕容晓峰以及他们的朋友们", "北京少年儿童出版社有限责任公司"},
    {"Piggy and the Jolly Gypsy Queen", "Gary Quigley", "Jaypee Young"},
};

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// shown is value, or value cut to fit: with an ellipsis at the end, or broken between the
// letters of a word too wide for a line.
bool isCutOf(const QString &shown, const QString &value)
{
    if (shown.endsWith(QChar(0x2026)))
        return true;
    QString joined = shown;
    return shown.contains(QLatin1Char('\n')) && joined.remove(QLatin1Char('\n')).simplified().remove(u' ') ==
                                                    QString(value).simplified().remove(u' ');
}

} // namespace

void TestBookViewTexts::bookDataFits_data()
{
    QTest::addColumn<QString>("catalogue");
    const QDir folder(qEnvironmentVariable("MIVO_BIN_DIR") + QStringLiteral("/translations"));
    const QStringList catalogues = folder.entryList({QStringLiteral("mivo_*.qm")}, QDir::Files, QDir::Name);
    QVERIFY2(catalogues.size() == 14, qPrintable(folder.path()));
    for (const QString &name : catalogues)
        QTest::newRow(qPrintable(name.mid(5).chopped(3))) << folder.filePath(name);
}

void TestBookViewTexts::bookDataFits()
{
    QFETCH(QString, catalogue);
    QVERIFY(applyApplicationFont());
    QTranslator language;
    QVERIFY2(language.load(catalogue), qPrintable(catalogue));
    QCoreApplication::installTranslator(&language);
    const auto removeLanguage = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
    QCoreApplication::processEvents();

    int id = 1;
    for (const BookText &book : Books) {
        mMirror->addBook(id, QStringLiteral("en"), text(book.title));
        mMirror->setBookCover(id, TBookCover::pending());
        mMirror->setBookProgress(id, id % 3 == 0 ? 40 : 100);
        auto record = std::make_shared<TBook>();
        record->name = text(book.title);
        record->author = text(book.author);
        record->publisher = text(book.publisher);
        record->bookVersion = QStringLiteral("12.3.4567-beta.2+build.20260101.long.version");
        record->url = QStringLiteral("https://example.org/book/%1").arg(id);
        mMirror->setBookRecord(id, record);
        ++id;
    }
    // The grid as the window shows it on a 1024 × 600 screen.
    mView->setStyleSheet(QStringLiteral("TBookView{border: 1px solid rgb(163,162,202);}"));
    showView(1002, 416);
    mView->setFocus();

    QStringList problems;
    QStringList seen;
    int cut = 0;
    QAbstractItemModel *model = mView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const int bookId = index.data(TBookModel::BookIdRole).toInt();
        const BookText &book = Books[bookId - 1];
        mView->setCurrentIndex(index);
        QTest::keyClick(mView.get(), Qt::Key_Return);
        QVERIFY(mView->infocard());
        QTRY_VERIFY(mView->cellWidget(index) && mView->cellWidget(index)->isVisible());
        // The cell's layout follows its new title at the next turn of the event loop.
        QCoreApplication::processEvents();
        BookItem *cell = mView->cellWidget(index);
        TextFit::findClippedTexts(cell, &problems, &seen);
        TextFit::findClippedTexts(mView->infocard(), &problems, &seen);
        // What did not fit is cut (mostly with an ellipsis); the whole of it is in the tooltip.
        const QString title = text(book.title);
        if (cell->title() != title) {
            ++cut;
            QVERIFY2(isCutOf(cell->title(), title), qPrintable(cell->title()));
            QCOMPARE(cell->toolTip(), title);
        }
        const BookInfocard *card = mView->infocard();
        const QList<QPair<const char *, QString>> values{{"TitleStr", title},
                                                           {"AuthorStr", text(book.author)},
                                                           {"PublisherStr", text(book.publisher)}};
        for (const auto &[name, value] : values) {
            const auto *label = card->findChild<QLabel *>(name);
            if (label->text() == value)
                continue;
            QVERIFY2(isCutOf(label->text(), value), qPrintable(label->text()));
            QCOMPARE(label->toolTip(), value);
        }
        mView->deleteInfocard();
    }
    // The long titles were cut, the short one was not.
    QCOMPARE(cut, int(std::size(Books)) - 1);
    QVERIFY(seen.size() > 10 * int(std::size(Books)));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

QTEST_MAIN(TestBookViewTexts)
#include "tst_bookviewtexts.moc"
