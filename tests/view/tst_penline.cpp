// The info bar's pen line without a window: what it says as the pen is written, turns safe, is
// ejected or pulled; when the eject control shows and takes a press; when a completed sync is
// announced (once, and only out of the owner's sight); and the sync's figures in words, in the
// English catalogue.
#include "view/tpenline.h"

#include <QTranslator>
#include <QtTest>

class TestPenLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void transitions_data();
    void transitions();
    void figures_data();
    void figures();

private:
    // The translator is a member so that it stays installed through every test function, since a
    // QTranslator removes itself when destroyed.
    QTranslator mEnglish;
};

void TestPenLine::initTestCase()
{
    // The path comes from MIVO_BIN_DIR. If that is unset, the path starts at "/translations", the
    // load fails, and the message shows the path that was tried.
    const QString catalogue = qEnvironmentVariable("MIVO_BIN_DIR") + "/translations/mivo_en_US.qm";
    QVERIFY2(mEnglish.load(catalogue), qPrintable(catalogue));
    // Every expected text below is the English catalogue's wording, so the test stops here if the
    // translator cannot be installed.
    QVERIFY(QCoreApplication::installTranslator(&mEnglish));
}

// Steps: idle, writing, safe, gone (the pen's state); sync (figures of a sync under way),
// synced (the same sync done); books=N (books on the pen from now on); watched (the owner looks
// at the window); eject, eject-nopen (the owner presses eject with and without a pen there);
// ejected, refused (the ejector's answer); refresh (the window has acted on it); suspend,
// resume (the program suspends for a pen gone, with the words "Error | Gone", and resumes).
void TestPenLine::transitions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    // Whether the eject control is visible; "enabled" below is also checked to be the opposite of
    // ejecting().
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("ejects");          // presses that started an eject
    QTest::addColumn<QStringList>("notices"); // "summary | body" of each notification
    QTest::addColumn<QString>("suspension");  // the last suspension's "title | message"

    const QString safe = QStringLiteral("Safe to unplug");
    const QString writing = QStringLiteral("Writing to the pen…");
    const QString ejecting = QStringLiteral("Ejecting the pen…");
    // The suspension words after a finished eject: the line replaces the title and message it was
    // handed.
    const QString unplug = QStringLiteral("Safe to unplug | The pen can be unplugged now.");
    // The words handed to suspended(), which come back unchanged when the pen was pulled rather
    // than ejected.
    const QString given = QStringLiteral("Error | Gone");

    QTest::newRow("writing, then safe")
        << QStringList{"writing", "safe"} << safe << true << true << 0 << QStringList() << QString();
    QTest::newRow("writing shows at once")
        << QStringList{"safe", "writing"} << writing << true << true << 0 << QStringList() << QString();
    QTest::newRow("idle says nothing")
        << QStringList{"writing", "idle"} << QString() << true << true << 0 << QStringList() << QString();
    // The first safe after the sync announces the 3 books. The later idle, safe, writing, safe
    // steps announce nothing more.
    QTest::newRow("sync seen, then safe: announced once")
        << QStringList{"sync", "writing", "books=3", "synced", "safe", "idle", "safe", "writing", "safe"}
        << safe << true << true << 0 << QStringList{"Safe to unplug | 3 books are on the pen."} << QString();
    // With a sync seen, the first safe announces, here in the singular wording.
    QTest::newRow("one book") << QStringList{"books=1", "sync", "safe"} << safe << true << true << 0
                              << QStringList{"Safe to unplug | 1 book is on the pen."} << QString();
    QTest::newRow("owner looking: not announced")
        << QStringList{"watched", "sync", "writing", "books=3", "synced", "safe"} << safe << true << true << 0
        << QStringList() << QString();
    // The first safe sets the count of 2 without announcing. A later safe with more books on the
    // pen, 4, announces.
    QTest::newRow("books arrived between two looks")
        << QStringList{"books=2", "safe", "writing", "books=4", "safe"} << safe << true << true << 0
        << QStringList{"Safe to unplug | 4 books are on the pen."} << QString();
    // A gone pen resets the count, so the 4 books are the new pen's first count and are not
    // announced.
    QTest::newRow("another pen: the count starts anew")
        << QStringList{"books=2", "safe", "gone", "books=4", "safe"} << safe << true << true << 0
        << QStringList() << QString();
    // The second press starts nothing: the control is already disabled, so only 1 eject is
    // counted.
    QTest::newRow("eject: said at once, the control waits")
        << QStringList{"safe", "eject", "eject"} << ejecting << true << false << 1 << QStringList()
        << QString();
    // startEject(false) returns false, and the text stays empty.
    QTest::newRow("no pen: no eject")
        << QStringList{"idle", "eject-nopen"} << QString() << true << true << 0 << QStringList() << QString();
    // A sync finishing after the eject started is not announced, and the text stays on ejecting.
    QTest::newRow("safe while ejecting: not announced")
        << QStringList{"sync", "writing", "books=2", "eject", "synced", "safe"} << ejecting << true << false
        << 1 << QStringList() << QString();
    // After the refusal, the refresh brings back the pen's own state and re-enables the control.
    QTest::newRow("eject refused: back to the pen's state")
        << QStringList{"safe", "eject", "refused", "refresh"} << safe << true << true << 1 << QStringList()
        << QString();
    QTest::newRow("eject refused: another press ejects")
        << QStringList{"safe", "eject", "refused", "refresh", "eject"} << ejecting << true << false << 2
        << QStringList() << QString();
    // After an eject, the pen going away hides the control and gives the unplug words instead of
    // the error.
    QTest::newRow("ejected: gone, and the owner may unplug it")
        << QStringList{"safe", "eject", "ejected", "gone", "suspend", "refresh"} << QString() << false << true
        << 1 << QStringList() << unplug;
    QTest::newRow("pulled while writing") << QStringList{"writing", "gone", "suspend"} << QString() << false
                                          << true << 0 << QStringList() << given;
    // After the resume, a later pull is reported with the words handed in, as an ordinary pull.
    QTest::newRow("back again: a later pull is no eject")
        << QStringList{"eject", "ejected", "gone", "suspend", "resume", "idle", "gone", "suspend"}
        << QString() << false << true << 1 << QStringList() << given;
}

