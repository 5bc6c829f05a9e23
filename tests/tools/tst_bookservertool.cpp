// The book server as its own program, as the README tells an owner to run it: its defaults
// make books a pen fetches, and it says which ids to put on the pen's wanted list.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestBookServerTool : public QObject
{
    Q_OBJECT
private slots:
    void saysWhatAPenCanWant_data();
    void saysWhatAPenCanWant();
};

void TestBookServerTool::saysWhatAPenCanWant_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("elsewhere");
    QTest::newRow("defaults") << QStringList() << 4 << 0;
    QTest::newRow("two areas") << QStringList{"--areas", "en,de"} << 2 << 2;
}

void TestBookServerTool::saysWhatAPenCanWant()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, wanted);
    QFETCH(int, elsewhere);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QProcess server;
    server.setProgram(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo-bookserver");
    server.setArguments(QStringList{"--catalogue", work.filePath("catalogue"), "--generate", "--books", "4",
                                    "--container-size", "4K", "--port", "0"} +
                        arguments);
    server.start();
    QVERIFY(server.waitForStarted(5000));
    QByteArray said;
    QDeadlineTimer deadline(30000);
    while (!said.contains("Point mivo at it") && !deadline.hasExpired() && server.state() == QProcess::Running) {
        server.waitForReadyRead(200);
        said += server.readAllStandardOutput();
    }
    server.kill();
    server.waitForFinished(5000);
    const QString text = QString::fromUtf8(said);

    const QRegularExpression wantLine("Books a pen can want \\(ids for its \\$mivo/tbd.txt, one per line\\): ([0-9 ]+)\\n");
    const QRegularExpressionMatch want = wantLine.match(text);
    QVERIFY2(want.hasMatch(), qPrintable(text));
    const QStringList ids = want.captured(1).split(' ', Qt::SkipEmptyParts);
    QCOMPARE(ids.size(), wanted);
    // Every id named is served in area "en", where mivo asks for a wanted book.
    const QDir books(work.filePath("catalogue/books"));
    for (const QString &id : ids)
        QVERIFY2(books.exists(QStringLiteral("%1_en.ouf").arg(id.toInt(), 5, 10, QLatin1Char('0'))), qPrintable(id));
    const QRegularExpression otherLine("Books of other areas, fetched only when their files are on the pen: ([0-9_a-z ]+)\\n");
    const QRegularExpressionMatch other = otherLine.match(text);
    QCOMPARE(other.hasMatch() ? other.captured(1).split(' ', Qt::SkipEmptyParts).size() : 0, elsewhere);
}

QTEST_GUILESS_MAIN(TestBookServerTool)
#include "tst_bookservertool.moc"
