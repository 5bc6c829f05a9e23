// The main window on a real pen volume (tmpfs) against the local book server: form, capacity
// figures, notifications, update offers and dialogs, blur, suspension, the language menu and
// the hardware facts that are read off the GUI thread, right-to-left Arabic, and every text of
// every catalogue fitting its widget. Real forms, real compiled catalogues, the program's font.
#include "accessibilitywalk.h"
#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"
#include "penvolume.h"
#include "testenv.h"
#include "ui/aboutdialog.h"
#include "ui/bookinfocard.h"
#include "ui/clickablelabel.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuaction.h"
#include "ui/languagemenuwidget.h"
#include "ui/languagemenuwidgetaction.h"
#include "ui/popupdialog.h"
#include "ui/tbookmodelmirror.h"
#include "ui/tbookview.h"
#include "ui/tconnectionwidget.h"
#include "ui/tmainprogressbar.h"
#include "ui/tmainwidget.h"
#include "ui/updatedialog.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <QtTest>

class TestMainWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hardwareInfoOffGuiThread(); // first: the hardware facts are read once per process
    void form();
    void initialSize_data();
    void initialSize();
    void formatCapacity_data();
    void formatCapacity();
    void capacityOfRealVolume();
    void capacityWithoutVolume();
    void capacityRefreshThrottled();
    void syncBadgeStaysCalm();
    void notifications_data();
    void notifications();
    void offersAndDialogs();
    void endOfUpdate();
    void suspendAndResume();
    void rememberedPlace();
    void placeOfVanishedScreen();
    void keyboardWalk();
    void languageMenuByKeyboard();
    void everyControlHasAName();
    void languageMenuOpensAndCloses();
    void chooseGerman();
    void freshPenShowsLanguageInEffect();
    void chooseArabic();
    void everyTextFits_data();
    void everyTextFits();
#ifndef Q_OS_WIN
    void programUpdateNeverOfferedHere();
#endif

private:
    template <typename T> T *child(const QString &name) const
    {
        T *found = mWindow->findChild<T *>(name);
        if (!found)
            qWarning("no child %s", qPrintable(name));
        return found;
    }
    QList<PopupDialog *> visiblePopups() const;
    void setEnglish();
    void reopenWindow();
    void chooseLanguage(const QString &locale);

    QTemporaryDir mWork;
    QTemporaryDir mCatalogue;
    std::unique_ptr<BookServer> mServer;
    TestSupport::PenVolume mPen;
    std::unique_ptr<TMainWidget> mWindow;
};

void TestMainWidget::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private tmpfs pen");
    QVERIFY(QDir::setCurrent(mWork.path()));
    // The window's place is kept in the user's configuration folder: this test's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mWork.filePath("config"));
    mServer = std::make_unique<BookServer>(mCatalogue.path());
    QVERIFY(mServer->listen());
    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    QVERIFY(generator.writeSystemFiles());
    // No version files: no update offers unless a test makes them.
    qputenv("MIVO_SERVER", mServer->authority().toUtf8());

    // The program folder: a slow fake hardware-info program and the compiled catalogues.
    const QString appDir = mWork.filePath("app");
    QVERIFY(QDir().mkpath(appDir));
    QVERIFY(QFile::link(qEnvironmentVariable("MIVO_BIN_DIR") + "/translations", appDir + "/translations"));
    TestSupport::writeScript(appDir + "/MivoHWA",
                             "sleep 1\necho 'FWVersion: 2.5.1'\necho 'SN: 0A:1B:2C:3D:4E:5F'\n");

    QVERIFY(mPen.mount(512 * 1024 * 1024));
    TCore *core = TCore::instance();
    core->setAppDirPath(appDir);
    QVERIFY(core->detectPen());
    QCOMPARE(core->penRootPath(), QDir(mPen.rootPath()).absolutePath());
    core->openSettings(QDir(mPen.bookFolderPath()).filePath("settings.ini"));
    core->setSetting(TSettingKey::CDFSVersion, "305");
    core->buildLanguageList(); // as the start-up code does
    setEnglish();
    QApplication::installTranslator(core->translator());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The program's font, as the start-up code sets it: the texts are measured in it.
    const int font =
        QFontDatabase::addApplicationFont(QStringLiteral(":/data/fonts/Inter/InterVariable.ttf"));
    QVERIFY(font != -1);
    QFont inter(QFontDatabase::applicationFontFamilies(font).first(), 14, QFont::Normal);
    inter.setHintingPreference(QFont::PreferNoHinting);
    inter.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::PreferOutline));
    QApplication::setFont(inter);
}

