// The main window without a mouse: the Tab order, Enter, Space and Escape on the icons and the
// language menu, and a name for every control a screen reader reaches, in the window, its
// dialogs and the language menu.
#include "accessibilitywalk.h"
#include "testground.h"
#include "mainwidgetfixture.h"
#include "ui/aboutdialog.h"
#include "ui/clickablelabel.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuaction.h"
#include "ui/languagemenuwidget.h"
#include "ui/languagemenuwidgetaction.h"
#include "ui/popupdialog.h"
#include "ui/tbookview.h"
#include "ui/updatedialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QtTest>

class TestMainWidgetKeyboard : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void focusAtStart();
    void keyboardWalk();
    void languageMenuByKeyboard();
    void everyControlHasAName();
};

namespace
{
// Whether a lilac focus ring is drawn at the left edge of the widget.
bool showsRing(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    for (int x = 0; x < 4; ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        if (qAbs(c.red() - 103) < 30 && qAbs(c.green() - 102) < 30 && qAbs(c.blue() - 142) < 30)
            return true;
    }
    return false;
}
} // namespace

void TestMainWidgetKeyboard::focusAtStart()
{
    // The keyboard starts in the grid, not on an icon that Space would press.
    mWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    auto *grid = child<TBookView>("mBookView");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    const QString shots = qEnvironmentVariable("MIVO_SHOT_DIR");
    if (!shots.isEmpty())
        mWindow->grab().save(shots + "/window-at-start.png");

    // Rings only once the keyboard is used: none after a mouse press, one after Tab; a
    // modifier key alone does not count.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    auto *selector = child<QWidget>("Language");
    selector->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(selector, Qt::Key_Shift);
    QVERIFY(!showsRing(selector));
    auto *about = child<ClickableLabel>("AboutIcon");
    about->setFocus(Qt::TabFocusReason);
    QTest::keyClick(about, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), selector);
    QVERIFY(showsRing(selector));
    if (!shots.isEmpty())
        mWindow->grab().save(shots + "/window-after-tab.png");
    // A click hides it again.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    selector->setFocus(Qt::OtherFocusReason);
    QVERIFY(!showsRing(selector));
}

void TestMainWidgetKeyboard::keyboardWalk()
{
    mWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    auto *restart = child<ClickableLabel>("RestartIcon");
    restart->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), restart);
    // The update icons are hidden, so Tab goes restart, about, grid, language selector.
    const QList<QWidget *> order = {child<QWidget>("AboutIcon"), child<QWidget>("mBookView"),
                                    child<QWidget>("Language")};
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }

    // Enter on a focused icon clicks it; Escape closes the dialog it opened.
    child<ClickableLabel>("AboutIcon")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(child<ClickableLabel>("AboutIcon"), Qt::Key_Return);
    QPointer<AboutDialog> about = mWindow->aboutDialog();
    QVERIFY(about && about->isVisible());
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(!about->isVisible());
    QVERIFY(!child<TBookView>("mBookView")->graphicsEffect());

    QSignalSpy reset(&mWindow->mainManager(), &TMainManager::resetSignal);
    QTest::keyClick(restart, Qt::Key_Space);
    QCOMPARE(reset.count(), 1);
}

void TestMainWidgetKeyboard::languageMenuByKeyboard()
{
    auto *selector = child<LanguageMenuWidget>("Language");
    QTest::keyClick(selector, Qt::Key_Return);
    QPointer<LanguageMenu> menu = selector->menu();
    QVERIFY(menu && menu->isVisible());
    // The arrows start at the language in effect and the entry they reach is lit.
    auto *english = qobject_cast<LanguageMenuWidgetAction *>(menu->activeAction());
    QVERIFY(english);
    QCOMPARE(english->languageRecord().locale, QStringLiteral("en_US"));
    QTest::keyClick(menu, Qt::Key_Down);
    auto *next = qobject_cast<LanguageMenuWidgetAction *>(menu->activeAction());
    QVERIFY(next && next != english);
    QCOMPARE(next->entryWidget()->styleSheet(), LanguageMenuAction::HoverStyle);
    QCOMPARE(english->entryWidget()->styleSheet(), LanguageMenuAction::NormalStyle);
    const TLanguage chosen = next->languageRecord();

    // Enter chooses it.
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Locale), chosen.locale);
    QCOMPARE(child<QLabel>("languageLabel")->text(), chosen.name);
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());

    // Escape closes the menu without choosing.
    QTRY_VERIFY(!selector->menu());
    QTest::keyClick(selector, Qt::Key_Space);
    menu = selector->menu();
    QVERIFY(menu && menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());
    QCOMPARE(TestSupport::ground().settings().value(TSettingKey::Locale), chosen.locale);
}

