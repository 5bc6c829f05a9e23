// The info bar's pen line: the sync's figures while books arrive, "Writing to the pen…" while
// a file is open for writing and "Safe to unplug" only after the last durable write, the eject
// control against a fake UDisks2 on a private bus, and the desktop notification of a sync that
// completes out of sight, against a fake notification service on the same bus.
#include "testground.h"
#include "cataloguegenerator.h"
#include "fakeudisks2.h"
#include "ground/tpartialfile.h"
#include "mainwidgetfixture.h"
#include "privatebus.h"
#include "ui/clickablelabel.h"
#include "ui/popupdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QtTest>

namespace
{

using TestSupport::FakeUDisks2;

// The freedesktop notification service as far as Notify(susssasa{sv}i) goes; records the
// summary and body of each call, refuses other signatures.
class FakeNotifications : public QDBusVirtualObject
{
public:
    QStringList calls() const
    {
        QMutexLocker lock(&mMutex);
        return mCalls;
    }
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify")
            return false;
        QMutexLocker lock(&mMutex);
        if (message.signature() != "susssasa{sv}i") {
            mCalls << "refused: " + message.signature();
            connection.send(
                message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "wrong signature"));
            return true;
        }
        const QList<QVariant> a = message.arguments();
        mCalls << a.at(3).toString() + " | " + a.at(4).toString();
        connection.send(message.createReply(QVariant::fromValue(uint(mCalls.size()))));
        return true;
    }

private:
    mutable QMutex mMutex;
    QStringList mCalls;
};

} // namespace

class TestMainWidgetPen : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void writingThenSafeAfterLastDurableWrite();
    void syncFiguresThenSafe();
    void quickBooksCounted();
    void eject_data();
    void eject();
    void notification_data();
    void notification();
    void screenshots_data();
    void screenshots();

private:
    QString penText() const { return child<QLabel>("mPenStateLabel")->text(); }
    // Puts count new books into the catalogue and onto the wanted list, and restarts the sync.
    void wantBooks(int first, int count, qint64 containerSize);

    static inline std::unique_ptr<TestSupport::PrivateBus> sBus;
    static inline QString sBusProblem;

public:
    bool startBus();
    static void stopBus() { sBus.reset(); }
    // Where the private bus listens: named in the environment before Qt starts (main below).
    static inline QString sBusSocket;
};

bool TestMainWidgetPen::startBus()
{
    // The system and session buses both lead to the test's own daemon, started before the
    // first window (whose network watch connects to the system bus at once): see main.
    if (!sBus && sBusProblem.isEmpty()) {
        sBus = std::make_unique<TestSupport::PrivateBus>();
        if (!sBus->start(&sBusProblem, sBusSocket))
            sBus.reset();
    }
    return sBus != nullptr;
}

void TestMainWidgetPen::wantBooks(int first, int count, qint64 containerSize)
{
    CatalogueGenerator generator(mCatalogue.path());
    QByteArray wanted;
    const QList<SampleBook> books = CatalogueGenerator::sampleBooks(first + count, containerSize, {"en"});
    for (int i = first; i < first + count; ++i) {
        QVERIFY(generator.writeBook(books.at(i)));
        wanted += QByteArray::number(books.at(i).id) + "\r\n";
    }
    QFile tbd(QDir(mPen.bookFolderPath()).filePath("tbd.txt"));
    QVERIFY(tbd.open(QIODevice::WriteOnly));
    QCOMPARE(tbd.write(wanted), wanted.size());
    tbd.close();
    mWindow->mainManager().resetManagers();
}

void TestMainWidgetPen::writingThenSafeAfterLastDurableWrite()
{
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 30000);
    // Every state the window shows, with the files open for writing at that moment.
    QList<QPair<TPenState::State, int>> shown;
    connect(mWindow->penState(), &TPenState::stateChanged, this, [&](TPenState::State state) {
        shown.append({state, TPartialFile::writesInProgress()});
    });
    const QString folder = mPen.bookFolderPath();
    TPartialFile first;
    TPartialFile second;
    QVERIFY(first.open(folder));
    QVERIFY(second.open(folder));
    QCOMPARE(first.file().write("one"), 3);
    QCOMPARE(second.file().write("two"), 3);
    QTRY_COMPARE(penText(), QStringLiteral("Writing to the pen…"));
    QVERIFY(first.commit(QDir(folder).filePath("first.txt")));
    // One file is still open: well past the settling time, the pen is still being written.
    QTest::qWait(TPenState::SettleMs + TPenState::HoldMs + 500);
    QCOMPARE(penText(), QStringLiteral("Writing to the pen…"));
    QElapsedTimer sinceDurable;
    QVERIFY(second.commit(QDir(folder).filePath("second.txt")));
    sinceDurable.start();
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 5000);
    // Not at once: the pen stays quiet for a moment first.
    QVERIFY(sinceDurable.elapsed() >= TPenState::SettleMs - 50);
    QCOMPARE(shown.constLast().first, TPenState::State::Safe);
    for (const auto &[state, open] : std::as_const(shown))
        QVERIFY2(state != TPenState::State::Safe || open == 0, "safe to unplug with a file open for writing");
    QVERIFY(std::count_if(shown.cbegin(), shown.cend(),
                          [](const auto &s) { return s.first == TPenState::State::Safe; }) == 1);
    QFile::remove(QDir(folder).filePath("first.txt"));
    QFile::remove(QDir(folder).filePath("second.txt"));
}