void TestMainWidget::chooseLanguage(const QString &locale)
{
    TCore *core = TCore::instance();
    const TLanguage language = core->languageByLocale(locale);
    QCOMPARE(language.locale, locale);
    core->setLanguage(language);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void TestMainWidget::setEnglish()
{
    TCore *core = TCore::instance();
    core->setSetting(TSettingKey::Locale, "en_US");
    core->setSetting(TSettingKey::Language, "English");
    core->loadTranslation(core->languageByLocale("en_US"));
}

void TestMainWidget::init()
{
    // Every test starts from the window's first place; rememberedPlace saves one on purpose.
    QFile::remove(TMainWidget::geometrySettingsPath());
    TMainManagerConfig config;
    config.drivePollMs = 3600 * 1000; // the pen stays as the test sets it
    mWindow = std::make_unique<TMainWidget>(nullptr, config);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TestMainWidget::reopenWindow()
{
    TMainManagerConfig config;
    config.drivePollMs = 3600 * 1000;
    mWindow = std::make_unique<TMainWidget>(nullptr, config);
    mWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mWindow.get()));
}

void TestMainWidget::cleanup()
{
    mWindow.reset();
    setEnglish();
}

QList<PopupDialog *> TestMainWidget::visiblePopups() const
{
    QList<PopupDialog *> shown;
    for (PopupDialog *popup : mWindow->findChildren<PopupDialog *>())
        if (popup->isVisible())
            shown << popup;
    return shown;
}

void TestMainWidget::hardwareInfoOffGuiThread()
{
    // The fake program needs a second; the window was built and shown without waiting for it.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openAboutDialog"));
    AboutDialog *about = mWindow->aboutDialog();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->findChild<QLabel *>("penFWVersion")->text(), QStringLiteral("…"));
    QCOMPARE(about->findChild<QLabel *>("serialNumber")->text(), QStringLiteral("…"));
    QTRY_COMPARE_WITH_TIMEOUT(about->findChild<QLabel *>("penFWVersion")->text(), QStringLiteral("2.5.1"),
                              15000);
    QCOMPARE(about->findChild<QLabel *>("serialNumber")->text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
}

void TestMainWidget::form()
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

void TestMainWidget::initialSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("size");
    QTest::newRow("full HD: height raised") << QSize(1920, 1080) << QSize(1200, 648);
    QTest::newRow("twice as large: both raised") << QSize(3840, 2160) << QSize(1536, 1296);
    QTest::newRow("small screen: never below the form") << QSize(800, 600) << QSize(1200, 600);
}

void TestMainWidget::initialSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, size);
    QCOMPARE(TMainWidget::initialSize(screen), size);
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

void TestMainWidget::formatCapacity_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    const qint64 gib = qint64(1) << 30;
    QTest::newRow("1023") << qint64(1023) << "1,023 B";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("KB truncated") << qint64(2047) << "1 KB";
    QTest::newRow("999") << qint64(999) << "999 B";
    QTest::newRow("negative") << qint64(-1) << "-1 B";
    QTest::newRow("1 MiB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("just below 1 GiB rounds up") << gib - 1 << "1,024.0 MB";
    QTest::newRow("1 GiB") << gib << "1.00 GB";
    QTest::newRow("1.5 GiB") << gib + gib / 2 << "1.50 GB";
    QTest::newRow("1 TiB") << (gib << 10) << "1.000 TB";
    QTest::newRow("5000 TiB grouped") << (gib << 10) * 5000 << "5,000.000 TB";
}

void TestMainWidget::formatCapacity()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TMainWidget::formatCapacity(bytes), text);
}

void TestMainWidget::capacityOfRealVolume()
{
    const QString root = TCore::instance()->penRootPath();
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
    // Free and used move while system files arrive; the window follows each copy.
    QTRY_COMPARE(child<QLabel>("mFreeSize")->text(),
                 TMainWidget::formatCapacity(TCore::availableBytes(root)));
    QTRY_COMPARE(child<QLabel>("mCapacityUsed")->text(), TMainWidget::formatCapacity(TCore::usedBytes(root)));
    QVERIFY(child<QLabel>("mFreeSize")->text().endsWith(" MB"));
    QCOMPARE(child<QLabel>("mCapacitySlash")->text(), QStringLiteral("/"));
    const qint64 total = TCore::totalBytes(root);
    QTRY_COMPARE(child<TMainProgressBar>("mBrenaStatusBar")->value(),
                 int(float(TCore::usedBytes(root)) / float(total) * 100));
    QVERIFY(child<TMainProgressBar>("mBrenaStatusBar")->value() >= 37); // the 200 MB reserve alone
}

