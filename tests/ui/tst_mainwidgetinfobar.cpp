// The main window's info bar: the pen's capacity figures on a real volume and without one, read
// at a calm pace while a sync reports progress, and the connection badge through a sync.
#include "testground.h"
#include "mainwidgetfixture.h"
#include "ui/tconnectionwidget.h"
#include "ui/tmainprogressbar.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

class TestMainWidgetInfoBar : public MainWidgetFixture
{
    Q_OBJECT
private slots:
    void capacityOfRealVolume();
    void capacityWithoutVolume();
    void capacityRefreshThrottled();
    void syncBadgeStaysCalm();
};

void TestMainWidgetInfoBar::capacityOfRealVolume()
{
    const QString root = TestSupport::ground().pen().penRootPath();
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
    // Free and used move while system files arrive; the window follows each copy.
    QTRY_COMPARE(child<QLabel>("mFreeSize")->text(),
                 TMainWidget::formatCapacity(TPenLocation::availableBytes(root)));
    QTRY_COMPARE(child<QLabel>("mCapacityUsed")->text(), TMainWidget::formatCapacity(TPenLocation::usedBytes(root)));
    QVERIFY(child<QLabel>("mFreeSize")->text().endsWith(" MB"));
    QCOMPARE(child<QLabel>("mCapacitySlash")->text(), QStringLiteral("/"));
    const qint64 total = TPenLocation::totalBytes(root);
    QTRY_COMPARE(child<TMainProgressBar>("mBrenaStatusBar")->value(),
                 int(float(TPenLocation::usedBytes(root)) / float(total) * 100));
    QVERIFY(child<TMainProgressBar>("mBrenaStatusBar")->value() >= 37); // the 200 MB reserve alone
}

void TestMainWidgetInfoBar::capacityWithoutVolume()
{
    TGround &ground = TestSupport::ground();
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    ground.pen().detectPen();
    QVERIFY(ground.pen().penRootPath().isEmpty());
    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "updateControlPanel"));
    TestSupport::setVolumes(nullptr);
    QVERIFY(ground.pen().detectPen());

    for (const char *name : {"mCapacityUsed", "mCapacitySize", "mFreeSize"})
        QCOMPARE(child<QLabel>(name)->text(), QStringLiteral("–"));
    QCOMPARE(child<TMainProgressBar>("mBrenaStatusBar")->value(), 0);

    QVERIFY(QMetaObject::invokeMethod(mWindow.get(), "updateControlPanel"));
    QTRY_COMPARE(child<QLabel>("mCapacitySize")->text(), QStringLiteral("512.0 MB"));
}

void TestMainWidgetInfoBar::capacityRefreshThrottled()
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
    const QString root = TestSupport::ground().pen().penRootPath();
    QTRY_COMPARE(child<QLabel>("mFreeSize")->text(),
                 TMainWidget::formatCapacity(TPenLocation::availableBytes(root)));
}

// During a sync the workers take turns, so "synchronising" drops to false between files; the
// badge must show the sync at once but not flash back to Connected at every file.
void TestMainWidgetInfoBar::syncBadgeStaysCalm()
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

MIVO_TEST_MAIN_WITH_VOLUMES(TestMainWidgetInfoBar, QApplication)
#include "tst_mainwidgetinfobar.moc"
