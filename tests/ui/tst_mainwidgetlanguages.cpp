// The main window's languages: the language menu, a change reaching every open window at once,
// the language in effect on a fresh pen, and right-to-left Arabic with its own digits.
#include "testground.h"
#include "mainwidgetfixture.h"
#include "ui/aboutdialog.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuaction.h"
#include "ui/languagemenuwidget.h"
#include "ui/languagemenuwidgetaction.h"
#include "ui/tbookview.h"
#include "ui/tconnectionwidget.h"
#include "ui/updatedialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

class TestMainWidgetLanguages : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void languageMenuOpensAndCloses();
    void chooseGerman();
    void freshPenShowsLanguageInEffect();
    void chooseArabic();
    void languageChangedWithoutMenu();
};

void TestMainWidgetLanguages::languageMenuOpensAndCloses()
{
    auto *selector = child<LanguageMenuWidget>("Language");
    QTest::mousePress(selector, Qt::LeftButton);
    QPointer<LanguageMenu> menu = selector->menu();
    QVERIFY(menu && menu->isVisible());
    QCOMPARE(menu->styleSheet(), LanguageMenu::MenuStyle);
    QVERIFY(menu->windowFlags() & Qt::NoDropShadowWindowHint);
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 14);
    auto *first = qobject_cast<LanguageMenuWidgetAction *>(actions.first());
    QVERIFY(first && first->entryWidget());
    QCOMPARE(first->entryWidget()->findChild<QLabel *>("Icon")->text(), QStringLiteral("EN"));
    QCOMPARE(first->entryWidget()->findChild<QLabel *>("Language")->text(), QStringLiteral("English"));
    QCOMPARE(first->entryWidget()->size(), QSize(200, 40));
    // Opens upwards: 14 entries of 40 pixels and 10 more above the info bar's top edge, but
    // never above the top of the screen.
    const QPoint infoBarTop = child<QWidget>("infoBar")->mapToGlobal(QPoint(0, 0));
    const int screenTop = selector->screen()->availableGeometry().top();
    QVERIFY(menu->geometry().top() >= screenTop);
    // (The offscreen platform gives every window a 2-pixel frame, which may shift the menu.)
    const QPoint offset = menu->pos() - QPoint(infoBarTop.x(), qMax(screenTop, infoBarTop.y() - 570));
    QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
             qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));

    // Hover style on an entry.
    LanguageMenuAction *entry = first->entryWidget();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(entry, &enter);
    QCOMPARE(entry->styleSheet(), LanguageMenuAction::HoverStyle);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(entry, &leave);
    QCOMPARE(entry->styleSheet(), LanguageMenuAction::NormalStyle);

    // A second press on the selector closes the menu and opens none.
    QTest::mousePress(selector, Qt::LeftButton);
    QVERIFY(!selector->menu());
    QTRY_VERIFY(menu.isNull());

    // A press on the menu's border closes it without switching; the menu goes.
    QTest::mousePress(selector, Qt::LeftButton);
    menu = selector->menu();
    QVERIFY(menu);
    QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(1, 1));
    QTRY_VERIFY(menu.isNull());
    QVERIFY(!selector->menu());
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Locale), QStringLiteral("en_US"));
}

