// The main window's form and place: its widgets, texts and pictures as the form and the
// catalogue give them, the size it takes on the test's small screen, and the place it is given
// back after a restart, also when its screen has gone.
#include "mainwidgetfixture.h"
#include "testground.h"
#include "ui/clickablelabel.h"
#include "ui/tbookview.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

class TestMainWidgetForm : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void form();
    void fillsSmallScreen();
    void rememberedPlace();
    void placeOfVanishedScreen();
};

void TestMainWidgetForm::form()
{
    QCOMPARE(mWindow->objectName(), QStringLiteral("TMainWidget"));
    QCOMPARE(mWindow->windowTitle(), QStringLiteral("Mivo"));
    // The least size is the contents' (not the form's fixed 600 pixels of height): it fits a
    // 1024 × 600 screen with a panel and a window frame.
    QVERIFY2(mWindow->minimumWidth() <= 1000 && mWindow->minimumHeight() <= 540,
             qPrintable(QString("%1x%2").arg(mWindow->minimumWidth()).arg(mWindow->minimumHeight())));
    QCOMPARE(mWindow->minimumSize(), mWindow->layout()->minimumSize());
    QVERIFY(mWindow->styleSheet().contains("#TMainWidget {background-color: white;}"));
    QVERIFY(!mWindow->windowIcon().isNull());
    QVERIFY(child<TBookView>("mBookView")->styleSheet().contains("rgb(163,162,202)"));
    QCOMPARE(child<TBookView>("mBookView")->viewMode(), QListView::IconMode);
    QCOMPARE(child<QWidget>("TitleBar")->maximumHeight(), 50);
    QCOMPARE(child<QWidget>("infoBar")->maximumHeight(), 100);

    // Texts from the catalogue, pixmaps at their labels' sizes; update icons hidden.
    QCOMPARE(child<QLabel>("mCapacityLabel")->text(), QStringLiteral("Used"));
    QCOMPARE(child<QLabel>("mFreeLabel")->text(), QStringLiteral("Free"));
    QCOMPARE(child<ClickableLabel>("AboutIcon")->toolTip(), QStringLiteral("About"));
    QCOMPARE(child<ClickableLabel>("RestartIcon")->toolTip(), QStringLiteral("Restart"));
    QCOMPARE(child<ClickableLabel>("UpdateSWIcon")->toolTip(), QStringLiteral("App update available"));
    QCOMPARE(child<ClickableLabel>("UpdateCDFSIcon")->toolTip(), QStringLiteral("Pen update available"));
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("English"));
    for (const char *name : {"AboutIcon", "RestartIcon", "UpdateSWIcon", "UpdateCDFSIcon"})
        QCOMPARE(child<QLabel>(name)->pixmap().size(), QSize(30, 30));
    QCOMPARE(child<QLabel>("TitleBarIcon")->pixmap().size(), QSize(100, 51));
    QCOMPARE(child<QLabel>("languageIcon")->pixmap().size(), QSize(50, 50));
    QVERIFY(!child<QLabel>("UpdateSWIcon")->isVisible());
    QVERIFY(!child<QLabel>("UpdateCDFSIcon")->isVisible());
    QVERIFY(!child<QPushButton>("pushButton")->isEnabled());

    // The badge reaches "Connected" with the local server up.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("mConnectionLabel")->text(), QStringLiteral("Connected"), 20000);

    // The restart icon starts a reset cycle in the main manager.
    QSignalSpy reset(&mWindow->mainManager(), &TMainManager::resetSignal);
    QTest::mousePress(child<QLabel>("RestartIcon"), Qt::LeftButton);
    QCOMPARE(reset.count(), 1);
}

void TestMainWidgetForm::fillsSmallScreen()
{
    // The test screen is smaller than the usual size: the window fills it, frame included.
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary->availableGeometry();
    QTRY_VERIFY2(available.contains(mWindow->frameGeometry()),
                 qPrintable(QString("frame %1,%2 %3x%4")
                                .arg(mWindow->frameGeometry().x())
                                .arg(mWindow->frameGeometry().y())
                                .arg(mWindow->frameGeometry().width())
                                .arg(mWindow->frameGeometry().height())));
    const QSize expected = TMainWidget::defaultGeometry(primary->size(), available).size();
    QVERIFY(qAbs(mWindow->frameGeometry().width() - expected.width()) <= 4);
    QVERIFY(qAbs(mWindow->frameGeometry().height() - expected.height()) <= 4);
}

void TestMainWidgetForm::rememberedPlace()
{
    const QRect available = mWindow->screen()->availableGeometry();
    const QSize size = mWindow->minimumSizeHint().boundedTo(available.size() - QSize(30, 30));
    mWindow->resize(size);
    mWindow->move(available.topLeft() + QPoint(20, 10));
    QTRY_COMPARE(mWindow->pos(), available.topLeft() + QPoint(20, 10));
    const QRect place(mWindow->pos(), mWindow->size());
    mWindow->close();
    QVERIFY(QFile::exists(TMainWidget::geometrySettingsPath()));
    // Kept on this computer, not in the settings store on the pen.
    QVERIFY(!TMainWidget::geometrySettingsPath().startsWith(TestSupport::ground().pen().penRootPath()));

    reopenWindow();
    QCOMPARE(QRect(mWindow->pos(), mWindow->size()), place);
    QVERIFY(!mWindow->isMaximized());

    // A maximised window comes back maximised, and twice in a row still to its normal place:
    // it does not creep down by its frame's height at each start.
    for (int start = 0; start < 2; ++start) {
        mWindow->showMaximized();
        QTRY_VERIFY(mWindow->isMaximized());
        mWindow->close();
        reopenWindow();
        QVERIFY(mWindow->isMaximized());
    }
    mWindow->showNormal();
    QTRY_VERIFY(!mWindow->isMaximized());
    QTRY_COMPARE(QRect(mWindow->pos(), mWindow->size()), place);
}

void TestMainWidgetForm::placeOfVanishedScreen()
{
    mWindow.reset();
    {
        QSettings saved(TMainWidget::geometrySettingsPath(), QSettings::IniFormat);
        saved.setValue("window/geometry", QRect(2500, 300, 500, 450));
        saved.setValue("window/screen", "a screen unplugged since");
        saved.setValue("window/maximized", false);
    }
    reopenWindow();
    // Its size kept (as far as the form allows), centred on the primary screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(available.contains(mWindow->frameGeometry()));
    const QPoint offCentre = mWindow->frameGeometry().center() - available.center();
    QVERIFY2(offCentre.manhattanLength() <= 6,
             qPrintable(QString("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetForm, QApplication)
#include "tst_mainwidgetform.moc"
