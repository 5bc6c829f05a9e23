// The status widgets: bar painting, the usage bar's byte arithmetic, the connection badge's
// states, the click feedback of ClickableLabel and ButtonWidget's press signal.
#include "ui/baseprogressbar.h"
#include "ui/buttonwidget.h"
#include "ui/clickablelabel.h"
#include "ui/tconnectionwidget.h"
#include "ui/tmainprogressbar.h"
#include "view/tstyleconstants.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTranslator>
#include <QtTest>

// Tests the status widgets one at a time against pixels, texts and child geometry. The English
// catalogue is installed once for the whole run; the one test that installs the German catalogue
// removes it again at its end so the later tests see English. The connection badge tests give a
// bare TConnectionWidget two child labels named mConnectionLabel and mConnectionIcon, at the
// positions of the form, and then read back what setStatus and setSynchronizing did to them.
// Colours are compared with the values of the TStyleConstants instance, not with literals.
class TestStatusWidgets : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void barFill_data();
    void barFill();
    void usageBar_data();
    void usageBar();
    void connectionBadge_data();
    void connectionBadge();
    void connectionBadgeGrowsAndMirrors();
    void clickableLabelFades();
    void buttonWidgetPress();

private:
    QTranslator mTranslator;
};

// The translator is a member so that it outlives every test; installTranslator keeps only a
// pointer to it.
void TestStatusWidgets::initTestCase()
{
    // The real English catalogue: the badge shows its texts without the "&" marker.
    QVERIFY(mTranslator.load(qEnvironmentVariable("MIVO_BIN_DIR") + "/translations/mivo_en_US.qm"));
    QCoreApplication::installTranslator(&mTranslator);
}

// filled is the number of columns expected in the fill colour, truncated: 176 at 24 gives 42.24,
// so 42; 101 at 50 gives 50.5, so 50.
void TestStatusWidgets::barFill_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("176 wide at 24") << 176 << 24 << 42 << false;
    QTest::newRow("empty track") << 176 << 0 << 0 << false;
    QTest::newRow("full") << 200 << 100 << 200 << false;
    QTest::newRow("half of 101") << 101 << 50 << 50 << false;
    QTest::newRow("right to left, 176 wide at 24") << 176 << 24 << 42 << true;
    QTest::newRow("right to left, full") << 200 << 100 << 200 << true;
}

void TestStatusWidgets::barFill()
{
    QFETCH(int, width);
    QFETCH(int, value);
    QFETCH(int, filled);
    QFETCH(bool, rightToLeft);
    BaseProgressBar bar;
    bar.resize(width, 20);
    bar.setValue(value);
    if (rightToLeft)
        bar.setLayoutDirection(Qt::RightToLeft);

    const QImage image = bar.grab().toImage();
    const TStyleConstants &style = TStyleConstants::instance();
    const int y = 10; // middle row: clear of the rounded corners
    // The fill's last column is lilac, the next one the track's grey; mirrored right to left.
    auto at = [&](int x) { return image.pixelColor(rightToLeft ? width - 1 - x : x, y); };
    // Each check runs only where its column exists: at 0 there is no fill column, at full width no
    // track column, and with one filled column column 0 is the one already checked.
    if (filled > 0)
        QCOMPARE(at(filled - 1), style.barFillColor);
    if (filled < width)
        QCOMPARE(at(filled), style.barBackgroundColor);
    if (filled > 1)
        QCOMPARE(at(0), style.barFillColor);
    // No text, whatever the text settings say.
    bar.setTextVisible(true);
    // After turning text on, the grab must stay pixel for pixel the same as before.
    QCOMPARE(bar.grab().toImage(), image);
}

