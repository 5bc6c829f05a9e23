// PopupDialog modes, self-closing and result codes; the shared style record.
#include "ui/popupdialog.h"
#include "view/tstyleconstants.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>

// Checks PopupDialog's three modes, its self-closing show, the result codes of exec and the
// TStyleConstants record. Each test builds its own dialog and calls setMode before show or exec,
// so the buttons and modality are in place when it appears. The tables pass modes as plain
// integers 0 to 2. The style check calls the shared instance from two threads and reads two of its
// fixed values.
class TestPopupDialog : public QObject
{
    Q_OBJECT
private slots:
    void modes_data();
    void modes();
    void showClosesItselfCentred();
    void execResult_data();
    void execResult();
    void styleConstants();
};

// Mode 0 shows OK only and is not modal, mode 1 shows OK and Cancel and is modal, mode 2 shows no
// buttons; only mode 1 is modal.
void TestPopupDialog::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("modal");
    QTest::newRow("ok only") << 0 << true << false << false;
    QTest::newRow("ok and cancel") << 1 << true << true << true;
    QTest::newRow("no buttons") << 2 << false << false << false;
}

void TestPopupDialog::modes()
{
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(bool, cancel);
    QFETCH(bool, modal);
    PopupDialog popup;
    popup.setMode(mode);
    popup.setTexts("&Error", "text");
    popup.show(0);
    QCOMPARE(popup.findChild<QPushButton *>("OKButton")->isVisible(), ok);
    QCOMPARE(popup.findChild<QPushButton *>("CancelButton")->isVisible(), cancel);
    QCOMPARE(popup.isModal(), modal);
    QCOMPARE(popup.mode(), mode);
    QCOMPARE(popup.findChild<QLabel *>("Title")->text(), QStringLiteral("&Error"));
    QVERIFY(popup.windowFlags() & Qt::FramelessWindowHint);
}

void TestPopupDialog::showClosesItselfCentred()
{
    PopupDialog popup;
    popup.setMode(2);
    // With no buttons and a 200 ms show, the dialog must close itself within the 3 s wait and end
    // as Accepted; before that it is 500 by 400 and horizontally centred on the primary screen to
    // within 1 pixel.
    popup.show(200);
    QVERIFY(popup.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(popup.geometry().center().x() - screen.center().x()) <= 1);
    QCOMPARE(popup.size(), QSize(500, 400));
    QTRY_VERIFY_WITH_TIMEOUT(!popup.isVisible(), 3000);
    QCOMPARE(popup.result(), int(QDialog::Accepted));
}

void TestPopupDialog::execResult_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok") << "OKButton" << 1;
    QTest::newRow("cancel") << "CancelButton" << 0;
    QTest::newRow("escape") << "escape" << 0;
    QTest::newRow("return accepts") << "return" << 1;
}

void TestPopupDialog::execResult()
{
    QFETCH(QString, action);
    QFETCH(int, expected);
    PopupDialog popup;
    popup.setMode(1);
    // exec blocks in its own event loop, so the click or key is queued on a 50 ms timer that fires
    // inside that loop; otherwise exec would not return.
    QTimer::singleShot(50, &popup, [&] {
        if (action == "escape")
            QTest::keyClick(&popup, Qt::Key_Escape);
        else if (action == "return")
            QTest::keyClick(&popup, Qt::Key_Return);
        else
            popup.findChild<QPushButton *>(action)->click();
    });
    // OK and Return give 1, Cancel and Escape give 0.
    QCOMPARE(popup.exec(0), expected);
}

void TestPopupDialog::styleConstants()
{
    // Two concurrent first calls must return the same address, so one instance is shared across
    // threads.
    auto a = QtConcurrent::run([] { return &TStyleConstants::instance(); });
    auto b = QtConcurrent::run([] { return &TStyleConstants::instance(); });
    QCOMPARE(a.result(), b.result());
    const TStyleConstants &s = TStyleConstants::instance();
    QCOMPARE(QSize(s.cellWidth(), s.cellHeight()), QSize(192, 256));
    QCOMPARE(s.barFillColor, QColor(163, 162, 202));
}

QTEST_MAIN(TestPopupDialog)
#include "tst_popupdialog.moc"
