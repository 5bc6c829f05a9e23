#include "mainwidgetfixture.h"

#include "testground.h"
#include "fakehardwarehelper.h"
#include "syncsetup.h"
#include "testenv.h"
#include "ui/applicationfont.h"
#include "ui/popupdialog.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

void MainWidgetFixture::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private tmpfs pen");
    QVERIFY(TestSupport::isolateFolders(mWork.path()));
    // The window's place is kept in the user's configuration folder: this test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mWork.filePath("config"));
    // No version files: no update offers unless a test makes them.
    mServer = TestSupport::serveCatalogue(mCatalogue.path(), false);
    QVERIFY(mServer);
    qputenv("MIVO_SERVER", mServer->authority().toUtf8());

    QVERIFY(TestSupport::mountDetectedPen(mPen, 512 * 1024 * 1024));
    // The program folder: a slow fake hardware-info program and the compiled catalogues.
    const QString appDir = mWork.filePath("app");
    QVERIFY(TestSupport::setProgramFolder(
        appDir, TestSupport::hardwareHelperScript("2.5.1", "0A:1B:2C:3D:4E:5F", 1)));
    QVERIFY(QFile::link(qEnvironmentVariable("MIVO_BIN_DIR") + "/translations", appDir + "/translations"));
    TestSupport::openPenSettings(mPen);
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::CDFSVersion, "305");
    setEnglish();
    QApplication::installTranslator(ground.languages().translator());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The program's font, as the start-up code sets it: the texts are measured in it.
    QVERIFY(applyApplicationFont());
}

void MainWidgetFixture::init()
{
    openFreshWindow();
}

void MainWidgetFixture::cleanup()
{
    mWindow.reset();
    setEnglish();
}

void MainWidgetFixture::openFreshWindow()
{
    // Every test starts from the window's first place; a test may save one on purpose.
    mWindow.reset();
    QFile::remove(TMainWidget::geometrySettingsPath());
    reopenWindow();
}

void MainWidgetFixture::reopenWindow()
{
    TMainManagerConfig config;
    config.drivePollMs = 3600 * 1000; // the pen stays as the test sets it
    mWindow = std::make_unique<TMainWidget>(TestSupport::ground(), nullptr, config);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void MainWidgetFixture::setEnglish()
{
    TGround &ground = TestSupport::ground();
    ground.settings().setValue(TSettingKey::Locale, "en_US");
    ground.settings().setValue(TSettingKey::Language, "English");
    ground.languages().loadTranslation(ground.languages().languageByLocale("en_US"));
}

void MainWidgetFixture::chooseLanguage(const QString &locale)
{
    TGround &ground = TestSupport::ground();
    const TLanguage language = ground.languages().languageByLocale(locale);
    QCOMPARE(language.locale, locale);
    ground.languages().setLanguage(language);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QList<PopupDialog *> MainWidgetFixture::visiblePopups() const
{
    QList<PopupDialog *> shown;
    for (PopupDialog *popup : mWindow->findChildren<PopupDialog *>())
        if (popup->isVisible())
            shown << popup;
    return shown;
}
