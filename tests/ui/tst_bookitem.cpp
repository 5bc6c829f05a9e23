// A book cell on its own: two-line elision of titles, the progress bar's showing and hiding,
// geometry for the standard cell, and a thumbnail that is decoded only when shown.
#include "ui/applicationfont.h"
#include "ui/bookitem.h"
#include "ui/elidetotwolines.h"
#include "view/tthumbnailiconengine.h"

#include <QImage>
#include <QLabel>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

namespace
{
int lineCount(const QString &text, const QLabel *label)
{
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(label->contentsRect().width());
        ++lines;
    }
    layout.endLayout();
    return lines;
}
} // namespace

class TestBookItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void elision_data();
    void elision();
    void geometry();
    void progress();
    void thumbnailDecodedWhenShown();
};

void TestBookItem::initTestCase()
{
    // Titles are measured in the font the program shows them in.
    QVERIFY(applyApplicationFont());
}

namespace
{
enum class Cut {
    None,    // shown as it is
    Words,   // cut after a whole word, " …"
    Letters, // a word too wide for a line, or a script without spaces: cut between letters, "…"
    Broken,  // no cut, but a word too wide for a line broken between letters
};

QString withoutSpaces(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}
} // namespace
Q_DECLARE_METATYPE(Cut)

void TestBookItem::elision_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Cut>("cut");
    QTest::newRow("fits") << "Short title" << Cut::None;
    QTest::newRow("exactly empty") << "" << Cut::None;
    QTest::newRow("two lines, descenders on the second") << "Piggy and the Jolly Gypsy Queen" << Cut::None;
    QTest::newRow("long")
        << "The adventures of a small dragon who wanted to read every book in the great library of the north"
        << Cut::Words;
    QTest::newRow("long, second line ends inside a word")
        << "Supercalifragilistic expialidocious extraordinarily incomprehensible characteristically "
           "unbelievable"
        << Cut::Words;
    QTest::newRow("German compound")
        << "Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen" << Cut::Letters;
    QTest::newRow("German compound after a short word")
        << "Die Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichen" << Cut::Letters;
    QTest::newRow("German compound that fits two lines") << "Donaudampfschifffahrtsgesellschaft" << Cut::Broken;
    QTest::newRow("Chinese") << "小熊和他的朋友们在大森林里的奇妙冒险故事全集第一卷" << Cut::Letters;
    QTest::newRow("Chinese, short") << "小熊的冒险故事" << Cut::None;
    QTest::newRow("Arabic") << "مغامرات الدب الصغير الذي أراد أن يقرأ كل الكتب في المكتبة الكبيرة" << Cut::Words;
    QTest::newRow("Russian") << "Необыкновенные приключения маленького медвежонка в большом заснеженном лесу"
                             << Cut::Words;
}

void TestBookItem::elision()
{
    QFETCH(QString, text);
    QFETCH(Cut, cut);
    QLabel label;
    label.setWordWrap(true);
    label.setTextFormat(Qt::PlainText);
    label.setFixedWidth(176);
    const QString result = elideToTwoLines(text, &label);
    // The label shows it on at most two lines, none wider than itself.
    label.setText(result);
    QVERIFY2(label.heightForWidth(176) <= 2 * label.fontMetrics().lineSpacing(), qPrintable(result));
    const QRect lines = label.fontMetrics().boundingRect(QRect(0, 0, 176, 10000), Qt::TextWordWrap, result);
    QVERIFY2(lines.width() <= 176, qPrintable(result));
    QVERIFY(lineCount(result, &label) <= 2);

    const QString wordEllipsis = QStringLiteral(" \u2026");
    switch (cut) {
    case Cut::None:
        QCOMPARE(result, text);
        return;
    case Cut::Words: {
        QVERIFY2(result.endsWith(wordEllipsis), qPrintable(result));
        const QString kept = result.chopped(2);
        // Cut after a whole word: what is kept is a prefix followed by a space in the original.
        QVERIFY(!kept.isEmpty());
        QVERIFY(text.startsWith(kept));
        QCOMPARE(text.at(kept.size()), QLatin1Char(' '));
        QVERIFY(lineCount(text, &label) > 2);
        // The second line holds words, not the ellipsis alone.
        QCOMPARE(lineCount(kept, &label), 2);
        return;
    }
    case Cut::Letters:
        QVERIFY2(result.endsWith(QChar(0x2026)) && !result.endsWith(wordEllipsis), qPrintable(result));
        QVERIFY2(withoutSpaces(text).startsWith(withoutSpaces(result.chopped(1))), qPrintable(result));
        // Both lines are used.
        QVERIFY2(label.heightForWidth(176) > label.fontMetrics().lineSpacing(), qPrintable(result));
        return;
    case Cut::Broken:
        QVERIFY2(result.contains(QLatin1Char('\n')), qPrintable(result));
        QCOMPARE(withoutSpaces(result), withoutSpaces(text));
        return;
    }
}