void TestMainWidgetPen::syncFiguresThenSafe()
{
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 30000);
    auto *books = child<QLabel>("mSyncBooksLabel");
    auto *bytes = child<QLabel>("mSyncBytesLabel");
    auto *time = child<QLabel>("mSyncTimeLabel");
    QVERIFY(books->text().isEmpty());
    QSet<QString> booksShown;
    QSet<QString> bytesShown;
    QSet<QString> timeShown;
    QSet<QString> penShown;
    int changes = 0;
    QElapsedTimer clock;
    clock.start();
    connect(mWindow->syncProgress(), &TSyncProgress::changed, this, [&] {
        ++changes;
        booksShown << books->text();
        bytesShown << bytes->text();
        timeShown << time->text();
    });
    connect(mWindow->penState(), &TPenState::stateChanged, this, [&] { penShown << penText(); });
    mServer->setRate(1000 * 1000);
    wantBooks(0, 6, 1000 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(books->text().endsWith(" of 6 books"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 60000);
    mServer->setRate(0);
    const qint64 elapsed = clock.elapsed();

    const TSyncProgress::Figures figures = mWindow->syncProgress()->figures();
    QCOMPARE(figures.wanted, 6);
    QCOMPARE(figures.done, 6);
    QVERIFY(figures.complete);
    // Done: the figures leave the bar.
    QVERIFY(books->text().isEmpty());
    QVERIFY(bytes->text().isEmpty());
    QVERIFY(time->text().isEmpty());
    QVERIFY2(booksShown.contains("0 of 6 books") || booksShown.contains("1 of 6 books"),
             qPrintable(QStringList(booksShown.values()).join(", ")));
    // 6 × 1 MB at 1 MB/s: megabytes and seconds.
    QVERIFY2(std::any_of(bytesShown.cbegin(), bytesShown.cend(),
                         [](const QString &t) { return t.endsWith(" MB to fetch"); }),
             qPrintable(QStringList(bytesShown.values()).join(", ")));
    QVERIFY2(std::any_of(timeShown.cbegin(), timeShown.cend(),
                         [](const QString &t) { return t.endsWith(" left"); }),
             qPrintable(QStringList(timeShown.values()).join(", ")));
    QVERIFY(penShown.contains("Writing to the pen…"));
    // Calm: the figures change at most once a second.
    QVERIFY2(changes <= elapsed / TSyncProgress::Interval + 2, qPrintable(QString::number(changes)));
}

void TestMainWidgetPen::quickBooksCounted()
{
    // Books small enough to be fetched whole between two samples still count as books of the
    // sync: "0 of 4" while twelve were wanted would be no figure to trust.
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 30000);
    mServer->setRate(0);
    wantBooks(20, 8, 4096);
    QTRY_VERIFY_WITH_TIMEOUT(mWindow->syncProgress()->figures().wanted > 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 60000);
    const TSyncProgress::Figures figures = mWindow->syncProgress()->figures();
    QCOMPARE(figures.wanted, 8);
    QCOMPARE(figures.done, 8);
}

void TestMainWidgetPen::eject_data()
{
    QTest::addColumn<QString>("service"); // "up" or "absent"
    QTest::addColumn<QString>("unmountError");
    QTest::addColumn<QString>("powerOffError");
    QTest::addColumn<QStringList>("calls"); // the members called, in order
    QTest::addColumn<QString>("reason");    // empty: ejected

    const QStringList all{"ResolveDevice", "Get", "Unmount", "PowerOff"};
    QTest::newRow("ejected: unmounted and powered off") << "up"
                                                        << ""
                                                        << "" << all << "";
    QTest::newRow("power off refused: unmounted, still safe")
        << "up"
        << ""
        << "org.freedesktop.UDisks2.Error.Failed" << all << "";
    QTest::newRow("unmount refused by the system's policy")
        << "up" << FakeUDisks2::NotAuthorized << "" << QStringList{"ResolveDevice", "Get", "Unmount"}
        << "The system did not allow this user to eject the pen.";
    QTest::newRow("another program keeps the pen busy")
        << "up"
        << "org.freedesktop.UDisks2.Error.DeviceBusy"
        << "" << QStringList{"ResolveDevice", "Get", "Unmount"} << "Another program is still using the pen.";
    QTest::newRow("no disk service") << "absent"
                                     << ""
                                     << "" << QStringList() << "The system's disk service is not available.";
}

