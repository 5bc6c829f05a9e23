// The about and update dialogs on their own: texts, offers, hardware placeholders, progress
// and the update button's guard. The real English catalogue translates them.
#include "testground.h"
#include "ground/tlogger.h"
#include "ui/aboutdialog.h"
#include "ui/baseprogressbar.h"
#include "ui/updatedialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

// Each private slot runs once in declaration order, initTestCase first; the temporary folder and
// the translator are members so that every test shares them for the whole run.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void updateDialogText_data();
    void updateDialogText();
    void updateProgress_data();
    void updateProgress();
    void updateButtonGuard();
    void aboutOffers();
    void aboutHardwarePlaceholder();
    void aboutShowsLogFolder();

private:
    // The test's working folder and home of settings.ini; the folder lasts as long as this object.
    QTemporaryDir mWork;
    // A member and not a local, because an installed translator must stay alive as long as it is
    // installed.
    QTranslator mTranslator;
};

void TestDialogs::initTestCase()
{
    // Becoming the current directory keeps settings and any relative paths out of the source tree.
    QVERIFY(QDir::setCurrent(mWork.path()));
    // The tests run with an empty volume list.
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    TestSupport::ground().settings().open(mWork.filePath("settings.ini"));
    TestSupport::ground().settings().setValue(TSettingKey::CDFSVersion, "305");
    // The English texts compared below ("Update", "Close", "Mivo App version:") come from this
    // catalogue; if initTestCase fails, QtTest runs none of the tests.
    QVERIFY(mTranslator.load(qEnvironmentVariable("MIVO_BIN_DIR") + "/translations/mivo_en_US.qm"));
    QCoreApplication::installTranslator(&mTranslator);
}

void TestDialogs::updateDialogText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("features");
    QTest::addColumn<QString>("text");
    // kind is cast to TVersionKind; the text is a product name, the version, date and size with
    // "MB", " Available :", a blank line, then the features as given.
    QTest::newRow("pen offer") << 2 << "Fixes"
                               << "Pen SW Version 2.4 (2023-05-01, 12MB) Available :\n\nFixes";
    QTest::newRow("program offer") << 0 << "Faster\nBetter"
                                   << "Mivo App Version 2.4 (2023-05-01, 12MB) Available :\n\nFaster\nBetter";
    // Kind 3 has no product name, so the text starts with the space before the version.
    QTest::newRow("no offer: no header") << 3 << "x"
                                         << " 2.4 (2023-05-01, 12MB) Available :\n\nx";
}

void TestDialogs::updateDialogText()
{
    QFETCH(int, kind);
    QFETCH(QString, features);
    QFETCH(QString, text);
    UpdateDialog dialog;
    TVersionInfo info;
    info.kind = static_cast<TVersionKind>(kind);
    info.version = "2.4";
    info.releaseDate = "2023-05-01";
    info.size = "12";
    info.features = features;
    dialog.setVersionInfo(info);
    auto *edit = dialog.findChild<QTextEdit *>("FeatureText");
    QCOMPARE(edit->toPlainText(), text);
    QVERIFY(edit->isReadOnly());
    // Read-only with no text interaction: the features can be neither edited nor selected.
    QCOMPARE(edit->textInteractionFlags(), Qt::NoTextInteraction);
    QCOMPARE(dialog.findChild<QPushButton *>("UpdateButton")->text(), QStringLiteral("Update"));
    QCOMPARE(dialog.findChild<QPushButton *>("CloseButton")->text(), QStringLiteral("Close"));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    // Shown at its size hint with equal minimum and maximum, so the dialog cannot be resized.
    QCOMPARE(dialog.size(), dialog.sizeHint());
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
}

void TestDialogs::updateProgress_data()
{
    // qlonglong, because the "large file" row (3 000 000 000 of 4 000 000 000, giving 75) does not
    // fit in an int.
    QTest::addColumn<qlonglong>("received");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("value");
    QTest::newRow("half") << 512LL << 1024LL << 50;
    QTest::newRow("done") << 1024LL << 1024LL << 100;
    QTest::newRow("large file") << 3000000000LL << 4000000000LL << 75;
    // A total of 0 or a negative, unknown total gives an empty bar instead of a percentage.
    QTest::newRow("total 0: empty bar") << 512LL << 0LL << 0;
    QTest::newRow("total unknown: empty bar") << 512LL << -1LL << 0;
}

void TestDialogs::updateProgress()
{
    QFETCH(qlonglong, received);
    QFETCH(qlonglong, total);
    QFETCH(int, value);
    UpdateDialog dialog;
    auto *bar = dialog.findChild<BaseProgressBar *>("progressBar");
    // Shown first, so isVisible reports the bar's own state; the bar stays hidden until the first
    // progress arrives.
    dialog.show();
    QVERIFY(bar->isHidden());
    dialog.setDownloadProgress(received, total);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), value);
    dialog.hideProgress();
    QVERIFY(bar->isHidden());
}