void TestMainWidgetKeyboard::everyControlHasAName()
{
    // The update icons and both update buttons too: an offer of each kind.
    TVersionInfo app;
    app.kind = TVersionKind::Program;
    app.version = "3.1.0";
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "4.0";
    emit mWindow->mainManager().updateAvailable(app);
    emit mWindow->mainManager().updateAvailable(pen);
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));

    int visited = 0;
    QStringList unnamed = AccessibilityWalk::unnamedControls(mWindow.get(), &visited);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    QVERIFY(visited > 20);

    // What the icons, the badge and the capacity say.
    auto *about = QAccessible::queryAccessibleInterface(child<QWidget>("AboutIcon"));
    QCOMPARE(about->role(), QAccessible::Button);
    QCOMPARE(about->text(QAccessible::Name), QStringLiteral("About"));
    QVERIFY(about->actionInterface() &&
            about->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    auto *badge = QAccessible::queryAccessibleInterface(child<QWidget>("mConnectionWidget"));
    QCOMPARE(badge->text(QAccessible::Name), QStringLiteral("Server connection"));
    QTRY_COMPARE(badge->text(QAccessible::Description), child<QLabel>("mConnectionLabel")->text());
    auto *bar = QAccessible::queryAccessibleInterface(child<QWidget>("mBrenaStatusBar"));
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Pen storage"));
    QCOMPARE(bar->text(QAccessible::Description),
             QString("%1 used of %2, %3 free")
                 .arg(child<QLabel>("mCapacityUsed")->text(), child<QLabel>("mCapacitySize")->text(),
                      child<QLabel>("mFreeSize")->text()));
    auto *selector = QAccessible::queryAccessibleInterface(child<QWidget>("Language"));
    QCOMPARE(selector->text(QAccessible::Name), QStringLiteral("Language"));
    QCOMPARE(selector->text(QAccessible::Description), QStringLiteral("English"));

    // Pressing an icon through the screen reader's action clicks it.
    about->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(mWindow->aboutDialog() && mWindow->aboutDialog()->isVisible());

    // The dialogs: titled, and nothing in them unnamed.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openUpdateDialog", Q_ARG(TVersionInfo, app)));
    emit mWindow->mainManager().notification(TMainManagerNotificationType::PenUpdateFailed, QString());
    QList<QWidget *> dialogs = {mWindow->aboutDialog(), mWindow->updateDialog(), visiblePopups().value(0)};
    for (QWidget *dialog : dialogs) {
        QVERIFY(dialog);
        QVERIFY2(!dialog->windowTitle().isEmpty() && dialog->windowTitle() != "Dialog",
                 qPrintable(dialog->objectName()));
        unnamed = AccessibilityWalk::unnamedControls(dialog, &visited);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    }
    QCOMPARE(mWindow->updateDialog()->windowTitle(), QStringLiteral("Update"));
    QCOMPARE(visiblePopups().value(0)->windowTitle(), QStringLiteral("Error"));

    // The language menu's entries are read by the names of their languages.
    auto *languageSelector = child<LanguageMenuWidget>("Language");
    QTest::mousePress(languageSelector, Qt::LeftButton);
    QPointer<LanguageMenu> menu = languageSelector->menu();
    QVERIFY(menu);
    unnamed = AccessibilityWalk::unnamedControls(menu, &visited);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join('\n')));
    QVERIFY(visited >= 14);
    QTest::mousePress(languageSelector, Qt::LeftButton);
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetKeyboard, QApplication)
#include "tst_mainwidgetkeyboard.moc"
