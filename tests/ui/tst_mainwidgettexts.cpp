// Every text of every catalogue fits its widget: the main window in each state of its badge, its
// dialogs and popups, those of the start-up code, a book's card and the language menu, measured
// in the program's font on the smallest screen the window is made for.
#include "testground.h"
#include "mainwidgetfixture.h"
#include "textfit.h"
#include "ui/aboutdialog.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuaction.h"
#include "ui/languagemenuwidget.h"
#include "ui/popupdialog.h"
#include "view/tbookmodelmirror.h"
#include "ui/tbookview.h"
#include "view/tcapacityreader.h"
#include "ui/tconnectionwidget.h"
#include "ui/updatedialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QXmlStreamReader>
#include <QtTest>

class TestMainWidgetTexts : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void everyTextFits_data();
    void everyTextFits();
};

void TestMainWidgetTexts::everyTextFits_data()
{
    QTest::addColumn<QString>("locale");
    for (const TLanguage &language : TestSupport::ground().languages().languages())
        QTest::newRow(qPrintable(language.locale)) << language.locale;
}

void TestMainWidgetTexts::everyTextFits()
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
        TextFit::findClippedTexts(mWindow.get(), &problems, &seen);
    }

    // The widest capacity figures a pen shows (1,024.0 MB used and free of 2.00 GB), kept from
    // the reader's own figures from then on, while the sync's are measured beside them.
    auto *capacity = mWindow->findChild<TCapacityReader *>();
    QVERIFY(capacity);
    const qint64 mostMegabytes = (Q_INT64_C(1) << 30) - 1; // "1,024.0 MB"
    emit capacity->figures(2 * mostMegabytes, mostMegabytes, mostMegabytes);
    QVERIFY(QObject::disconnect(capacity, &TCapacityReader::figures, mWindow.get(), nullptr));
    QCOMPARE(child<QLabel>("mCapacityUsed")->text(),
             TMainWidget::formatCapacity(mostMegabytes, QLocale(locale)));

    // The sync's figures around the usage bar, at numbers that take each plural form, and the
    // pen's line in each of its states.
    for (const int wanted : {1, 2, 3, 5, 11, 21, 22, 100, 1000}) {
        for (const qint64 seconds : {qint64(30), qint64(59 * 60), qint64(20 * 3600)}) {
            TSyncProgress::Figures figures;
            figures.wanted = wanted;
            figures.done = wanted - 1;
            figures.bytesLeft = 987654321;
            figures.secondsLeft = seconds;
            mWindow->penLine()->setSyncFigures(figures);
            settle();
            TextFit::findClippedTexts(mWindow.get(), &problems, &seen);
        }
    }
    if (!qEnvironmentVariableIsEmpty("MIVO_SHOT_DIR")) // the info bar at its fullest
        mWindow->grab().save(
            QStringLiteral("%1/window-figures-%2.png").arg(qEnvironmentVariable("MIVO_SHOT_DIR"), locale));
    TPenState *pen = mWindow->penState();
    pen->setWritesInProgress(1);
    settle();
    QCOMPARE(pen->state(), TPenState::State::Writing);
    TextFit::findClippedTexts(mWindow.get(), &problems, &seen);
    pen->setWritesInProgress(0);
    pen->setWorkPending(false);
    pen->setWorkersBusy(false);
    pen->setSettingsPending(false);
    pen->setSyncComplete(true);
    QTRY_COMPARE(pen->state(), TPenState::State::Safe);
    TextFit::findClippedTexts(mWindow.get(), &problems, &seen);
    manager.blockSignals(false);

    // The about dialog with both offers, the update dialog with one.
    QVERIFY(QMetaObject::invokeMethod(mWindow->dialogs(), "openAboutDialog"));
    AboutDialog *about = mWindow->aboutDialog();
    about->offerAppUpdate(QStringLiteral("3.1.0"));
    about->offerPenUpdate(QStringLiteral("3.6"));
    settle();
    TextFit::findClippedTexts(about, &problems, &seen);
    about->accept();
    for (TVersionKind kind : {TVersionKind::Program, TVersionKind::CDFSImage}) {
        TVersionInfo offer;
        offer.kind = kind;
        offer.version = QStringLiteral("3.6");
        offer.releaseDate = QStringLiteral("2026-12-01");
        offer.size = QStringLiteral("12");
        offer.features = QStringLiteral("Fixes");
        QVERIFY(
            QMetaObject::invokeMethod(mWindow->dialogs(), "openUpdateDialog", Q_ARG(TVersionInfo, offer)));
        UpdateDialog *update = mWindow->updateDialog();
        settle();
        TextFit::findClippedTexts(update, &problems, &seen);
        seen.append(update->findChild<QTextEdit *>("FeatureText")->toPlainText());
        update->accept();
    }

    // Every popup the window shows, and those of the start-up code.
    for (int type = 0; type <= 5; ++type)
        emit manager.notification(TMainManagerNotificationType(type), QStringLiteral("a.mp3"));
    emit manager.meteredQuestion(1234, Q_INT64_C(98765000000));
    emit manager.suspendApp(
        true, QObject::tr("&Error"),
        QObject::tr("&Could not find Mivo pen. \nIf it is already connected, try to reconnect."));
    settle();
    const QString shots = qEnvironmentVariable("MIVO_SHOT_DIR");
    int shown = 0;
    for (PopupDialog *popup : visiblePopups()) {
        TextFit::findClippedTexts(popup, &problems, &seen);
        // To look at them: MIVO_SHOT_DIR=<folder> keeps a picture of each.
        if (!shots.isEmpty())
            popup->grab().save(QStringLiteral("%1/popup-%2-%3.png").arg(shots, locale).arg(shown++));
        popup->close();
    }
    emit manager.suspendApp(true, QObject::tr("&Error"),
                            QObject::tr("&Mivo pen has been disconnected, reconnect it to continue."));
    settle();
    TextFit::findClippedTexts(mWindow->suspendPopup(), &problems, &seen);
    emit manager.suspendApp(false, QString(), QString());
    // The eject's answers: refused, in plain words, and done.
    for (const char *reason :
         {"&The system's disk service is not available.",
          "&The system's disk service does not know the pen's drive.",
          "&The system did not allow this user to eject the pen.", "&Another program is still using the pen.",
          "&The system's disk service answered: %1"}) {
        QString text = QCoreApplication::translate("TPenEjector", reason);
        if (text.contains("%1"))
            text = text.arg("Error unmounting");
        QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "ejectFinished", Q_ARG(bool, false),
                                          Q_ARG(QString, text), Q_ARG(QString, QString())));
        settle();
        for (PopupDialog *popup : visiblePopups()) {
            TextFit::findClippedTexts(popup, &problems, &seen);
            popup->close();
        }
    }
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "ejectFinished", Q_ARG(bool, true),
                                      Q_ARG(QString, QString()), Q_ARG(QString, QString())));
    emit manager.suspendApp(true, QObject::tr("&Error"),
                            QObject::tr("&Mivo pen has been disconnected, reconnect it to continue."));
    settle();
    TextFit::findClippedTexts(mWindow->suspendPopup(), &problems, &seen);
    emit manager.suspendApp(false, QString(), QString());
    // While ejecting. The workers' answer that the pen is quiet is kept from the window, so
    // that the state stays and no eject attempt lands later in the middle of the checks below;
    // once they have answered they stay suspended, and the grid keeps still.
    QVERIFY(QObject::disconnect(&manager, &TMainManager::penQuiet, mWindow.get(), nullptr));
    QSignalSpy quiet(&manager, &TMainManager::penQuiet);
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "ejectPen"));
    settle();
    TextFit::findClippedTexts(mWindow.get(), &problems, &seen);
    QTRY_COMPARE(quiet.count(), 1);
    for (const QString &message :
         {QObject::tr("&Mivo is loading") + QLatin1Char('\n') + QObject::tr("&Please wait"),
          QObject::tr("&Mivo is already running"), QObject::tr("&Internal Mivo error")}) {
        PopupDialog popup;
        popup.setMode(PopupDialog::OkOnly);
        popup.setTexts(QObject::tr("&Error"), message);
        popup.show(0);
        settle();
        TextFit::findClippedTexts(&popup, &problems, &seen);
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
    // A late layout change (the window's info bar) would take the card away: then it fails here.
    QVERIFY(view->infocard());
    TextFit::findClippedTexts(view->infocard(), &problems, &seen);
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(view->deleteQuestion());
    settle();
    QVERIFY(view->deleteQuestion());
    TextFit::findClippedTexts(view->deleteQuestion(), &problems, &seen);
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
        TextFit::findClippedTexts(entry, &problems, &seen);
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
        "TMainWidget/&About", "AboutDialog/&About", "AboutDialog/&Open the log folder",
        // read by screen readers, never shown
        "TMainWidget/&Books", "TMainWidget/&Language", "TMainWidget/&Server connection",
        "TMainWidget/&Pen storage", "TCapacityText/&%1 used of %2, %3 free", "TPenLine/&Eject the pen"};
    int looked = 0;
    const QString all = seen.join(QChar(0x1f));
    bool numerus = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText().toUtf8();
        if (xml.name() == u"message")
            numerus = xml.attributes().value(QStringLiteral("numerus")) == QStringLiteral("yes");
        // A plural text has several forms: those shown above at numbers that take each of them
        // (the desktop notification's is not shown in the window).
        if (xml.name() != u"source" || context == "QGuiApplication" || numerus)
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

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetTexts, QApplication)
#include "tst_mainwidgettexts.moc"