void TestMainWidget::capacityWithoutVolume()
{
    TCore *core = TCore::instance();
    TCore::setVolumeProvider([] { return QList<TVolume>(); });
    core->detectPen();
    QVERIFY(core->penRootPath().isEmpty());
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "updateControlPanel"));
    TCore::setVolumeProvider(nullptr);
    QVERIFY(core->detectPen());

    for (const char *name : {"mCapacityUsed", "mCapacitySize", "mFreeSize"})
        QCOMPARE(child<QLabel>(name)->text(), QStringLiteral("–"));
    QCOMPARE(child<TMainProgressBar>("mBrenaStatusBar")->value(), 0);

    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "updateControlPanel"));
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
}

// During a sync the workers take turns, so "synchronising" drops to false between files; the
// badge must show the sync at once but not flash back to Connected at every file.
void TestMainWidget::syncBadgeStaysCalm()
{
    TMainManager &manager = mWindow->mainManager();
    auto *badge = child<TConnectionWidget>("mConnectionWidget");
    QVERIFY(badge);
    emit manager.connectionStatus(TServerStatus::Online);
    emit manager.isSynchronising(true);
    QVERIFY(badge->synchronizing());
    emit manager.isSynchronising(false);
    QCoreApplication::processEvents();
    QVERIFY(badge->synchronizing());
    // Over for good: the badge leaves the sync a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!badge->synchronizing(), TMainWidget::SyncEndDelayMs * 10);
    badge->repaint();
    QCOMPARE(child<QLabel>("mConnectionLabel")->text(),
             QCoreApplication::translate("TConnectionWidget", "&Connected"));
}

void TestMainWidget::capacityRefreshThrottled()
{
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
    // A burst of progress reports, as a sync sends them: one read now, one after the pause.
    const int before = mWindow->capacityReads();
    for (int i = 0; i < 500; ++i)
        emit mWindow->mainManager().updateControlPanel();
    QVERIFY(mWindow->capacityReads() - before <= 1);
    QTest::qWait(TMainWidget::CapacityIntervalMs * 3);
    QVERIFY2(mWindow->capacityReads() - before <= 2,
             qPrintable(QString::number(mWindow->capacityReads() - before)));
    // The last report is not lost: the figures are the volume's as it is now.
    const QString root = TCore::instance()->penRootPath();
    QTRY_COMPARE(child<QLabel>("mFreeSize")->text(),
                 TMainWidget::formatCapacity(TCore::availableBytes(root)));
}

void TestMainWidget::notifications_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("0 out of space") << 0 << "12"
                                    << "Not enough space"
                                    << "Not enough free space to copy book 12\n\nPlease delete some books by "
                                       "selecting them and pressing Delete";
    QTest::newRow("1 file not writable") << 1 << "a.mp3"
                                         << "Error"
                                         << "File a.mp3 can not be written.";
    QTest::newRow("2 delete failed") << 2 << "7"
                                     << "Error"
                                     << "Could not remove files for book 7\n\nPlease try again later";
    QTest::newRow("3 app update failed") << 3 << ""
                                         << "Error"
                                         << "Update installation failed";
    QTest::newRow("4 pen update failed") << 4 << ""
                                         << "Error"
                                         << "Pen update failed";
    QTest::newRow("5 pen update complete")
        << 5 << ""
        << "Success"
        << "Pen update complete\n\nPlease reconnect the pen and restart at your earliest convenience";
    QTest::newRow("6 unknown: nothing") << 6 << "x"
                                        << ""
                                        << "";
    QTest::newRow("-1 unknown: nothing") << -1 << "x"
                                         << ""
                                         << "";
}

void TestMainWidget::notifications()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, message);
    const qsizetype before = visiblePopups().size();
    emit mWindow->mainManager().notification(TMainManagerNotificationType(type), text);
    const QList<PopupDialog *> popups = visiblePopups();
    if (title.isEmpty()) {
        QCOMPARE(popups.size(), before);
        return;
    }
    QCOMPARE(popups.size(), before + 1);
    PopupDialog *popup = popups.last();
    QCOMPARE(popup->findChild<QLabel *>("Title")->text(), title);
    QCOMPARE(popup->findChild<QLabel *>("Textbox")->text(), message);
    QCOMPARE(popup->mode(), 0);
    QVERIFY(popup->isModal());
    QVERIFY(popup->findChild<QPushButton *>("OKButton")->isVisible());
    QVERIFY(!popup->findChild<QPushButton *>("CancelButton")->isVisible());
}

