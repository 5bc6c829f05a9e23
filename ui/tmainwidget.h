#pragma once

#include "ground/tground.h"
#include "app/tmainmanager.h"
#include "ground/tversioninfo.h"
#include "ui/popupdialog.h"
#include "ui/tmaindialogs.h"
#include "view/tbookmodelmirror.h"
#include "view/tcapacityreader.h"
#include "view/tcapacitytext.h"
#include "view/tpenline.h"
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
class QTimer;
class TDesktopNotifier;
class TPenEjector;
class THardwareInfoReader;
class TBookView;

// The program's single top-level window: title bar with the logo and the update, restart and
// about icons; the book grid; the info bar with the language selector, the pen's capacity, the
// server's state and the pen line (wired in tmainwidgetpen.cpp). Owns the main manager (and
// through it every worker), turns its notifications into popups, hands its dialogs to
// TMainDialogs and locks itself while the program is suspended. GUI thread.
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
    TMainDialogs *dialogs() const { return mDialogs; }
    AboutDialog *aboutDialog() const { return mDialogs->aboutDialog(); }
    UpdateDialog *updateDialog() const { return mDialogs->updateDialog(); }
    PopupDialog *suspendPopup() const { return mSuspendPopup; }
    TVersionInfo appUpdateInfo() const { return mDialogs->appUpdateInfo(); }
    TVersionInfo penUpdateInfo() const { return mDialogs->penUpdateInfo(); }

    // A byte count as the info bar shows it (TCapacityText).
    static QString formatCapacity(qint64 bytes, const QLocale &locale = QLocale())
    {
        return TCapacityText::format(bytes, locale);
    }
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
    TPenLine *penLine() const { return mPenLine; }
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
    void suspend(bool on, QString messageTitle = QString(), QString message = QString());
    // The pen's eject (tmainwidgetpen.cpp).
    void ejectPen();
    void ejectPenQuiet();
    void ejectFinished(bool ejected, QString reason, QString detail);

private:
    void setupPenLine();
    void drawEjectIcon();
    void retranslate();
    TLanguage followLanguage();
    void loadPixmaps();
    void showCapacity(qint64 total, qint64 free, qint64 used);
    void connectTitleBar();
    void showResultPopup(const QString &title, const QString &message);

    TGround &mGround;
    TMainManager mMainManager;
    // Fed in order from the library thread; attached before the manager starts.
    TBookModelMirror mBookMirror;
    std::unique_ptr<Ui::TMainWidget> mUi;
    TWindowPlace mPlace{this};
    TBookView *mBookView = nullptr;
    TMainDialogs *mDialogs = nullptr;
    QPointer<PopupDialog> mSuspendPopup;
    // The pen's hardware facts for the about dialog, read off the GUI thread.
    THardwareInfoReader *mHardwareReader = nullptr;
    bool mSynchronising = false; // as last reported; the badge leaves a sync SyncEndDelayMs later
    QTimer *mSyncEndTimer = nullptr;
    bool mShown = false;
    TCapacityReader *mCapacityReader = nullptr;
    // The sync's figures and the pen's state, under and beside the usage bar.
    TSyncProgress *mSyncProgress = nullptr;
    TPenState *mPenState = nullptr;
    TPenLine *mPenLine = nullptr;
    TPenEjector *mEjector = nullptr;
    TDesktopNotifier *mNotifier = nullptr;
};