// The value is used times 100 over total, truncated: 16e9 of 64e9 gives 25, 999 of 1000 gives
// 99.9, so 99. Rows expecting 7 show inputs that leave the earlier value as it was.
void TestStatusWidgets::usageBar_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<int>("value"); // from a start value of 7

    QTest::newRow("a quarter of 64 GB") << qint64(64000000000) << qint64(16000000000) << 25;
    QTest::newRow("full") << qint64(1000) << qint64(1000) << 100;
    QTest::newRow("truncated towards zero") << qint64(1000) << qint64(999) << 99;
    QTest::newRow("total 0 counts as 1: 5000 ignored") << qint64(0) << qint64(50) << 7;
    QTest::newRow("used above total ignored") << qint64(100) << qint64(250) << 7;
    QTest::newRow("negative used ignored") << qint64(100) << qint64(-5) << 7;
}

void TestStatusWidgets::usageBar()
{
    QFETCH(qint64, total);
    QFETCH(qint64, used);
    QFETCH(int, value);
    TMainProgressBar bar;
    // Starting from 7, not 0, lets a rejected update be told apart from one that sets the bar to
    // 0.
    bar.setTotal(100);
    bar.setUsed(7);
    QCOMPARE(bar.value(), 7);
    bar.setTotal(total);
    bar.setUsed(used);
    QCOMPARE(bar.value(), value);
}

// Status 0, 1 and 2 are cast to TServerStatus; synchronising changes text and icon only when
// online, and only online turns the label green.
void TestStatusWidgets::connectionBadge_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("synchronizing");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("labelStyle");
    QTest::addColumn<bool>("online");

    const QString green = "#mConnectionLabel{color: #007a7c;}";
    const QString red = "#mConnectionLabel{color: #a74165;}";
    QTest::newRow("offline") << 0 << false << "Offline"
                             << "offline.png" << red << false;
    QTest::newRow("offline while synchronising") << 0 << true << "Offline"
                                                 << "offline.png" << red << false;
    QTest::newRow("online") << 1 << false << "Connected"
                            << "online.png" << green << true;
    QTest::newRow("online, synchronising") << 1 << true << "Synchronizing"
                                           << "sync.png" << green << true;
    QTest::newRow("busy") << 2 << false << "Server busy"
                          << "serverbusy.png" << red << false;
    QTest::newRow("busy while synchronising") << 2 << true << "Server busy"
                                              << "serverbusy.png" << red << false;
}

void TestStatusWidgets::connectionBadge()
{
    QFETCH(int, status);
    QFETCH(bool, synchronizing);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, labelStyle);
    QFETCH(bool, online);

    // The badge gets its children by hand, named and placed as in the form: a 190 by 36 badge, the
    // label at 30,4 and the icon at 10,7.
    TConnectionWidget badge;
    badge.resize(190, 36);
    auto *label = new QLabel(&badge);
    label->setObjectName("mConnectionLabel");
    label->setGeometry(30, 4, 150, 27);
    auto *iconLabel = new QLabel(&badge);
    iconLabel->setObjectName("mConnectionIcon");
    iconLabel->setGeometry(10, 7, 25, 25);

    badge.setStatus(TServerStatus(status));
    badge.setSynchronizing(synchronizing);
    const QImage image = badge.grab().toImage();

    const TStyleConstants &style = TStyleConstants::instance();
    const QColor fill = online ? style.onlineColor : style.offlineColor;
    QCOMPARE(badge.fillColor(), fill);
    // Column 4 of the middle row lies left of the icon and label, so it shows the badge's own
    // fill.
    QCOMPARE(image.pixelColor(4, 18), fill);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->styleSheet(), labelStyle);
    QVERIFY2(iconLabel->property("mivoIconPath").toString().endsWith("/status/" + icon),
             qPrintable(iconLabel->property("mivoIconPath").toString()));
    QCOMPARE(iconLabel->pixmap().size(), QSize(25, 25));

    // The badge carries a drop shadow offset 1 right and 3 down, blurred 6, in the style's shadow
    // colour.
    auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(badge.graphicsEffect());
    QVERIFY(shadow);
    QCOMPARE(shadow->offset(), QPointF(1, 3));
    QCOMPARE(shadow->blurRadius(), 6.0);
    QCOMPARE(shadow->color(), style.shadowColor);
}

