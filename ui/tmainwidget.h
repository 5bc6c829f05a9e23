#pragma once

#include "ground/tground.h"
#include "app/tmainmanager.h"
#include "ground/tversioninfo.h"
#include "ui/popupdialog.h"
#include "view/tbookmodelmirror.h"
#include "view/tcapacityreader.h"
#include "view/tpenstate.h"
#include "view/tsyncprogress.h"
#include "ui/twindowplace.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui
{
class TMainWidget;
}
class AboutDialog;
class ClickableLabel;
class QLabel;
class QTimer;
class TDesktopNotifier;
class TPenEjector;
class THardwareInfoReader;
class TBookView;
class UpdateDialog;

// The program's single top-level window: title bar with the logo and the update, restart and
// about icons; the book grid; the info bar with the language selector, the pen's capacity and
// the server's state. Owns the main manager (and through it every worker), turns its
// notifications into popups, opens the about and update dialogs (tmainwidgetdialogs.cpp) and
// locks itself while the program is suspended. GUI thread.
class TMainWidget : public QWidget
{
    Q_OBJECT
public:
    // The ground outlives the window; the window hands it on to the main manager.
    explicit TMainWidget(TGround &ground, QWidget *parent = nullptr,
                         const TMainManagerConfig &config = TMainManagerConfig());
    ~TMainWidget() override;

    TMainManager &mainManager() { return mMainManager; }
    // The GUI thread's copy of the books, which the book view shows.
    TBookModelMirror &bookMirror() { return mBookMirror; }
    AboutDialog *aboutDialog() const { return mAboutDialog; }
    UpdateDialog *updateDialog() const { return mUpdateDialog; }
    PopupDialog *suspendPopup() const { return mSuspendPopup; }
    TVersionInfo appUpdateInfo() const { return mAppUpdateInfo; }
    TVersionInfo penUpdateInfo() const { return mPenUpdateInfo; }

    // A byte count as shown in the info bar, in the given locale (the window's is the one of
    // the language in effect); kept left to right inside a right-to-left text.
    static QString formatCapacity(qint64 bytes, const QLocale &locale = QLocale());
    // The window's place on the screens (TWindowPlace).
    static QSize initialSize(const QSize &screen) { return TWindowPlace::initialSize(screen); }
    static QRect defaultGeometry(const QSize &screen, const QRect &available)
    {
        return TWindowPlace::defaultGeometry(screen, available);
    }
    static QRect fittedGeometry(const QRect &saved, const QRect &available)
    {
        return TWindowPlace::fittedGeometry(saved, available);
    }
    // Where the window's place is kept: per user, on this computer (never on the pen).
    static QString geometrySettingsPath() { return TWindowPlace::settingsPath(); }
    // Least time between two reads of the pen's capacity.
    static constexpr int CapacityIntervalMs = TCapacityReader::IntervalMs;
    static constexpr int SyncEndDelayMs = 500;
    // How often the pen's volume has been asked for its figures (tests).
    int capacityReads() const { return mCapacityReader->reads(); }
    TSyncProgress *syncProgress() const { return mSyncProgress; }
    TPenState *penState() const { return mPenState; }
    // The info bar's texts of a sync in progress (in the window's language).
    QString syncBooksText(const TSyncProgress::Figures &figures) const;
    QString syncBytesText(const TSyncProgress::Figures &figures) const;
    QString syncTimeText(const TSyncProgress::Figures &figures) const;
    // The system's D-Bus services the window uses (tests point them at fakes).
    TPenEjector *penEjector() const { return mEjector; }
    TDesktopNotifier *notifier() const { return mNotifier; }

signals:
    void startMainManager();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void notification(TMainManagerNotificationType type, QString text);
    void synchronizeStatus(bool synchronizing);
    void connectionStatus(TServerStatus status);
    void updateControlPanel();
    void openAboutDialog();
    void closeAboutDialog();
    void updateAboutDialog(TVersionInfo info);
    void aboutMivoUpdateClicked();
    void aboutCDFSUpdateClicked();
    void openSWUpdateDialog();
    void openCDFSUpdateDialog();
    void openUpdateDialog(TVersionInfo info);
    void closeUpdateDialog();
    void fillUpdateDialog(TVersionInfo info);
    void openLogLocation();
    void applyBooksBlur(bool val = false);
    void updateSystemDownloadProgress(qlonglong received, qlonglong total);
    void updateProgress(qlonglong received, qlonglong total);
    void suspend(bool on, QString messageTitle = QString(), QString message = QString());
    void receiveUpdate(TVersionInfo info);
    void appUpdateFailed();
    void cdfsUpdateFinished(bool success);
    // The pen's line of the info bar (tmainwidgetpen.cpp).
    void showSyncFigures(TSyncProgress::Figures figures);
    void showPenState();
    void ejectPen();
    void ejectPenQuiet();
    void ejectFinished(bool ejected, QString reason, QString detail);
    // On a metered connection: may the waiting books (bytes in all) be downloaded now?
    void askMeteredDownload(int books, qlonglong bytes);

private:
    void setupPenInfo();
    void retranslatePenInfo();
    void drawEjectIcon();
    void announceSyncComplete();
    void retranslate();
    TLanguage followLanguage();
    void loadPixmaps();
    void showCapacity(qint64 total, qint64 free, qint64 used);
    void connectTitleBar();
    void showResultPopup(const QString &title, const QString &message);
    void hardwareInfoRead(const QString &firmwareVersion, const QString &serialNumber);

    TGround &mGround;
    TMainManager mMainManager;
    // Fed in order from the library thread; attached before the manager starts.
    TBookModelMirror mBookMirror;
    std::unique_ptr<Ui::TMainWidget> mUi;
    TWindowPlace mPlace{this};
    TBookView *mBookView = nullptr;
    AboutDialog *mAboutDialog = nullptr;
    UpdateDialog *mUpdateDialog = nullptr;
    QPointer<PopupDialog> mSuspendPopup;
    QPointer<PopupDialog> mMeteredQuestion;
    TVersionInfo mAppUpdateInfo;
    TVersionInfo mPenUpdateInfo;
    // The pen's hardware facts for the about dialog, read off the GUI thread.
    THardwareInfoReader *mHardwareReader = nullptr;
    bool mHardwareKnown = false;
    QString mFirmwareVersion;
    QString mSerialNumber;
    bool mSynchronising = false; // as last reported; the badge leaves a sync SyncEndDelayMs later
    QTimer *mSyncEndTimer = nullptr;
    bool mShown = false;
    TCapacityReader *mCapacityReader = nullptr;
    // The sync's figures and the pen's state, under and beside the usage bar.
    TSyncProgress *mSyncProgress = nullptr;
    TPenState *mPenState = nullptr;
    TPenEjector *mEjector = nullptr;
    TDesktopNotifier *mNotifier = nullptr;
    QLabel *mSyncBooksLabel = nullptr;
    QLabel *mSyncBytesLabel = nullptr;
    QLabel *mSyncTimeLabel = nullptr;
    QLabel *mPenStateLabel = nullptr;
    ClickableLabel *mEjectButton = nullptr;
    bool mEjecting = false;
    bool mPenEjected = false;     // the pen went because it was ejected
    bool mSyncToAnnounce = false; // a sync was seen under way since the last "safe to unplug"
    int mBooksWhenSafe = -1;      // books on the pen when it was last safe; -1: not yet
};