void TestMainWidgetLanguages::chooseGerman()
{
    // Both dialogs open, so every window's texts can be checked.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openAboutDialog"));
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    emit mWindow->mainManager().updateAvailable(pen);
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openCDFSUpdateDialog"));
    AboutDialog *about = mWindow->aboutDialog();
    UpdateDialog *update = mWindow->updateDialog();
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("mConnectionLabel")->text(), QStringLiteral("Connected"), 20000);

    auto *selector = child<LanguageMenuWidget>("Language");
    QTest::mousePress(selector, Qt::LeftButton);
    QPointer<LanguageMenu> menu = selector->menu();
    QVERIFY(menu);
    LanguageMenuWidgetAction *german = nullptr;
    for (QAction *action : menu->actions()) {
        auto *entry = qobject_cast<LanguageMenuWidgetAction *>(action);
        if (entry && entry->languageRecord().locale == "de_DE")
            german = entry;
    }
    QVERIFY(german);
    QCOMPARE(german->entryWidget()->findChild<QLabel *>("Icon")->text(), QStringLiteral("DE"));
    QTest::mousePress(german->entryWidget()->findChild<QLabel *>("Language"), Qt::LeftButton);

    TGround &ground = TestSupport::ground();
    QCOMPARE(ground.settings().value(TSettingKey::Locale), QStringLiteral("de_DE"));
    QCOMPARE(ground.settings().value(TSettingKey::Language), QStringLiteral("Deutsch"));
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("Deutsch"));
    QTRY_VERIFY(menu.isNull());

    // The change reaches every window in the same turn of the event loop.
    QCoreApplication::processEvents();
    QCOMPARE(child<QLabel>("mCapacityLabel")->text(), QStringLiteral("Belegt"));
    QCOMPARE(child<QLabel>("mFreeLabel")->text(), QStringLiteral("Frei"));
    QCOMPARE(child<QLabel>("AboutIcon")->toolTip(), QStringLiteral("Info"));
    QCOMPARE(child<QLabel>("RestartIcon")->toolTip(), QStringLiteral("Neu starten"));
    QCOMPARE(child<QLabel>("UpdateSWIcon")->toolTip(), QStringLiteral("App-Update verfügbar"));
    QCOMPARE(child<QLabel>("UpdateCDFSIcon")->toolTip(), QStringLiteral("Stift-Update verfügbar"));
    child<QWidget>("mConnectionWidget")->repaint();
    // (A sync the window's workers just finished leaves the badge a moment later.)
    QTRY_COMPARE(child<QLabel>("mConnectionLabel")->text(), QStringLiteral("Verbunden"));
    // Numbers in German, whatever the computer's locale.
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512,0 MB"));

    QCOMPARE(about->windowTitle(), QStringLiteral("Info"));
    QCOMPARE(about->findChild<QLabel *>("SWLabel")->text(), QStringLiteral("Mivo-App-Version:"));
    QCOMPARE(about->findChild<QLabel *>("PenSWLabel")->text(), QStringLiteral("Stift-Softwareversion:"));
    QCOMPARE(about->findChild<QLabel *>("PenFWLabel")->text(), QStringLiteral("Stift-Firmwareversion:"));
    QCOMPARE(about->findChild<QLabel *>("SerialLabel")->text(), QStringLiteral("Stift-Seriennummer:"));
    QCOMPARE(about->findChild<QPushButton *>("UpdateMivo")->text(), QStringLiteral("Mivo aktualisieren"));
    QCOMPARE(about->findChild<QPushButton *>("UpdateCDFS")->text(), QStringLiteral("Stift aktualisieren"));
    QCOMPARE(about->findChild<QPushButton *>("OkButton")->text(), QStringLiteral("OK"));
    QCOMPARE(about->findChild<QLabel *>("penSWVersion")->text(), QStringLiteral("3.5 (3.6 verfügbar)"));

    QCOMPARE(update->findChild<QPushButton *>("UpdateButton")->text(), QStringLiteral("Aktualisieren"));
    QCOMPARE(update->findChild<QPushButton *>("CloseButton")->text(), QStringLiteral("Schließen"));
    QVERIFY(
        update->findChild<QTextEdit *>("FeatureText")->toPlainText().startsWith("Stift-Softwareversion 3.6"));

    // A language change keeps the badge's synchronising state as the main manager last
    // reported it, whatever the busy flags say.
    TMainManager &manager = mWindow->mainManager();
    emit manager.isSynchronising(true);
    QVERIFY(!manager.workersBusy());
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(mWindow.get(), &change);
    child<QWidget>("mConnectionWidget")->repaint();
    QCOMPARE(child<QLabel>("mConnectionLabel")->text(), QStringLiteral("Synchronisierung"));

    // The next start speaks German too.
    QCOMPARE(ground.languages().currentLanguage().locale, QStringLiteral("de_DE"));
}

