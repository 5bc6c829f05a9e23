// The window on two short screens that have no names: 1024 × 560 (what a 1024 × 600 screen keeps
// beside a task bar) and 800 × 600. The language
// menu shows every language on the screen, reachable by the mouse, the arrows, Home and End;
// the native names are spelt right while the pen keeps its key; the window's place comes back
// on its own screen. MIVO_SHOT_DIR, when set, receives pictures of the window and the open menu.
#include "testground.h"
#include "mainwidgetfixture.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuaction.h"
#include "ui/languagemenuwidget.h"
#include "ui/languagemenuwidgetaction.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class TestSmallScreens : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void everyEntryOnScreen();
    void everyEntryByKeyboard();
    void nativeNamesKeepStoredKey_data();
    void nativeNamesKeepStoredKey();
    void placeOnNamelessScreen();

private:
    LanguageMenu *openMenu();
    LanguageMenuWidgetAction *entry(LanguageMenu *menu, const QString &locale) const;
};

LanguageMenu *TestSmallScreens::openMenu()
{
    auto *selector = child<LanguageMenuWidget>("Language");
    QTest::mousePress(selector, Qt::LeftButton);
    LanguageMenu *menu = selector->menu();
    if (menu)
        (void)QTest::qWaitForWindowExposed(menu);
    return menu;
}

LanguageMenuWidgetAction *TestSmallScreens::entry(LanguageMenu *menu, const QString &locale) const
{
    for (QAction *action : menu->actions()) {
        auto *found = qobject_cast<LanguageMenuWidgetAction *>(action);
        if (found && found->languageRecord().locale == locale)
            return found;
    }
    return nullptr;
}

void TestSmallScreens::everyEntryOnScreen()
{
    QCOMPARE(mWindow->screen()->size(), QSize(1024, 560));
    QPointer<LanguageMenu> menu = openMenu();
    QVERIFY(menu && menu->isVisible());
    const QString shots = qEnvironmentVariable("MIVO_SHOT_DIR");
    if (!shots.isEmpty()) {
        mWindow->grab().save(shots + "/window-1024x600.png");
        menu->grab().save(shots + "/languagemenu-1024x600.png");
    }
    const QRect available = mWindow->screen()->availableGeometry();
    QVERIFY(available.contains(menu->geometry()));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 14);
    QList<QRect> seen;
    for (QAction *action : actions) {
        auto *language = qobject_cast<LanguageMenuWidgetAction *>(action);
        QVERIFY(language && language->entryWidget());
        QWidget *shown = language->entryWidget();
        const QString name = language->languageRecord().locale;
        // Shown whole, inside the menu and the screen, over no other entry.
        QVERIFY2(shown->isVisible(), qPrintable(name));
        const QRect rect(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        QVERIFY2(menu->geometry().contains(rect), qPrintable(name));
        QVERIFY2(available.contains(rect), qPrintable(name));
        for (const QRect &other : seen)
            QVERIFY2(!other.intersects(rect), qPrintable(name));
        seen << rect;
    }

    // The last one is taken by the mouse like the first.
    LanguageMenuWidgetAction *ukrainian = entry(menu, "uk_UA");
    QTest::mousePress(ukrainian->entryWidget()->findChild<QLabel *>("Language"), Qt::LeftButton);
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Locale), QStringLiteral("uk_UA"));
    QTRY_VERIFY(menu.isNull());
}

void TestSmallScreens::everyEntryByKeyboard()
{
    QPointer<LanguageMenu> menu = openMenu();
    QVERIFY(menu);
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(menu->activeAction(), actions.first()); // English, the language in effect
    QTest::keyClick(menu, Qt::Key_End);
    QCOMPARE(menu->activeAction(), actions.last());
    QTest::keyClick(menu, Qt::Key_Home);
    QCOMPARE(menu->activeAction(), actions.first());
    // The arrows walk every entry, in order, to the last.
    for (int i = 1; i < actions.size(); ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), actions.at(i));
        QVERIFY(static_cast<LanguageMenuWidgetAction *>(actions.at(i))->entryWidget()->isVisible());
    }
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Locale), QStringLiteral("uk_UA"));
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("Українська"));
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());
}

void TestSmallScreens::nativeNamesKeepStoredKey_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("French") << "fr_FR"
                            << "Française"
                            << "Français";
    QTest::newRow("Ukrainian") << "uk_UA"
                               << "Украєнська"
                               << "Українська";
    QTest::newRow("German unchanged") << "de_DE"
                                      << "Deutsch"
                                      << "Deutsch";
}

void TestSmallScreens::nativeNamesKeepStoredKey()
{
    QFETCH(QString, locale);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // A pen set up by an older version: its "language" names the language as it always did.
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::Locale, "en_US");
    ground.settings().setValue(TSettingKey::Language, stored);
    openFreshWindow();
    QCOMPARE(ground.languages().currentLanguage().locale, locale);
    QCOMPARE(child<QLabel>("languageLabel")->text(), shown);

    // The menu shows the right spelling; choosing it stores the old key again.
    QPointer<LanguageMenu> menu = openMenu();
    QVERIFY(menu);
    LanguageMenuWidgetAction *language = entry(menu, locale);
    QVERIFY(language);
    QCOMPARE(language->entryWidget()->findChild<QLabel *>("Language")->text(), shown);
    QCOMPARE(language->text(), shown);
    QTest::mousePress(language->entryWidget()->findChild<QLabel *>("Language"), Qt::LeftButton);
    QCOMPARE(ground.settings().value(TSettingKey::Language), stored);
    QCOMPARE(ground.settings().value(TSettingKey::Locale), locale);
    QCOMPARE(child<QLabel>("languageLabel")->text(), shown);
    QTRY_VERIFY(menu.isNull());
}

void TestSmallScreens::placeOnNamelessScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QVERIFY(screens.at(0)->name().isEmpty() && screens.at(1)->name().isEmpty());
    // Closed on the first screen, away from its centre: it comes back there, not on the other
    // nameless screen.
    const QRect available = screens.at(0)->availableGeometry();
    mWindow->resize(mWindow->minimumSizeHint().boundedTo(available.size() - QSize(40, 40)));
    mWindow->move(available.topLeft() + QPoint(12, 8));
    QTRY_COMPARE(mWindow->pos(), available.topLeft() + QPoint(12, 8));
    const QRect place = mWindow->geometry();
    mWindow->close();
    reopenWindow();
    QCOMPARE(mWindow->screen(), screens.at(0));
    QCOMPARE(mWindow->geometry(), place);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestSmallScreens, QApplication)
#include "tst_mainwidgetsmallscreens.moc"