void TestMainWidgetPen::eject()
{
    QFETCH(QString, service);
    QFETCH(QString, unmountError);
    QFETCH(QString, powerOffError);
    QFETCH(QStringList, calls);
    QFETCH(QString, reason);
    if (!startBus())
        QSKIP(qPrintable(sBusProblem));
    auto *fake = new FakeUDisks2;
    fake->unmountError = unmountError;
    fake->powerOffError = powerOffError;
    fake->onUnmount = [this] { mPen.unplug(); };
    sBus->moveToServiceThread(fake);
    const bool served =
        service == "up" && sBus->serve("org.freedesktop.UDisks2", "/org/freedesktop/UDisks2", fake);
    const auto done = qScopeGuard([&] {
        if (served)
            sBus->stopServing("org.freedesktop.UDisks2", "/org/freedesktop/UDisks2");
        sBus->deleteOnServiceThread(fake);
        // The pen back for the next test, as its owner plugs it in again.
        if (!mPen.isPlugged() && mPen.replug())
            mWindow->mainManager().pollDrive();
    });
    QCOMPARE(served, service == "up");
    const QString device = QString::fromLocal8Bit(QStorageInfo(mPen.rootPath()).device());
    const QString block = FakeUDisks2::BlockDevices + QFileInfo(device).fileName();

    auto *button = child<ClickableLabel>("mEjectButton");
    QVERIFY(button->isVisible());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Eject the pen"));
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(penText(), QStringLiteral("Ejecting the pen…"));

    if (reason.isEmpty()) {
        // Gone at once, with the words that it may be unplugged in place of the usual notice.
        QTRY_VERIFY_WITH_TIMEOUT(mWindow->suspendPopup(), 10000);
        QCOMPARE(mWindow->suspendPopup()->findChild<QLabel *>("Title")->text(),
                 QStringLiteral("Safe to unplug"));
        QCOMPARE(mWindow->suspendPopup()->findChild<QLabel *>("Textbox")->text(),
                 QStringLiteral("The pen can be unplugged now."));
        QVERIFY(TestSupport::ground().pen().penRootPath().isEmpty());
        QVERIFY(!button->isVisible());
    } else {
        // Said in plain words; the pen stays mounted and in use.
        QTRY_VERIFY_WITH_TIMEOUT(!visiblePopups().isEmpty(), 10000);
        PopupDialog *popup = visiblePopups().constLast();
        QCOMPARE(popup->findChild<QLabel *>("Title")->text(), QStringLiteral("Error"));
        QCOMPARE(popup->findChild<QLabel *>("Textbox")->text(),
                 QStringLiteral("The pen could not be ejected.\n\n") + reason);
        popup->close();
        QVERIFY(mPen.isPlugged());
        QVERIFY(!TestSupport::ground().pen().penRootPath().isEmpty());
        QVERIFY(!mWindow->suspendPopup());
        QTRY_COMPARE(penText() == "Ejecting the pen…", false);
    }
    // Each call went to the right object with the right signature, options empty.
    const QStringList expected{
        "org.freedesktop.UDisks2.Manager.ResolveDevice /org/freedesktop/UDisks2/Manager a{sv}a{sv}",
        "org.freedesktop.DBus.Properties.Get " + block + " ss",
        "org.freedesktop.UDisks2.Filesystem.Unmount " + block + " a{sv}",
        "org.freedesktop.UDisks2.Drive.PowerOff " + FakeUDisks2::Drives + fake->driveName + " a{sv}"};
    QCOMPARE(fake->fullCalls(), expected.mid(0, calls.size()));
    QStringList brief = fake->calls();
    for (QString &call : brief)
        call = call.section(' ', 0, 0);
    QCOMPARE(brief, calls);
    for (const QString &call : fake->calls()) {
        if (call.startsWith("Unmount") || call.startsWith("PowerOff"))
            QVERIFY2(call.endsWith(" 0"), qPrintable(call)); // no options
        if (call.startsWith("ResolveDevice"))
            QCOMPARE(call, "ResolveDevice " + device + " 0");
    }
}