void TestMainWidgetLanguages::freshPenShowsLanguageInEffect()
{
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::Locale, "");
    ground.settings().setValue(TSettingKey::Language, "");
    openFreshWindow();
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("English"));
    // Showing the language in effect chooses none: the store holds nothing, or only the
    // defaults that a read of an empty value stores (the library thread reads the language
    // for book 0 at the same time, so which of the two is not fixed).
    const QString locale = ground.settings().value(TSettingKey::Locale);
    const QString language = ground.settings().value(TSettingKey::Language);
    QVERIFY2(locale.isEmpty() || locale == TPenSettings::defaultValue(TSettingKey::Locale), qPrintable(locale));
    QVERIFY2(language.isEmpty() || language == TPenSettings::defaultValue(TSettingKey::Language),
             qPrintable(language));
}

void TestMainWidgetLanguages::languageChangedWithoutMenu()
{
    // Another pen brings its own language: the selector names it, not the last one chosen.
    TGround &ground = TestSupport::ground();
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("English"));
    ground.languages().setLanguage(ground.languages().languageByLocale("it_IT"));
    QTRY_COMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("Italiano"));
    QCOMPARE(child<QLabel>("mCapacityLabel")->text(), QStringLiteral("Usato"));
}

void TestMainWidgetLanguages::chooseArabic()
{
    auto *badge = child<TConnectionWidget>("mConnectionWidget");
    auto *icon = child<QLabel>("mConnectionIcon");
    auto *selector = child<LanguageMenuWidget>("Language");
    QCOMPARE(icon->x(), 10);
    const int selectorLeft = selector->mapTo(mWindow.get(), QPoint()).x();
    QVERIFY(selectorLeft < mWindow->width() / 2);

    chooseLanguage("ar_EG");
    // The whole window reads right to left: the selector moves to the right, the badge's icon
    // to the badge's right, the usage bar fills from the right.
    QCOMPARE(mWindow->layoutDirection(), Qt::RightToLeft);
    QVERIFY(child<TBookView>("mBookView")->isRightToLeft());
    QTRY_VERIFY(selector->mapTo(mWindow.get(), QPoint()).x() > mWindow->width() / 2);
    QTRY_COMPARE(icon->x(), badge->width() - 10 - icon->width());
    QVERIFY(child<QLabel>("mConnectionLabel")->geometry().right() < icon->geometry().right());
    QCOMPARE(child<QLabel>("mCapacityLabel")->text(), QStringLiteral("المُستخدَم"));
    // Capacities in the Arabic locale's digits, kept left to right inside the label.
    // (The figures are read off the GUI thread: the new locale shows once they are back.)
    QTRY_VERIFY(child<QLabel>("mCapacitySize")->text().startsWith(QChar(0x2066)));
    const QString total = child<QLabel>("mCapacitySize")->text();
    QCOMPARE(total, QChar(0x2066) + QLocale(QLocale::Arabic, QLocale::Egypt).toString(512.0, 'f', 1) +
                        QStringLiteral(" MB") + QChar(0x2069));
    QCOMPARE(total, TMainWidget::formatCapacity(512 * 1024 * 1024, QLocale(QLocale::Arabic, QLocale::Egypt)));

    // The language menu opens where its selector now is, at the info bar's right end.
    QTest::mousePress(selector, Qt::LeftButton);
    QPointer<LanguageMenu> menu = selector->menu();
    QVERIFY(menu && menu->isVisible());
    auto *infoBar = child<QWidget>("infoBar");
    const int infoBarRight = infoBar->mapToGlobal(QPoint(infoBar->width(), 0)).x();
    QVERIFY2(qAbs(menu->geometry().right() + 1 - infoBarRight) <= 4,
             qPrintable(QString("%1 / %2").arg(menu->geometry().right()).arg(infoBarRight)));
    QTest::mousePress(selector, Qt::LeftButton);
    QTRY_VERIFY(menu.isNull());

    // English again: back to left to right.
    chooseLanguage("en_US");
    QCOMPARE(mWindow->layoutDirection(), Qt::LeftToRight);
    QTRY_COMPARE(icon->x(), 10);
    QTRY_COMPARE(selector->mapTo(mWindow.get(), QPoint()).x(), selectorLeft);
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetLanguages, QApplication)
#include "tst_mainwidgetlanguages.moc"