void TestPenLine::transitions()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(int, ejects);
    QFETCH(QStringList, notices);
    QFETCH(QString, suspension);

    TPenLine line;
    // books and watched are captured by reference, so a books= or watched step changes what the
    // line reads on its next query.
    int books = 0;
    bool watched = false;
    line.setBooksOnPen([&] { return books; });
    line.setWatched([&] { return watched; });
    line.retranslate(QLocale(QLocale::English, QLocale::UnitedStates));
    QStringList announced;
    connect(&line, &TPenLine::notificationDue, this,
            [&](const QString &summary, const QString &body) { announced << summary + " | " + body; });
    // "sync" sends 1 of 3 done and not finished. "synced" sends 3 of 3 with the last field set.
    // Bytes and seconds are 0 in both.
    TSyncProgress::Figures sync;
    sync.wanted = 3;
    sync.done = 1;
    // Counts only the presses for which startEject returned true.
    int started = 0;
    QString suspended;
    for (const QString &step : std::as_const(steps)) {
        if (step == "idle")
            line.setPenState(TPenState::State::Idle);
        else if (step == "writing")
            line.setPenState(TPenState::State::Writing);
        else if (step == "safe")
            line.setPenState(TPenState::State::Safe);
        else if (step == "gone")
            line.setPenState(TPenState::State::Gone);
        else if (step == "sync" || step == "synced")
            line.setSyncFigures(
                {sync.wanted, step == "sync" ? sync.done : sync.wanted, 0, 0, step == "synced"});
        else if (step.startsWith("books="))
            books = step.mid(6).toInt();
        else if (step == "watched")
            watched = true;
        else if (step == "eject" || step == "eject-nopen")
            started += line.startEject(step == "eject") ? 1 : 0;
        else if (step == "ejected" || step == "refused")
            line.ejectFinished(step == "ejected");
        else if (step == "refresh")
            line.refresh();
        else if (step == "suspend" || step == "resume") {
            // Passed in so the line may rewrite them. The ejected row expects the unplug words to
            // come back here.
            QString title = QStringLiteral("Error");
            QString message = QStringLiteral("Gone");
            line.suspended(step == "suspend", title, message);
            // Only a suspension is recorded. A resume leaves the last suspension's words as they
            // were.
            if (step == "suspend")
                suspended = title + " | " + message;
        } else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(line.stateText(), text);
    QCOMPARE(line.ejectShown(), shown);
    QCOMPARE(line.ejectEnabled(), enabled);
    // In every row, ejecting() must be exactly the opposite of ejectEnabled().
    QCOMPARE(line.ejecting(), !enabled);
    QCOMPARE(started, ejects);
    QCOMPARE(announced, notices);
    QCOMPARE(suspended, suspension);
}