void TestStatusWidgets::connectionBadgeGrowsAndMirrors()
{
    TConnectionWidget badge;
    auto *label = new QLabel(&badge);
    label->setObjectName("mConnectionLabel");
    label->setGeometry(30, 4, 150, 27);
    auto *icon = new QLabel(&badge);
    icon->setObjectName("mConnectionIcon");
    icon->setGeometry(10, 7, 25, 25);
    badge.setMinimumSize(190, 36);
    badge.setStatus(TServerStatus::Online);
    badge.resize(badge.minimumSize());
    // The English text keeps the form's places.
    QCOMPARE(badge.minimumWidth(), 190);
    QCOMPARE(label->geometry(), QRect(30, 4, 150, 27));

    // A longer text widens its label and, with it, the badge.
    QTranslator german;
    QVERIFY(german.load(qEnvironmentVariable("MIVO_BIN_DIR") + "/translations/mivo_de_DE.qm"));
    QCoreApplication::installTranslator(&german);
    badge.setStatus(TServerStatus::Busy);
    label->setFont(QFont(label->font().family(), 30));
    // The status is set again after the font grows to 30 points; this is the call whose
    // measurements are checked below.
    badge.setStatus(TServerStatus::Busy);
    QCOMPARE(label->text(), QStringLiteral("Server ausgelastet"));
    const int needed = label->sizeHint().width();
    QVERIFY(needed > 150);
    // Padded on both sides, so that a centred text stays clear of the icon.
    QCOMPARE(badge.minimumWidth(), 30 + needed + 20 + 10);
    badge.resize(badge.minimumSize());
    QCOMPARE(label->geometry(), QRect(30, 4, needed + 20, 27));

    // Right to left, icon and text change sides.
    badge.setLayoutDirection(Qt::RightToLeft);
    // Mirrored: the icon sits 10 from the right edge, and the label ends 30 from it; right() is
    // inclusive, hence the minus 1.
    QCOMPARE(icon->x(), badge.width() - 10 - 25);
    QCOMPARE(label->geometry().right(), badge.width() - 30 - 1);
    badge.setLayoutDirection(Qt::LeftToRight);
    QCOMPARE(icon->x(), 10);
    QCOMPARE(label->x(), 30);
    // Removed so the tests after this one see the English texts again.
    QCoreApplication::removeTranslator(&german);
}

void TestStatusWidgets::clickableLabelFades()
{
    ClickableLabel label;
    label.resize(30, 30);
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QCOMPARE(label.opacityEffect()->opacity(), 1.0);

    // Press, release, press: two clicks mean clicked fires on the press, since the second press
    // has no release.
    QTest::mousePress(&label, Qt::LeftButton);
    QTest::mouseRelease(&label, Qt::LeftButton);
    QTest::mousePress(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
    // Two overlapping fade-ins, each from half opacity.
    QCOMPARE(label.findChildren<QPropertyAnimation *>().size(), 2);
    // Each press starts its own fade-in from half opacity, so both animations are alive at once
    // and the opacity is still below 0.75.
    QVERIFY(label.opacityEffect()->opacity() < 0.75);
    // Back to fully opaque after 150 ms; the animations delete themselves.
    QTRY_COMPARE_WITH_TIMEOUT(label.opacityEffect()->opacity(), 1.0, 2000);
    // The count falls to 0 because each finished animation is deleted and stops being a child of
    // the label.
    QTRY_COMPARE_WITH_TIMEOUT(label.findChildren<QPropertyAnimation *>().size(), 0, 2000);
}

void TestStatusWidgets::buttonWidgetPress()
{
    ButtonWidget row;
    row.resize(200, 40);
    auto *caption = new QLabel("Delete", &row);
    caption->setGeometry(40, 0, 100, 40);
    row.show();
    // Waiting for exposure makes the synthetic presses reach a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QSignalSpy pressed(&row, &ButtonWidget::pressedSignal);
    // Point 5,5 is left of the caption, which starts at x 40.
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(pressed.count(), 1);
    // A press on the caption label reaches the row.
    QTest::mousePress(caption, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(pressed.count(), 2);
}

QTEST_MAIN(TestStatusWidgets)
#include "tst_statuswidgets.moc"