void TestMainWidget::offersAndDialogs()
{
    TBookView *books = child<TBookView>("mBookView");
    TVersionInfo app;
    app.kind = TVersionKind::Program;
    app.version = "3.1.0";
    app.releaseDate = "2026-12-01";
    app.size = "40";
    app.features = "New";
    emit mWindow->mainManager().updateAvailable(app);
    QVERIFY(child<QLabel>("UpdateSWIcon")->isVisible());
    QVERIFY(!child<QLabel>("UpdateCDFSIcon")->isVisible());
    QCOMPARE(mWindow->appUpdateInfo(), app);

    // The offer came before the about dialog existed: the dialog does not show it.
    QTest::mousePress(child<QLabel>("AboutIcon"), Qt::LeftButton);
    AboutDialog *about = mWindow->aboutDialog();
    QVERIFY(about && about->isVisible());
    QVERIFY(!about->findChild<QPushButton *>("UpdateMivo")->isVisible());
    QCOMPARE(about->findChild<QLabel *>("swVersion")->text(), QStringLiteral("3.0.0"));
    auto *blur = qobject_cast<QGraphicsBlurEffect *>(books->graphicsEffect());
    QVERIFY(blur);
    QCOMPARE(blur->blurRadius(), 4.0);
    QCOMPARE(blur->blurHints(), QGraphicsBlurEffect::PerformanceHint);
    QTest::mouseClick(about->findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QVERIFY(!books->graphicsEffect());

    // A pen offer while the dialog exists: shown in it.
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    pen.releaseDate = "2026-12-02";
    pen.size = "12";
    pen.features = "Fixes";
    emit mWindow->mainManager().updateAvailable(pen);
    QVERIFY(child<QLabel>("UpdateCDFSIcon")->isVisible());
    QVERIFY(about->findChild<QPushButton *>("UpdateCDFS")->isHidden() == false);
    QCOMPARE(about->findChild<QLabel *>("penSWVersion")->text(), QStringLiteral("3.5 (3.6 available)"));

    // Reopening reuses the dialog: the values are fresh, the offer button stays.
    QTest::mousePress(child<QLabel>("AboutIcon"), Qt::LeftButton);
    QCOMPARE(mWindow->aboutDialog(), about);
    QCOMPARE(about->findChild<QLabel *>("penSWVersion")->text(), QStringLiteral("3.5"));
    QPushButton *updateCDFS = about->findChild<QPushButton *>("UpdateCDFS");
    QVERIFY(updateCDFS->isVisible());

    // Accepting the offer from the about dialog closes it and opens the update dialog.
    QTest::mouseClick(updateCDFS, Qt::LeftButton);
    QVERIFY(!about->isVisible());
    QCOMPARE(about->result(), int(QDialog::Accepted));
    UpdateDialog *update = mWindow->updateDialog();
    QVERIFY(update && update->isVisible());
    QCOMPARE(update->versionInfo(), pen);
    QCOMPARE(update->findChild<QTextEdit *>("FeatureText")->toPlainText(),
             QStringLiteral("Pen SW Version 3.6 (2026-12-02, 12MB) Available :\n\nFixes"));
    QVERIFY(qobject_cast<QGraphicsBlurEffect *>(books->graphicsEffect()));
    QTest::mouseClick(update->findChild<QPushButton *>("CloseButton"), Qt::LeftButton);
    QVERIFY(!update->isVisible());
    QVERIFY(!books->graphicsEffect());

    // The title-bar icon opens the program offer in the same dialog.
    QTest::mousePress(child<QLabel>("UpdateSWIcon"), Qt::LeftButton);
    QCOMPARE(mWindow->updateDialog(), update);
    QCOMPARE(update->versionInfo(), app);
    QVERIFY(
        update->findChild<QTextEdit *>("FeatureText")->toPlainText().startsWith("Mivo App Version 3.1.0"));
}

void TestMainWidget::endOfUpdate()
{
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    emit mWindow->mainManager().updateAvailable(pen);
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openAboutDialog"));
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openCDFSUpdateDialog"));
    UpdateDialog *update = mWindow->updateDialog();
    auto *bar = update->findChild<QWidget *>("progressBar");

    emit mWindow->mainManager().updateProgress(512, 1024);
    QVERIFY(bar->isVisible());
    QCOMPARE(update->findChild<QProgressBar *>("progressBar")->value(), 50);

    // A failed pen update: dialog rejected, error popup, the offer stays.
    emit mWindow->mainManager().cdfsUpdateFinished(false);
    QVERIFY(!update->isVisible());
    QCOMPARE(update->result(), int(QDialog::Rejected));
    QCOMPARE(visiblePopups().last()->findChild<QLabel *>("Textbox")->text(),
             QStringLiteral("Pen update failed"));
    QVERIFY(child<QLabel>("UpdateCDFSIcon")->isVisible());

    // Progress while the dialog is closed does not reopen it.
    emit mWindow->mainManager().updateProgress(100, 1024);
    QVERIFY(!update->isVisible());

    // A successful one: dialog accepted, success popup, icon and about offer gone.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openCDFSUpdateDialog"));
    emit mWindow->mainManager().cdfsUpdateFinished(true);
    QVERIFY(!update->isVisible());
    QCOMPARE(update->result(), int(QDialog::Accepted));
    QCOMPARE(visiblePopups().last()->findChild<QLabel *>("Title")->text(), QStringLiteral("Success"));
    QVERIFY(!child<QLabel>("UpdateCDFSIcon")->isVisible());
    QCOMPARE(mWindow->penUpdateInfo().kind, TVersionKind::None);
    QVERIFY(mWindow->aboutDialog()->findChild<QPushButton *>("UpdateCDFS")->isHidden());
    // What is left cannot be started.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openCDFSUpdateDialog"));
    QVERIFY(!update->findChild<QPushButton *>("UpdateButton")->isEnabled());

    // A failed program update: dialog rejected, error popup.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openSWUpdateDialog"));
    emit mWindow->mainManager().appUpdateFailed();
    QVERIFY(!update->isVisible());
    QCOMPARE(visiblePopups().last()->findChild<QLabel *>("Textbox")->text(),
             QStringLiteral("Update installation failed"));
    QVERIFY(!child<TBookView>("mBookView")->graphicsEffect());
}

void TestMainWidget::suspendAndResume()
{
    ClickableLabel *aboutIcon = child<ClickableLabel>("AboutIcon");
    QSignalSpy clicked(aboutIcon, &ClickableLabel::clicked);
    // An error shown before the pen went away stays answerable while the window is locked.
    emit mWindow->mainManager().notification(TMainManagerNotificationType::FileNotWritable, "a.mp3");
    QPointer<PopupDialog> error = visiblePopups().value(0);
    QVERIFY(error);
    emit mWindow->mainManager().suspendApp(true, "Error", "Gone");
    for (const char *name : {"TitleBar", "mBookView", "infoBar"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QVERIFY(error->isEnabled());
    QTest::mouseClick(error->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    QVERIFY(error.isNull() || !error->isVisible());

    QPointer<PopupDialog> first = mWindow->suspendPopup();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->mode(), 2);
    QCOMPARE(first->findChild<QLabel *>("Textbox")->text(), QStringLiteral("Gone"));
    QTest::mouseClick(aboutIcon, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!mWindow->aboutDialog());

    // A second suspension replaces the popup; the first one goes too.
    emit mWindow->mainManager().suspendApp(true, "Error", "Still gone");
    QVERIFY(first.isNull() || !first->isVisible());
    QPointer<PopupDialog> second = mWindow->suspendPopup();
    QVERIFY(second && second != first && second->isVisible());

    emit mWindow->mainManager().suspendApp(false, "", "");
    for (const char *name : {"TitleBar", "mBookView", "infoBar"})
        QVERIFY2(child<QWidget>(name)->isEnabled(), name);
    QVERIFY(second.isNull() || !second->isVisible());
    QVERIFY(!mWindow->suspendPopup());
    QTest::mousePress(aboutIcon, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(mWindow->aboutDialog() && mWindow->aboutDialog()->isVisible());
}

void TestMainWidget::rememberedPlace()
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
    QVERIFY(!TMainWidget::geometrySettingsPath().startsWith(TCore::instance()->penRootPath()));

    reopenWindow();
    QCOMPARE(QRect(mWindow->pos(), mWindow->size()), place);
    QVERIFY(!mWindow->isMaximized());

    // A maximised window comes back maximised.
    mWindow->showMaximized();
    QTRY_VERIFY(mWindow->isMaximized());
    mWindow->close();
    reopenWindow();
    QVERIFY(mWindow->isMaximized());
}

void TestMainWidget::placeOfVanishedScreen()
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

void TestMainWidget::keyboardWalk()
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

void TestMainWidget::languageMenuByKeyboard()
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
    QCOMPARE(TCore::instance()->getSetting(TSettingKey::Locale), chosen.locale);
    QCOMPARE(child<QLabel>("languageLabel")->text(), chosen.name);
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());

    // Escape closes the menu without choosing.
    QTRY_VERIFY(!selector->menu());
    QTest::keyClick(selector, Qt::Key_Space);
    menu = selector->menu();
    QVERIFY(menu && menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(menu.isNull() || !menu->isVisible());
    QCOMPARE(TCore::instance()->getSetting(TSettingKey::Locale), chosen.locale);
}

void TestMainWidget::everyControlHasAName()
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
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openUpdateDialog", Q_ARG(TVersionInfo, app)));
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

void TestMainWidget::languageMenuOpensAndCloses()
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
    QCOMPARE(TCore::instance()->getSetting(TSettingKey::Locale), QStringLiteral("en_US"));
}

void TestMainWidget::chooseGerman()
{
    // Both dialogs open, so every window's texts can be checked.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openAboutDialog"));
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    emit mWindow->mainManager().updateAvailable(pen);
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openCDFSUpdateDialog"));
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

    TCore *core = TCore::instance();
    QCOMPARE(core->getSetting(TSettingKey::Locale), QStringLiteral("de_DE"));
    QCOMPARE(core->getSetting(TSettingKey::Language), QStringLiteral("Deutsch"));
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
    manager.networkBusy = false;
    manager.fileSystemBusy = false;
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(mWindow.get(), &change);
    child<QWidget>("mConnectionWidget")->repaint();
    QCOMPARE(child<QLabel>("mConnectionLabel")->text(), QStringLiteral("Synchronisierung"));

    // The next start speaks German too.
    QCOMPARE(core->currentLanguage().locale, QStringLiteral("de_DE"));
}

void TestMainWidget::freshPenShowsLanguageInEffect()
{
    TCore *core = TCore::instance();
    core->setSetting(TSettingKey::Locale, "");
    core->setSetting(TSettingKey::Language, "");
    mWindow.reset();
    init();
    QCOMPARE(child<QLabel>("languageLabel")->text(), QStringLiteral("English"));
    // Showing the language in effect chooses none: the store holds nothing, or only the
    // defaults that a read of an empty value stores (the library thread reads the language
    // for book 0 at the same time, so which of the two is not fixed).
    const QString locale = core->getSetting(TSettingKey::Locale);
    const QString language = core->getSetting(TSettingKey::Language);
    QVERIFY2(locale.isEmpty() || locale == TCore::settingDefault(TSettingKey::Locale), qPrintable(locale));
    QVERIFY2(language.isEmpty() || language == TCore::settingDefault(TSettingKey::Language),
             qPrintable(language));
}

void TestMainWidget::chooseArabic()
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

namespace
{

// Every visible text under root that does not fit the room its widget gives it, or that a
// widget between it and root (or its window) cuts off. Each text looked at goes into seen.
void findClippedTexts(QWidget *root, QStringList *problems, QStringList *seen)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible())
            continue;
        QString text;
        QRect textRect;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            text = label->text();
            if (text.isEmpty())
                continue;
            const int m = label->margin();
            const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height())
                    problems->append(QStringLiteral("%1 \"%2\": %3 of %4 px high")
                                         .arg(w->objectName(), text)
                                         .arg(needed)
                                         .arg(label->height()));
                textRect = room;
            } else {
                const QSize needed = label->fontMetrics().size(0, text);
                if (needed.width() > room.width() || needed.height() > room.height())
                    problems->append(QStringLiteral("%1 \"%2\": %3×%4 in %5×%6")
                                         .arg(w->objectName(), text)
                                         .arg(needed.width())
                                         .arg(needed.height())
                                         .arg(room.width())
                                         .arg(room.height()));
                const Qt::Alignment align =
                    QStyle::visualAlignment(label->layoutDirection(), label->alignment());
                textRect = QStyle::alignedRect(Qt::LeftToRight, align, needed.boundedTo(room.size()), room);
            }
        } else if (auto *button = qobject_cast<QPushButton *>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            if (button->sizeHint().width() > button->width())
                problems->append(QStringLiteral("%1 \"%2\": %3 of %4 px wide")
                                     .arg(w->objectName(), text)
                                     .arg(button->sizeHint().width())
                                     .arg(button->width()));
            textRect = button->rect();
        } else {
            continue;
        }
        seen->append(text);
        for (QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
            const QRect inA(w->mapTo(a, textRect.topLeft()), textRect.size());
            if (!a->rect().contains(inA))
                problems->append(
                    QStringLiteral("%1 \"%2\" cut off by %3").arg(w->objectName(), text, a->objectName()));
            if (a->isWindow() || a == root)
                break;
        }
    }
}

} // namespace