void TestDialogs::updateButtonGuard()
{
    UpdateDialog dialog;
    auto *button = dialog.findChild<QPushButton *>("UpdateButton");
    QSignalSpy clicked(&dialog, &UpdateDialog::updateClicked);

    // Without an offer there is nothing to start.
    TVersionInfo none;
    // A default TVersionInfo counts as no offer.
    dialog.setVersionInfo(none);
    QVERIFY(!button->isEnabled());

    TVersionInfo pen;
    pen.kind = TVersionKind::CDFSImage;
    pen.version = "3.6";
    dialog.setVersionInfo(pen);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).value<TVersionInfo>(), pen);
    // One offer starts one download: the button stays off until the update ends.
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    // Sending the same offer again during the download must not turn the button back on; only
    // updateFinished does.
    dialog.setVersionInfo(pen);
    QVERIFY(!button->isEnabled());
    QCOMPARE(clicked.count(), 1);
    dialog.updateFinished();
    QVERIFY(button->isEnabled());
}

void TestDialogs::aboutOffers()
{
    AboutDialog dialog(TestSupport::ground().hardware());
    auto *swVersion = dialog.findChild<QLabel *>("swVersion");
    auto *penSWVersion = dialog.findChild<QLabel *>("penSWVersion");
    auto *updateMivo = dialog.findChild<QPushButton *>("UpdateMivo");
    auto *updateCDFS = dialog.findChild<QPushButton *>("UpdateCDFS");
    // Retranslated before the first check, so the labels carry the English catalogue's text.
    dialog.retranslate();
    dialog.show();
    QCOMPARE(swVersion->text(), QStringLiteral("3.0.0"));
    QCOMPARE(penSWVersion->text(), QStringLiteral("3.5"));
    QVERIFY(!updateMivo->isVisible());
    QVERIFY(!updateCDFS->isVisible());
    QCOMPARE(dialog.findChild<QLabel *>("SWLabel")->text(), QStringLiteral("Mivo App version:"));

    // An offer appends "(3.6 available)" to the pen version and shows only the pen's button.
    dialog.offerPenUpdate("3.6");
    QCOMPARE(penSWVersion->text(), QStringLiteral("3.5 (3.6 available)"));
    QCOMPARE(swVersion->text(), QStringLiteral("3.0.0"));
    QVERIFY(updateCDFS->isVisible());
    QVERIFY(!updateMivo->isVisible());

    dialog.refreshVersions();
    dialog.offerAppUpdate("3.1.0");
    QCOMPARE(swVersion->text(), QStringLiteral("3.0.0 (3.1.0 available)"));
    QCOMPARE(penSWVersion->text(), QStringLiteral("3.5"));
    QVERIFY(updateMivo->isVisible());
    QVERIFY(updateCDFS->isVisible()); // a shown button stays

    QSignalSpy mivo(&dialog, &AboutDialog::updateMivoClicked);
    QSignalSpy cdfs(&dialog, &AboutDialog::updateCDFSClicked);
    QSignalSpy log(&dialog, &AboutDialog::openLogClicked);
    QTest::mouseClick(updateMivo, Qt::LeftButton);
    QTest::mouseClick(updateCDFS, Qt::LeftButton);
    // LogIcon is a label and the signal follows a press, so a press alone is sent.
    QTest::mousePress(dialog.findChild<QLabel *>("LogIcon"), Qt::LeftButton);
    QCOMPARE(mivo.count(), 1);
    QCOMPARE(cdfs.count(), 1);
    QCOMPARE(log.count(), 1);

    dialog.withdrawPenUpdate();
    QVERIFY(!updateCDFS->isVisible());
    // OK hides the dialog and ends it with Accepted.
    QTest::mouseClick(dialog.findChild<QPushButton *>("OkButton"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDialogs::aboutHardwarePlaceholder()
{
    AboutDialog dialog(TestSupport::ground().hardware());
    auto *firmware = dialog.findChild<QLabel *>("penFWVersion");
    auto *serial = dialog.findChild<QLabel *>("serialNumber");
    // Until setHardwareInfo is called, firmware and serial show an ellipsis placeholder.
    QCOMPARE(firmware->text(), QStringLiteral("…"));
    QCOMPARE(serial->text(), QStringLiteral("…"));
    dialog.setHardwareInfo("2.5.1", "0A:1B:2C:3D:4E:5F");
    QCOMPARE(firmware->text(), QStringLiteral("2.5.1"));
    QCOMPARE(serial->text(), QStringLiteral("0A:1B:2C:3D:4E:5F"));
    // Refreshing the versions leaves the hardware texts as set.
    dialog.refreshVersions();
    QCOMPARE(firmware->text(), QStringLiteral("2.5.1"));
}

void TestDialogs::aboutShowsLogFolder()
{
    // The folder a problem report asks for, written out: the whole path in the tooltip, and in
    // the label with the home folder shortened to ~.
    QVERIFY(TLogger::instance()->isOpen());
    // The expected folder is the one holding the logger's current file.
    const QString folder = QFileInfo(TLogger::instance()->filePath()).absolutePath();
    AboutDialog dialog(TestSupport::ground().hardware());
    auto *label = dialog.findChild<QLabel *>("LogFolder");
    QVERIFY(label);
    QCOMPARE(label->toolTip(), folder);
    QString expected = folder;
    // The '/' keeps a sibling such as /home/user2 from matching home /home/user; /home/user/logs
    // becomes "~/logs".
    if (folder.startsWith(QDir::homePath() + '/'))
        expected = '~' + folder.mid(QDir::homePath().size());
    // 260 pixels is the room the test allows the label: a path that fits is shown whole, a longer
    // one cut with an ellipsis.
    if (label->fontMetrics().horizontalAdvance(expected) <= 260)
        QCOMPARE(label->text(), expected);
    else
        QVERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(!label->text().isEmpty());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
