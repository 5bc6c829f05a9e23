// Where the window opens: the placement rules on their own, and the real mivo program on small
// and scaled offscreen screens, whose window must lie inside the screen. The program's widget
// tree is read through the mivoprobe plugin. No pen is needed: the window opens without one.
#include "testenv.h"
#include "ui/popupdialog.h"
#include "ui/tmainwidget.h"
#include "widgetprobefile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtMath>
#include <QtTest>
#include <csignal>

class TestWindowPlace : public QObject
{
    Q_OBJECT
private slots:
    void defaultGeometry_data();
    void defaultGeometry();
    void fittedGeometry_data();
    void fittedGeometry();
    void popupCentredOverWindow_data();
    void popupCentredOverWindow();
    void realProgramFitsScreen_data();
    void realProgramFitsScreen();
};

void TestWindowPlace::defaultGeometry_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    // 1366 × 768 at 125 % is 1093 × 614 logical pixels: the screen wins over 1200 × 600.
    QTest::newRow("1366x768 at 125 %, panel at the bottom")
        << QSize(1093, 614) << QRect(0, 0, 1093, 584) << QRect(0, 0, 1093, 584);
    QTest::newRow("1024x600, panel at the top")
        << QSize(1024, 600) << QRect(0, 27, 1024, 573) << QRect(0, 27, 1024, 573);
    QTest::newRow("full HD: the usual size, centred")
        << QSize(1920, 1080) << QRect(0, 0, 1920, 1040) << QRect(360, 196, 1200, 648);
    QTest::newRow("second screen to the right")
        << QSize(1920, 1080) << QRect(1920, 0, 1920, 1080) << QRect(2280, 216, 1200, 648);
}

void TestWindowPlace::defaultGeometry()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    const QRect place = TMainWidget::defaultGeometry(screen, available);
    QCOMPARE(place, expected);
    QVERIFY(available.contains(place));
}

void TestWindowPlace::fittedGeometry_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    const QRect screen(0, 0, 1920, 1040);
    QTest::newRow("inside: kept") << QRect(100, 80, 1200, 700) << screen << QRect(100, 80, 1200, 700);
    QTest::newRow("over the right edge: moved in")
        << QRect(1000, 80, 1200, 700) << screen << QRect(720, 80, 1200, 700);
    QTest::newRow("above the top: moved down")
        << QRect(10, -40, 800, 600) << screen << QRect(10, 0, 800, 600);
    QTest::newRow("larger than the screen: cut down")
        << QRect(-50, -50, 2500, 1500) << screen << QRect(0, 0, 1920, 1040);
    QTest::newRow("screen to the left of the primary")
        << QRect(-1500, 100, 1200, 700) << QRect(-1280, 0, 1280, 1024) << QRect(-1280, 100, 1200, 700);
}

void TestWindowPlace::fittedGeometry()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(TMainWidget::fittedGeometry(saved, available), expected);
}

void TestWindowPlace::popupCentredOverWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("window on the right half")
        << QRect(960, 0, 960, 1040) << QRect(0, 0, 1920, 1040) << QRect(1190, 320, 500, 400);
    QTest::newRow("window on a second screen")
        << QRect(2000, 100, 1200, 648) << QRect(1920, 0, 1920, 1080) << QRect(2350, 224, 500, 400);
    QTest::newRow("window hanging off the bottom: popup kept on the screen")
        << QRect(0, 800, 1200, 648) << QRect(0, 0, 1920, 1040) << QRect(350, 640, 500, 400);
}

void TestWindowPlace::popupCentredOverWindow()
{
    QFETCH(QRect, window);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);
    QCOMPARE(PopupDialog::centredOver(QSize(500, 400), window, available), expected);
}

void TestWindowPlace::realProgramFitsScreen_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("scale");
    QTest::newRow("1366x768 at 125 %") << QSize(1366, 768) << "1.25";
    QTest::newRow("1024x600") << QSize(1024, 600) << "1";
    QTest::newRow("3840x2160 at 200 %") << QSize(3840, 2160) << "2";
}

void TestWindowPlace::realProgramFitsScreen()
{
    QFETCH(QSize, pixels);
    QFETCH(QString, scale);
    QTemporaryDir work;
    QVERIFY(work.isValid());

    QJsonObject screen{
        {"name", "Small"},           {"x", 0},           {"y", 0},           {"width", pixels.width()},
        {"height", pixels.height()}, {"logicalDpi", 96}, {"logicalBpi", 96}, {"dpr", 1}};
    QFile config(work.filePath("screens.json"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    config.close();

    QProcess mivo;
    // Nothing listens on the discard port: the window opens offline.
    QVERIFY(TestSupport::prepareMivoRun(mivo, work.path(), "127.0.0.1:9"));
    QProcessEnvironment env = mivo.processEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    env.insert("QT_SCALE_FACTOR", scale);
    mivo.setProcessEnvironment(env);
    const TestSupport::WidgetProbeFile probe(work.filePath("probe.txt"));
    probe.attachTo(mivo);
    mivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mivo.start();
    QVERIFY(mivo.waitForStarted(10000));
    auto stop = qScopeGuard([&mivo] {
        mivo.terminate();
        if (!mivo.waitForFinished(10000)) {
            mivo.kill();
            mivo.waitForFinished(5000);
        }
    });

    // The window's place as the probe sees it. The offscreen platform draws a 2-pixel frame
    // around it, which must fit too.
    auto windowRect = [&probe]() -> QRect {
        const TestSupport::ProbedWidget window = probe.widget("TMainWidget");
        return window.visible ? window.geometry.adjusted(-2, -2, 2, 2) : QRect();
    };
    QTRY_VERIFY_WITH_TIMEOUT(windowRect().isValid(), 60000);
    // The layout settles after the first show: read the place once it no longer changes.
    QRect place = windowRect();
    QTest::qWait(1000);
    QTRY_COMPARE_WITH_TIMEOUT(windowRect(), place = windowRect(), 5000);

    const double factor = scale.toDouble();
    const QRect logicalScreen(0, 0, qCeil(pixels.width() / factor), qCeil(pixels.height() / factor));
    QVERIFY2(logicalScreen.contains(place),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(place.x())
                            .arg(place.y())
                            .arg(place.width())
                            .arg(place.height())
                            .arg(logicalScreen.width())
                            .arg(logicalScreen.height())));
    // Not a postage stamp either: the usual size where it fits, else the screen's width.
    // (Give or take the frame, and a scaled screen's logical width, which may round either way.)
    const int usual = qMin(logicalScreen.width(), qMax(1200, logicalScreen.width() * 40 / 100));
    QVERIFY2(qAbs(place.width() - usual) <= 4, qPrintable(QString::number(place.width())));
}

QTEST_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
