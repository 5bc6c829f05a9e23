// The main window's pure rules as tables: the capacity figures' text and the first size for a
// screen. No window, no thread, no pen: these run anywhere, without root.
#include "ui/tmainwidget.h"

#include <QLocale>
#include <QtTest>

class TestMainWidgetTables : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatCapacity_data();
    void formatCapacity();
    void initialSize_data();
    void initialSize();
};

void TestMainWidgetTables::initTestCase()
{
    // The figures follow the default locale: English, with its digit grouping.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestMainWidgetTables::formatCapacity_data()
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

void TestMainWidgetTables::formatCapacity()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TMainWidget::formatCapacity(bytes), text);
}

void TestMainWidgetTables::initialSize_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("size");
    QTest::newRow("full HD: height raised") << QSize(1920, 1080) << QSize(1200, 648);
    QTest::newRow("twice as large: both raised") << QSize(3840, 2160) << QSize(1536, 1296);
    QTest::newRow("small screen: never below the form") << QSize(800, 600) << QSize(1200, 600);
}

void TestMainWidgetTables::initialSize()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, size);
    QCOMPARE(TMainWidget::initialSize(screen), size);
}

QTEST_APPLESS_MAIN(TestMainWidgetTables)
#include "tst_mainwidgettables.moc"