void TestMainWidget::everyTextFits_data()
{
    QTest::addColumn<QString>("locale");
    for (const TLanguage &language : TCore::instance()->languages())
        QTest::newRow(qPrintable(language.locale)) << language.locale;
}

void TestMainWidget::everyTextFits()
{
    QFETCH(QString, locale);
    chooseLanguage(locale);
    QStringList problems;
    QStringList seen;
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    // The capacity is read off the GUI thread, at most every 300 ms: let the figures of the
    // new language arrive (and the info bar lay out around them) before measuring.
    QTest::qWait(400);
    settle();

    // The info bar in each state of the badge.
    // (The running main manager is kept from changing the badge meanwhile.)
    TMainManager &manager = mWindow->mainManager();
    auto *badge = child<TConnectionWidget>("mConnectionWidget");
    const QList<QPair<TServerStatus, bool>> states{{TServerStatus::Offline, false},
                                                   {TServerStatus::Online, true},
                                                   {TServerStatus::Online, false},
                                                   {TServerStatus::Busy, false}};
    manager.blockSignals(true);
    for (const auto &[status, synchronising] : states) {
        badge->setStatus(status);
        badge->setSynchronizing(synchronising);
        badge->repaint();
        settle();
        findClippedTexts(mWindow.get(), &problems, &seen);
    }
    manager.blockSignals(false);

    // The about dialog with both offers, the update dialog with one.
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openAboutDialog"));
    AboutDialog *about = mWindow->aboutDialog();
    about->offerAppUpdate(QStringLiteral("3.1.0"));
    about->offerPenUpdate(QStringLiteral("3.6"));
    settle();
    findClippedTexts(about, &problems, &seen);
    about->accept();
    for (TVersionKind kind : {TVersionKind::Program, TVersionKind::CDFSImage}) {
        TVersionInfo offer;
        offer.kind = kind;
        offer.version = QStringLiteral("3.6");
        offer.releaseDate = QStringLiteral("2026-12-01");
        offer.size = QStringLiteral("12");
        offer.features = QStringLiteral("Fixes");
        QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "openUpdateDialog", Q_ARG(TVersionInfo, offer)));
        UpdateDialog *update = mWindow->updateDialog();
        settle();
        findClippedTexts(update, &problems, &seen);
        seen.append(update->findChild<QTextEdit *>("FeatureText")->toPlainText());
        update->accept();
    }

    // Every popup the window shows, and those of the start-up code.
    for (int type = 0; type <= 5; ++type)
        emit manager.notification(TMainManagerNotificationType(type), QStringLiteral("a.mp3"));
    emit manager.suspendApp(
        true, QObject::tr("&Error"),
        QObject::tr("&Could not find Mivo pen. \nIf it is already connected, try to reconnect."));
    settle();
    for (PopupDialog *popup : visiblePopups()) {
        findClippedTexts(popup, &problems, &seen);
        popup->close();
    }
    emit manager.suspendApp(true, QObject::tr("&Error"),
                            QObject::tr("&Mivo pen has been disconnected, reconnect it to continue."));
    settle();
    findClippedTexts(mWindow->suspendPopup(), &problems, &seen);
    emit manager.suspendApp(false, QString(), QString());
    for (const QString &message :
         {QObject::tr("&Mivo is loading") + QLatin1Char('\n') + QObject::tr("&Please wait"),
          QObject::tr("&Mivo is already running"), QObject::tr("&Internal Mivo error")}) {
        PopupDialog popup;
        popup.setMode(PopupDialog::OkOnly);
        popup.setTexts(QObject::tr("&Error"), message);
        popup.show(0);
        settle();
        findClippedTexts(&popup, &problems, &seen);
    }

    // A book's card, opened in the window's grid, and the question before deleting it.
    TBookModelMirror mirror;
    auto record = std::make_shared<TBook>();
    record->name = QStringLiteral("Der Mond und die Maus");
    record->author = QStringLiteral("Mara Lind");
    record->publisher = QStringLiteral("Blauer Vogel");
    record->bookVersion = QStringLiteral("1.0");
    record->url = QStringLiteral("https://example.org/book/1");
    mirror.addBook(1, QStringLiteral("en"), record->name);
    mirror.setBookRecord(1, record);
    TBookView *view = child<TBookView>("mBookView");
    view->setModel(&mirror.proxyModel());
    settle();
    const QRect cell = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(view->infocard());
    settle();
    findClippedTexts(view->infocard(), &problems, &seen);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(view->deleteQuestion());
    settle();
    findClippedTexts(view->deleteQuestion(), &problems, &seen);
    view->deleteQuestion()->reject();
    view->setModel(&mWindow->bookMirror().proxyModel());

    // The language menu's entries.
    auto *selector = child<LanguageMenuWidget>("Language");
    QTest::mousePress(selector, Qt::LeftButton);
    QPointer<LanguageMenu> menu = selector->menu();
    QVERIFY(menu);
    settle();
    // (Each entry on its own: the test's small screen may leave the menu itself scrolling.)
    for (QWidget *entry : menu->findChildren<LanguageMenuAction *>())
        findClippedTexts(entry, &problems, &seen);
    QTest::mousePress(selector, Qt::LeftButton);
    QTRY_VERIFY(menu.isNull());
    emit manager.connectionStatus(TServerStatus::Online);
    emit manager.isSynchronising(false);

    // Every text of the catalogue was looked at, except those shown with no room to keep
    // (tooltips, window titles) and the layout direction marker.
    QFile ts(qEnvironmentVariable("MIVO_SOURCE_DIR") + QStringLiteral("/translations/mivo_en_US.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QByteArray context;
    const QStringList roomless{
        "TMainWidget/&Pen update available", "TMainWidget/&App update available", "TMainWidget/&Restart",
        "TMainWidget/&About", "AboutDialog/&About", "AboutDialog/&Open the log folder", "UpdateDialog/Dialog",
        // read by screen readers, never shown
        "TMainWidget/&Books", "TMainWidget/&Language", "TMainWidget/&Server connection",
        "TMainWidget/&Pen storage", "TMainWidget/&%1 used of %2, %3 free"};
    int looked = 0;
    const QString all = seen.join(QChar(0x1f));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText().toUtf8();
        if (xml.name() != u"source" || context == "QGuiApplication")
            continue;
        const QByteArray source = xml.readElementText().toUtf8();
        if (roomless.contains(QString::fromUtf8(context + '/' + source)))
            continue;
        const QString text = QCoreApplication::translate(context.constData(), source.constData());
        for (const QString &piece : text.split(QStringLiteral("%1"))) {
            if (!piece.trimmed().isEmpty())
                QVERIFY2(all.contains(piece.trimmed()),
                         qPrintable(QString::fromUtf8(context + " / " + source)));
        }
        ++looked;
    }
    QVERIFY(looked > 40);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

#ifndef Q_OS_WIN
// The server's program update is a Windows installer: on this platform the window never
// shows the program-update icon, only the log tells of it.
void TestMainWidget::programUpdateNeverOfferedHere()
{
    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    SampleUpdate app = CatalogueGenerator::defaultAppUpdate();
    app.version = QStringLiteral("3.0.1");
    QVERIFY(generator.writeVersionFiles(app, CatalogueGenerator::defaultCdfsUpdate()));
    mWindow.reset();
    init();
    const QByteArray line = "Core: Program update 3.0.1 is a Windows installer; not offered on this platform";
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::readFile(TLogger::instance()->filePath()).contains(line), 10000);
    QTest::qWait(200);
    QVERIFY(!child<QLabel>("UpdateSWIcon")->isVisible());
    QCOMPARE(mWindow->appUpdateInfo().kind, TVersionKind::None);
    const QDir system(QDir(mCatalogue.path()).filePath(CatalogueLayout::systemFolder()));
    QFile::remove(system.filePath(CatalogueLayout::appVersionFileName()));
    QFile::remove(system.filePath(CatalogueLayout::cdfsVersionFileName()));
}
#endif

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidget, QApplication)
#include "tst_mainwidget.moc"
