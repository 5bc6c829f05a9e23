// The main window's dialogs and popups: the about dialog with the hardware facts read off the GUI
// thread, notifications, update offers and the end of an update, the blur behind a dialog, the
// lock while the pen is away, and no program update offered on this platform.
#include "cataloguegenerator.h"
#include "cataloguelayout.h"
#include "isolatedprocess.h"
#include "mainwidgetfixture.h"
#include "ui/aboutdialog.h"
#include "ui/clickablelabel.h"
#include "ui/popupdialog.h"
#include "ui/tbookview.h"
#include "ui/updatedialog.h"

#include <QApplication>
#include <QGraphicsBlurEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

class TestMainWidgetDialogs : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void hardwareInfoOffGuiThread(); // first: the hardware facts are read once per process
    void notifications_data();
    void notifications();
    void offersAndDialogs();
    void endOfUpdate();
    void suspendAndResume();
#ifndef Q_OS_WIN
    void programUpdateNeverOfferedHere();
#endif
};

void TestMainWidgetDialogs::hardwareInfoOffGuiThread()
{
    // The fake program needs a second; the window was built and shown without waiting for it.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openAboutDialog"));
    AboutDialog *about = mWindow->aboutDialog();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->findChild<QLabel *>("penFWVersion")->text(), QStringLiteral("…"));
    QCOMPARE(about->findChild<QLabel *>("serialNumber")->text(), QStringLiteral("…"));
    QTRY_COMPARE_WITH_TIMEOUT(about->findChild<QLabel *>("penFWVersion")->text(), QStringLiteral("2.5.1"),
                              15000);
    QCOMPARE(about->findChild<QLabel *>("serialNumber")->text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
}

void TestMainWidgetDialogs::notifications_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // What the main manager passes is set apart for the reading direction (U+2068 … U+2069).
    QTest::newRow("0 out of space") << 0 << "12"
                                    << "Not enough space"
                                    << "Not enough free space to copy book \u206812\u2069\n\nPlease delete "
                                       "some books by selecting them and pressing Delete";
    QTest::newRow("1 file not writable") << 1 << "a.mp3"
                                         << "Error"
                                         << "File \u2068a.mp3\u2069 can not be written.";
    QTest::newRow("2 delete failed") << 2 << "7"
                                     << "Error"
                                     << "Could not remove files for book \u20687\u2069\n\nPlease try again later";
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

void TestMainWidgetDialogs::notifications()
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

void TestMainWidgetDialogs::offersAndDialogs()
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

void TestMainWidgetDialogs::endOfUpdate()
{
    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    emit mWindow->mainManager().updateAvailable(pen);
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openAboutDialog"));
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openCDFSUpdateDialog"));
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
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openCDFSUpdateDialog"));
    emit mWindow->mainManager().cdfsUpdateFinished(true);
    QVERIFY(!update->isVisible());
    QCOMPARE(update->result(), int(QDialog::Accepted));
    QCOMPARE(visiblePopups().last()->findChild<QLabel *>("Title")->text(), QStringLiteral("Success"));
    QVERIFY(!child<QLabel>("UpdateCDFSIcon")->isVisible());
    QCOMPARE(mWindow->penUpdateInfo().kind, TVersionKind::None);
    QVERIFY(mWindow->aboutDialog()->findChild<QPushButton *>("UpdateCDFS")->isHidden());
    // What is left cannot be started.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openCDFSUpdateDialog"));
    QVERIFY(!update->findChild<QPushButton *>("UpdateButton")->isEnabled());

    // A failed program update: dialog rejected, error popup.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openSWUpdateDialog"));
    emit mWindow->mainManager().appUpdateFailed();
    QVERIFY(!update->isVisible());
    QCOMPARE(visiblePopups().last()->findChild<QLabel *>("Textbox")->text(),
             QStringLiteral("Update installation failed"));
    QVERIFY(!child<TBookView>("mBookView")->graphicsEffect());
}

void TestMainWidgetDialogs::suspendAndResume()
{
    ClickableLabel *aboutIcon = child<ClickableLabel>("AboutIcon");
    QSignalSpy clicked(aboutIcon, &ClickableLabel::clicked);
    // An error shown before the pen went away stays answerable while the window is locked.
    emit mWindow->mainManager().notification(TMainManagerNotificationType::FileNotWritable, "a.mp3");
    QPointer<PopupDialog> error = visiblePopups().value(0);
    QVERIFY(error);
    // A question asked inside the grid (delete this book?) is answered "Cancel": locked with
    // the grid, it could not be answered until the pen returns.
    QPointer<PopupDialog> question = new PopupDialog(child<QWidget>("mBookView"));
    question->setMode(PopupDialog::OkCancel);
    question->show(0);
    QSignalSpy accepted(question.data(), &QDialog::accepted);
    QSignalSpy rejected(question.data(), &QDialog::rejected);
    emit mWindow->mainManager().suspendApp(true, "Error", "Gone");
    for (const char *name : {"TitleBar", "mBookView", "infoBar"})
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);
    QVERIFY(question.isNull() || !question->isVisible());
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(error->isEnabled());
    QTest::mouseClick(error->findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    QVERIFY(error.isNull() || !error->isVisible());

    QPointer<PopupDialog> first = mWindow->suspendPopup();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->mode(), 2);
    QCOMPARE(first->findChild<QLabel *>("Textbox")->text(), QStringLiteral("Gone"));
    // Escape does not take the notice away from a locked window.
    QTest::keyClick(first, Qt::Key_Escape);
    QVERIFY(first && first->isVisible());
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

#ifndef Q_OS_WIN
// The server's program update is a Windows installer: on this platform the window never
// shows the program-update icon, only the log tells of it.
void TestMainWidgetDialogs::programUpdateNeverOfferedHere()
{
    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    SampleUpdate app = CatalogueGenerator::defaultAppUpdate();
    app.version = QStringLiteral("3.0.1");
    QVERIFY(generator.writeVersionFiles(app, CatalogueGenerator::defaultCdfsUpdate()));
    const TestSupport::LogView log = TestSupport::processLog();
    openFreshWindow();
    const QString line = "Core: Program update 3.0.1 is a Windows installer; not offered on this platform";
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(line), 10000);
    QTest::qWait(200);
    QVERIFY(!child<QLabel>("UpdateSWIcon")->isVisible());
    QCOMPARE(mWindow->appUpdateInfo().kind, TVersionKind::None);
    const QDir system(QDir(mCatalogue.path()).filePath(CatalogueLayout::systemFolder()));
    QFile::remove(system.filePath(CatalogueLayout::appVersionFileName()));
    QFile::remove(system.filePath(CatalogueLayout::cdfsVersionFileName()));
}
#endif

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetDialogs, QApplication)
#include "tst_mainwidgetdialogs.moc"
