// At 200 % (QT_SCALE_FACTOR=2): an icon label is painted from the icon's 2× drawing, pixel for
// pixel, not from the 1× drawing blown up; in-between ratios take the next larger drawing; a
// cover is decoded at twice its cell size.
#include "ui/sharppixmap.h"
#include "view/tthumbnailloader.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace
{

// How many pixels of two pictures of the same size differ by more than a rounding step.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 ||
                qAbs(qBlue(p) - qBlue(q)) > 2)
                ++count;
        }
    }
    return count;
}

// The drawing as it looks on the label's white background.
QImage onWhite(const QImage &drawing)
{
    QImage image(drawing.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // Pixel for pixel: an "@2x" file loads with a device pixel ratio of 2, which drawImage honours.
    QImage pixels = drawing;
    pixels.setDevicePixelRatio(1.0);
    QPainter painter(&image);
    painter.drawImage(0, 0, pixels);
    return image;
}

} // namespace

class TestHighDensity : public QObject
{
    Q_OBJECT
private slots:
    void labelShowsTwiceDrawing_data();
    void labelShowsTwiceDrawing();
    void drawingForRatio_data();
    void drawingForRatio();
    void coverDecodedForRatio();
};

void TestHighDensity::labelShowsTwiceDrawing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("restart icon") << ":/data/icons/restart.png" << QSize(30, 30);
    QTest::newRow("logo") << ":/data/icons/Logo_Mivo_100x51.png" << QSize(100, 51);
    QTest::newRow("status badge icon") << ":/data/icons/status/online.png" << QSize(25, 25);
}

void TestHighDensity::labelShowsTwiceDrawing()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    QLabel label;
    label.setStyleSheet("QLabel { background: white; border: none; margin: 0; padding: 0; }");
    label.setFixedSize(size);
    label.setPixmap(sharpPixmap(path, size, label.devicePixelRatioF()));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    const QImage painted = label.grab().toImage();
    QCOMPARE(painted.size(), size * 2);
    const QString twice = path.chopped(4) + "@2x.png";
    QCOMPARE(differingPixels(painted, onWhite(QImage(twice))), 0);
    // The 1× drawing blown up would look different: the comparison can tell.
    const QImage blownUp = QImage(path).scaled(size * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QVERIFY(differingPixels(painted, onWhite(blownUp)) > 10);
}

void TestHighDensity::drawingForRatio_data()
{
    QTest::addColumn<qreal>("dpr");
    QTest::addColumn<QString>("file");
    QTest::newRow("100 %") << 1.0 << ":/data/icons/download.png";
    QTest::newRow("125 %") << 1.25 << ":/data/icons/download@2x.png";
    QTest::newRow("200 %") << 2.0 << ":/data/icons/download@2x.png";
    QTest::newRow("250 %") << 2.5 << ":/data/icons/download@3x.png";
    QTest::newRow("400 %: the largest there is") << 4.0 << ":/data/icons/download@3x.png";
}

void TestHighDensity::drawingForRatio()
{
    QFETCH(qreal, dpr);
    QFETCH(QString, file);
    QCOMPARE(sharpPixmapFile(":/data/icons/download.png", dpr), file);
    const QPixmap pixmap = sharpPixmap(":/data/icons/download.png", QSize(30, 30), dpr);
    QCOMPARE(pixmap.devicePixelRatio(), dpr);
    QCOMPARE(pixmap.size(), (QSizeF(30, 30) * dpr).toSize());
}

void TestHighDensity::coverDecodedForRatio()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cover.png");
    QImage cover(600, 600, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    QVERIFY(cover.save(path));

    TThumbnailLoader *loader = TThumbnailLoader::instance();
    QSignalSpy loaded(loader, &TThumbnailLoader::loaded);
    QPixmap pixmap;
    QCOMPARE(loader->pixmap(path, 1, QSize(188, 188), &pixmap, 2.0), TThumbnailLoader::Result::Pending);
    QVERIFY(loaded.wait(10000));
    QCOMPARE(loader->pixmap(path, 1, QSize(188, 188), &pixmap, 2.0), TThumbnailLoader::Result::Ready);
    QCOMPARE(pixmap.size(), QSize(376, 376));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(188, 188));
}

int main(int argc, char *argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHighDensity test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_highdensity.moc"
