// A book cell on its own: two-line elision of titles, the progress bar's showing and hiding,
// geometry for the standard cell, and a thumbnail that is decoded only when shown.
#include "ui/bookitem.h"
#include "ui/elidetotwolines.h"
#include "ui/tthumbnailiconengine.h"

#include <QImage>
#include <QLabel>
#include <QPixmapCache>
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
    void elision_data();
    void elision();
    void geometry();
    void progress();
    void thumbnailDecodedWhenShown();
};

void TestBookItem::elision_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shortened");
    QTest::newRow("fits") << "Short title" << false;
    QTest::newRow("exactly empty") << "" << false;
    QTest::newRow("long")
        << "The adventures of a small dragon who wanted to read every book in the great library of the north"
        << true;
    QTest::newRow("long, second line ends inside a word")
        << "Supercalifragilistic expialidocious extraordinarily incomprehensible characteristically "
           "unbelievable"
        << true;
}

void TestBookItem::elision()
{
    QFETCH(QString, text);
    QFETCH(bool, shortened);
    QLabel label;
    label.setWordWrap(true);
    label.setFixedWidth(176);
    const QString result = elideToTwoLines(text, &label);
    if (!shortened) {
        QCOMPARE(result, text);
        return;
    }
    QVERIFY2(result.endsWith(QStringLiteral(" \u2026")), qPrintable(result));
    const QString kept = result.chopped(2);
    // Cut after a whole word: what is kept is a prefix followed by a space in the original.
    QVERIFY(!kept.isEmpty());
    QVERIFY(text.startsWith(kept));
    QCOMPARE(text.at(kept.size()), QLatin1Char(' '));
    QVERIFY(lineCount(result, &label) <= 2);
    QVERIFY(lineCount(text, &label) > 2);
}

void TestBookItem::geometry()
{
    QWidget parent;
    BookItem cell(QRect(20, 30, 192, 256), &parent);
    QCOMPARE(cell.geometry(), QRect(20, 30, 192, 256));
    QCOMPARE(cell.findChild<QLabel *>("icon")->size(), QSize(188, 188));
    QCOMPARE(cell.findChild<QWidget *>("progressBar")->size(), QSize(176, 8));
    QCOMPARE(cell.findChild<QLabel *>("label")->width(), 176);
    QCOMPARE(cell.findChild<QLabel *>("label")->maximumHeight(), 44);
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