void TestMainWidgetPen::notification_data()
{
    QTest::addColumn<QString>("window"); // "active", "minimised" or "behind another"
    QTest::addColumn<int>("first");      // the first new book's place in the sample catalogue
    QTest::newRow("active: none") << "active" << 10;
    QTest::newRow("minimised") << "minimised" << 11;
    QTest::newRow("another window active") << "behind another" << 12;
}

void TestMainWidgetPen::notification()
{
    QFETCH(QString, window);
    QFETCH(int, first);
    if (!startBus())
        QSKIP(qPrintable(sBusProblem));
    auto *service = new FakeNotifications;
    sBus->moveToServiceThread(service);
    const bool served =
        sBus->serve("org.freedesktop.Notifications", "/org/freedesktop/Notifications", service);
    const auto done = qScopeGuard([&] {
        if (served)
            sBus->stopServing("org.freedesktop.Notifications", "/org/freedesktop/Notifications");
        sBus->deleteOnServiceThread(service);
        mServer->setRate(0);
    });
    QVERIFY(served);
    QTRY_COMPARE_WITH_TIMEOUT(penText(), QStringLiteral("Safe to unplug"), 30000);
    QWidget other;
    if (window == "active") {
        mWindow->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(mWindow.get()));
    } else if (window == "minimised") {
        mWindow->showMinimized();
        QTRY_VERIFY(mWindow->isMinimized());
    } else {
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!mWindow->isActiveWindow());
    }
    mServer->setRate(300 * 1000);
    wantBooks(first, 1, 300 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(mWindow->syncProgress()->figures().wanted == 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(mWindow->penState()->state(), TPenState::State::Safe, 30000);
    mServer->setRate(0);
    const int onPen = mWindow->syncProgress()->booksOnPen();
    QVERIFY(onPen >= 1);
    const QStringList expected =
        window == "active" ? QStringList()
                           : QStringList{"Safe to unplug | " + QString::number(onPen) +
                                         (onPen == 1 ? " book is on the pen." : " books are on the pen.")};
    QTRY_COMPARE_WITH_TIMEOUT(service->calls(), expected, 3000);
    QTest::qWait(300);
    QCOMPARE(service->calls(), expected); // and only once
}

void TestMainWidgetPen::screenshots_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("first");
    QTest::newRow("en") << "en_US" << 20;
    QTest::newRow("de") << "de_DE" << 24;
    QTest::newRow("ar") << "ar_EG" << 28;
}

// MIVO_SHOT_DIR, when set, receives the window at 1024 × 600 during a sync and once the pen is
// safe to unplug, in English, German and Arabic.
void TestMainWidgetPen::screenshots()
{
    QFETCH(QString, locale);
    QFETCH(int, first);
    const QString shots = qEnvironmentVariable("MIVO_SHOT_DIR");
    if (shots.isEmpty())
        QSKIP("MIVO_SHOT_DIR not set");
    chooseLanguage(locale);
    mWindow->resize(1024, 600);
    const QString safe = QCoreApplication::translate("TPenLine", "&Safe to unplug");
    QTRY_COMPARE_WITH_TIMEOUT(penText(), safe, 30000);
    mServer->setRate(400 * 1000);
    wantBooks(first, 4, 900 * 1000);
    // Mid-sync: some books done, what is left and the time it takes known.
    QTRY_VERIFY_WITH_TIMEOUT(mWindow->syncProgress()->figures().done >= 1 &&
                                 mWindow->syncProgress()->figures().secondsLeft > 0 &&
                                 penText() == QCoreApplication::translate("TPenLine", "&Writing to the pen…"),
                             60000);
    QVERIFY(mWindow->grab().save(shots + "/sync-" + locale + ".png"));
    QTRY_COMPARE_WITH_TIMEOUT(penText(), safe, 60000);
    mServer->setRate(0);
    QVERIFY(mWindow->grab().save(shots + "/safe-" + locale + ".png"));
}

int main(int argc, char *argv[])
{
    TestSupport::enterPrivateMountNamespace();
    QTemporaryDir data;
    TestSupport::isolateFolders(data.path());
    // Qt reads the buses' addresses once, early: they are named before the application exists.
    QTemporaryDir busFolder;
    TestMainWidgetPen::sBusSocket = busFolder.filePath("bus");
    const QByteArray address = "unix:path=" + QFile::encodeName(TestMainWidgetPen::sBusSocket);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMainWidgetPen tc;
    tc.startBus();
    QTEST_SET_MAIN_SOURCE_PATH
    const int result = QTest::qExec(&tc, argc, argv);
    TestMainWidgetPen::stopBus();
    return result;
}
#include "tst_mainwidgetpen.moc"