void TestBookItem::geometry()
{
    QWidget parent;
    BookItem cell(QRect(20, 30, 192, 256), &parent);
    QCOMPARE(cell.geometry(), QRect(20, 30, 192, 256));
    QCOMPARE(cell.findChild<QLabel *>("icon")->size(), QSize(188, 188));
    QCOMPARE(cell.findChild<QWidget *>("progressBar")->size(), QSize(176, 8));
    QCOMPARE(cell.findChild<QLabel *>("label")->width(), 176);
    // All the room between picture and bar (256 - 2 - 188 - 2 - 2 - 8 - 2): two lines of the
    // program's font, descenders included.
    QCOMPARE(cell.findChild<QLabel *>("label")->maximumHeight(), 52);
    QVERIFY(cell.findChild<QLabel *>("label")->maximumHeight() >= 2 * cell.fontMetrics().lineSpacing());
    QCOMPARE(cell.findChild<QLabel *>("label")->textFormat(), Qt::PlainText);
}

void TestBookItem::progress()
{
    QWidget parent;
    BookItem cell(QRect(0, 0, 192, 256), &parent);
    parent.show();
    cell.setProgress(0);
    QVERIFY(cell.isProgressShown());
    cell.setProgress(57);
    QVERIFY(cell.isProgressShown());
    QCOMPARE(cell.progress(), 57);
    cell.setProgress(100);
    QVERIFY(!cell.isProgressShown());
    cell.setProgress(0);
    QVERIFY(cell.isProgressShown());
    QCOMPARE(cell.progress(), 0);
}

void TestBookItem::thumbnailDecodedWhenShown()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("00001_en.png");
    QImage cover(600, 800, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    QVERIFY(cover.save(path));
    const QIcon icon(new TThumbnailIconEngine(path));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.actualSize(QSize(192, 192)), QSize(144, 192));
    QPixmapCache::clear();

    QWidget parent;
    BookItem cell(QRect(0, 0, 192, 256), &parent);
    cell.setThumbnail(icon);
    const QPixmap shown = cell.findChild<QLabel *>("icon")->pixmap();
    QCOMPARE(shown.size(), QSize(144, 192));
    QCOMPARE(shown.toImage().pixelColor(70, 90), QColor(Qt::darkCyan));

    // A picture replaced under the same path is read again by a new icon, not from the cache.
    cover.fill(Qt::darkRed);
    QVERIFY(cover.save(path));
    cell.setThumbnail(QIcon(new TThumbnailIconEngine(path)));
    QCOMPARE(cell.findChild<QLabel *>("icon")->pixmap().toImage().pixelColor(70, 90), QColor(Qt::darkRed));

    const QIcon missing(new TThumbnailIconEngine(dir.filePath("none.png")));
    QVERIFY(missing.isNull());
}

QTEST_MAIN(TestBookItem)
#include "tst_bookitem.moc"