void TestPenLine::figures_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("done");
    QTest::addColumn<qint64>("bytesLeft");
    QTest::addColumn<qint64>("secondsLeft");
    QTest::addColumn<QString>("books");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("time");

    QTest::newRow("no sync") << "en_US" << 0 << 0 << qint64(0) << qint64(0) << ""
                             << ""
                             << "";
    // done equal to wanted counts as over: all three texts empty even with bytes and seconds left.
    QTest::newRow("sync over: the figures leave") << "en_US" << 5 << 5 << qint64(1000) << qint64(30) << ""
                                                  << ""
                                                  << "";
    // 1500000 B is shown as 1.4 MB, that is 1500000 / 1048576 ≈ 1.43 with one decimal. 30 s is
    // under a minute.
    QTest::newRow("under a minute") << "en_US" << 5 << 2 << qint64(1500000) << qint64(30) << "2 of 5 books"
                                    << "1.4 MB to fetch"
                                    << "less than a minute left";
    QTest::newRow("one book") << "en_US" << 1 << 0 << qint64(999) << qint64(60) << "0 of 1 book"
                              << "999 B to fetch"
                              << "about 1 min left";
    // A -1 for bytes or seconds leaves that text empty, while the book count still shows.
    QTest::newRow("not known yet") << "en_US" << 3 << 0 << qint64(-1) << qint64(-1) << "0 of 3 books"
                                   << ""
                                   << "";
    // 2048 B is 2 KB on the 1024 scale. 61 s rounds up to 2 min, while 60 s in the row above is 1
    // min.
    QTest::newRow("minutes rounded up") << "en_US" << 3 << 1 << qint64(2048) << qint64(61) << "1 of 3 books"
                                        << "2 KB to fetch"
                                        << "about 2 min left";
    // 5399 s is 89.98 min, shown as 90 min.
    QTest::newRow("just under an hour and a half")
        << "en_US" << 3 << 1 << qint64(1) << qint64(90 * 60 - 1) << "1 of 3 books"
        << "1 B to fetch"
        << "about 90 min left";
    // From 90 min, hours are used: 1.5 h shows as 2 h.
    QTest::newRow("an hour and a half: hours")
        << "en_US" << 3 << 1 << qint64(3) << qint64(90 * 60) << "1 of 3 books"
        << "3 B to fetch"
        << "about 2 h left";
    // The locale sets the separators, "." for thousands and "," for decimals, while the words stay
    // from the English catalogue.
    QTest::newRow("German numbers") << "de_DE" << 1200 << 1000 << qint64(1500000) << qint64(20 * 3600)
                                    << "1.000 of 1.200 books"
                                    << "1,4 MB to fetch"
                                    << "about 20 h left";
}

void TestPenLine::figures()
{
    QFETCH(QString, locale);
    QFETCH(int, wanted);
    QFETCH(int, done);
    QFETCH(qint64, bytesLeft);
    QFETCH(qint64, secondsLeft);
    QFETCH(QString, books);
    QFETCH(QString, bytes);
    QFETCH(QString, time);

    TPenLine line;
    line.retranslate(QLocale(locale));
    // A sync under way first, so that texts that leave are seen to leave.
    line.setSyncFigures({10, 1, 5000, 300, false});
    QVERIFY(!line.booksText().isEmpty());
    QSignalSpy changed(&line, &TPenLine::figuresChanged);
    line.setSyncFigures({wanted, done, bytesLeft, secondsLeft, false});
    // Each update of the figures emits figuresChanged exactly once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(line.booksText(), books);
    QCOMPARE(line.bytesText(), bytes);
    QCOMPARE(line.timeText(), time);
}

QTEST_GUILESS_MAIN(TestPenLine)
#include "tst_penline.moc"
