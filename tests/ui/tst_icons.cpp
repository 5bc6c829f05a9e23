// The compiled-in resources: every icon the program shows, and every icon path its sources name,
// loads from the resources, with its 2× and 3× drawings; the Inter font is there under its alias and
// the program's own font set-up applies it.
#include "ui/applicationfont.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace
{

// The icons the windows, the infocard, the status badge and the library show, at the size each
// is displayed at (the widgets scale them to their labels without smoothing).
const QList<QPair<QString, QSize>> &shownIcons()
{
    static const QList<QPair<QString, QSize>> icons = {
        {":/data/icons/Buch.png", {192, 192}},
        {":/data/icons/broken_book.png", {192, 192}},
        {":/data/icons/Logo_Mivo_100x51.png", {100, 51}},
        {":/data/icons/mivo.png", {256, 256}},
        {":/data/icons/penupdate30.png", {30, 30}},
        {":/data/icons/download.png", {30, 30}},
        {":/data/icons/restart.png", {30, 30}},
        {":/data/icons/info_thin_30x30.png", {30, 30}},
        {":/data/icons/language_50x50.png", {50, 50}},
        {":/data/icons/log-file-icon.png", {30, 30}},
        {":/data/icons/bookControls/close.png", {30, 30}},
        {":/data/icons/bookControls/web.png", {30, 30}},
        {":/data/icons/bookControls/delete.png", {30, 30}},
        {":/data/icons/status/online.png", {25, 25}},
        {":/data/icons/status/sync.png", {25, 25}},
        {":/data/icons/status/offline.png", {25, 25}},
        {":/data/icons/status/serverbusy.png", {25, 25}},
    };
    return icons;
}

// Icon paths named anywhere in the program's sources and forms.
QSet<QString> referencedIcons()
{
    QSet<QString> found;
    const QString root = qEnvironmentVariable("MIVO_SOURCE_DIR");
    if (root.isEmpty())
        return found;
    static const QRegularExpression iconPath(QStringLiteral(":/data/icons/[A-Za-z0-9_./-]+\\.png"));
    for (const char *folder : {"app", "library", "view", "ui"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {"*.cpp", "*.h", "*.ui"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile source(it.next());
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            for (const QRegularExpressionMatch &match : iconPath.globalMatch(text))
                found.insert(match.captured());
        }
    }
    return found;
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    void sourcesAreScanned();
    void iconLoads_data();
    void iconLoads();
    void interFont();
};

void TestIcons::sourcesAreScanned()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("MIVO_SOURCE_DIR"),
             "run through ctest, which names the source tree");
    // The view picks these two pictures for a book's cover, so a scan that misses them is broken.
    const QSet<QString> found = referencedIcons();
    QVERIFY2(found.contains(":/data/icons/Buch.png"), qPrintable(QStringList(found.values()).join(' ')));
    QVERIFY(found.contains(":/data/icons/broken_book.png"));
}

void TestIcons::iconLoads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size"); // invalid: only referenced in the sources, any size will do

    QSet<QString> listed;
    for (const auto &[path, size] : shownIcons()) {
        QTest::newRow(qPrintable(path)) << path << size;
        listed.insert(path);
    }
    QStringList extra = referencedIcons().subtract(listed).values();
    extra.sort();
    for (const QString &path : extra)
        QTest::newRow(qPrintable(path)) << path << QSize();
}

void TestIcons::iconLoads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QVERIFY2(QFile::exists(path), "missing from the resources");
    const QPixmap pixmap(path);
    QVERIFY2(!pixmap.isNull(), "not a loadable picture");
    if (size.isValid())
        QCOMPARE(pixmap.size(), size);
    // A blank picture would load too; something must be drawn on it.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 128;
    QVERIFY2(opaque * 20 > image.width() * image.height(), "less than 5 % of the picture is drawn");

    // High-density screens get drawings of their own, at two and three times the size.
    if (!size.isValid())
        return;
    for (int scale : {2, 3}) {
        const QString scaled = path.chopped(4) + QStringLiteral("@%1x.png").arg(scale);
        QVERIFY2(QFile::exists(scaled), qPrintable(scaled + " is missing"));
        QCOMPARE(QPixmap(scaled).size(), size * scale);
    }
}

void TestIcons::interFont()
{
    QVERIFY(QFile::exists(QStringLiteral(":/data/fonts/Inter/InterVariable.ttf")));
    QVERIFY(applyApplicationFont());
    QCOMPARE(QApplication::font().family(), QStringLiteral("Inter"));
    QCOMPARE(QApplication::font().pointSize(), 14);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
