#include "ui/tmainwidget.h"

#include "library/tbookproxymodel.h"
#include "library/tlibrary.h"
#include "network/tnetworkmanager.h"
#include "ui/accessiblecontrols.h"
#include "ui/focusring.h"
#include "view/thardwareinforeader.h"
#include "ui/languagemenuwidget.h"
#include "ui/popupdialog.h"
#include "ui/sharppixmap.h"
#include "ui/tbookview.h"
#include "view/languagenames.h"
#include "ui_tmainwidget.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QWindow>

namespace
{

// Shown for the capacity figures while no pen volume is known.
const QString NoCapacity = QStringLiteral("–");

} // namespace

TMainWidget::TMainWidget(TGround &ground, QWidget *parent, const TMainManagerConfig &config)
    : QWidget(parent), mGround(ground), mMainManager(ground, config), mUi(std::make_unique<Ui::TMainWidget>())
{
    mBookMirror.attach(mMainManager.library()->publisher());
    installAccessibleControls();
    // First: a language change may reach the window while it is being built.
    mSyncEndTimer = new QTimer(this);
    mSyncEndTimer->setSingleShot(true);
    mSyncEndTimer->setInterval(SyncEndDelayMs);
    connect(mSyncEndTimer, &QTimer::timeout, this,
            [this] { mUi->mConnectionWidget->setSynchronizing(mSynchronising); });
    // The form lays out the info bar: the capacity figures and the language's name keep the
    // width their texts need and are never cut, the sync's column around the usage bar gives
    // way; the sync's and the pen's lines keep a line's height while empty.
    mUi->setupUi(this);
    mUi->Language->setLanguages(&mGround.languages());
    mBookView = mUi->mBookView;
    markDecorative(mUi->pushButton); // the info bar's inert button, a picture
    mDialogs = new TMainDialogs(this, mBookView, mUi->UpdateSWIcon, mUi->UpdateCDFSIcon, mMainManager);
    setupPenLine();
    // Read once: reading the language settings may rewrite them.
    const TLanguage language = followLanguage();
    retranslate();
    setWindowIcon(QIcon(QStringLiteral(":/data/icons/mivo.png")));
    mPlace.restore();

    mUi->mConnectionWidget->setStatus(TServerStatus::Online);
    mUi->mConnectionWidget->setSynchronizing(false);

    connect(&mMainManager, &TMainManager::connectionStatus, this, &TMainWidget::connectionStatus);
    connect(&mMainManager, &TMainManager::updateControlPanel, this, &TMainWidget::updateControlPanel);
    connect(&mMainManager, &TMainManager::isSynchronising, this, &TMainWidget::synchronizeStatus);
    connect(&mMainManager, &TMainManager::updateProgress, mDialogs, &TMainDialogs::updateProgress);
    connect(&mMainManager, &TMainManager::notification, this, &TMainWidget::notification);
    connect(mBookView, &TBookView::deleteBook, &mMainManager, &TMainManager::deleteBook);
    connect(&mMainManager, &TMainManager::suspendApp, this, &TMainWidget::suspend);
    connect(&mMainManager, &TMainManager::updateAvailable, mDialogs, &TMainDialogs::receiveUpdate);
    connect(&mMainManager, &TMainManager::resetSignal, mBookView, &TBookView::modelReset);
    connect(&mMainManager, &TMainManager::appUpdateFailed, mDialogs, &TMainDialogs::appUpdateFailed);
    connect(&mMainManager, &TMainManager::cdfsUpdateFinished, mDialogs, &TMainDialogs::cdfsUpdateFinished);
    connect(&mMainManager, &TMainManager::meteredQuestion, mDialogs, &TMainDialogs::askMeteredDownload);
    connect(this, &TMainWidget::startMainManager, &mMainManager, &TMainManager::start);
    connect(&mMainManager, &TMainManager::resetSignal, mDialogs, &TMainDialogs::resetDone);
    connect(mDialogs, &TMainDialogs::notification, this, &TMainWidget::notification);

    mBookView->setModel(&mBookMirror.proxyModel());
    mBookView->sort(0, Qt::AscendingOrder);

    mUi->UpdateSWIcon->hide();
    mUi->UpdateCDFSIcon->hide();
    loadPixmaps();
    connectTitleBar();
    // Tab walks the window from the top: the title-bar icons, the grid, the language selector.
    setTabOrder(mUi->UpdateCDFSIcon, mUi->UpdateSWIcon);
    setTabOrder(mUi->UpdateSWIcon, mUi->RestartIcon);
    setTabOrder(mUi->RestartIcon, mUi->AboutIcon);
    setTabOrder(mUi->AboutIcon, mBookView);
    setTabOrder(mBookView, mUi->Language);
    // The owner looks at the books: the keyboard starts there, not on the first title-bar icon
    // (where Space or Enter would open an update offer). Rings show once the keyboard is used.
    trackFocusVisibility();
    mBookView->setFocus(Qt::OtherFocusReason);

    mCapacityReader = new TCapacityReader(mGround.pen(), this);
    connect(mCapacityReader, &TCapacityReader::figures, this, &TMainWidget::showCapacity);

    // The hardware facts may need the slow outside program: read them off the GUI thread, at
    // start and whenever a pen arrives.
    mHardwareReader = new THardwareInfoReader(mGround.hardware(), this);
    connect(mHardwareReader, &THardwareInfoReader::hardwareInfoRead, mDialogs,
            &TMainDialogs::hardwareInfoRead);
    connect(&mMainManager, &TMainManager::isDriveConnected, this, [this](bool connected) {
        if (connected)
            mHardwareReader->read();
    });
    mHardwareReader->read();

    emit startMainManager();
    mPenState->setPenPresent(mMainManager.driveConnected());
    updateControlPanel();
    mUi->languageLabel->setText(LanguageMenuWidget::displayName(language));
}

TMainWidget::~TMainWidget()
{
    if (mShown)
        mPlace.save();
    // The main manager goes before the window's children and waits for its threads: a
    // hardware-info program that one of them runs (the library's, for the serial number) is
    // ended now, and one it would start from here on gives up at once.
    for (QObject *worker : {static_cast<QObject *>(mMainManager.library()),
                            static_cast<QObject *>(mMainManager.networkManager())}) {
        if (worker && worker->thread() != thread())
            worker->thread()->requestInterruption();
    }
    mGround.hardware().abortHardwareInfo();
    delete mHardwareReader;
    mHardwareReader = nullptr;
}

void TMainWidget::closeEvent(QCloseEvent *event)
{
    mPlace.save();
    QWidget::closeEvent(event);
}

void TMainWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mShown)
        return;
    mShown = true;
    // A window manager's frame is known only once the window is shown; it must fit too.
    QTimer::singleShot(0, this, [this] { mPlace.keepFrameOnScreen(); });
    // A popup opened while the window was being built (no pen at start) was mapped before the
    // window: without a window manager to keep it above, the window would now cover it.
    QTimer::singleShot(0, this, [this] {
        for (PopupDialog *popup : findChildren<PopupDialog *>(Qt::FindDirectChildrenOnly)) {
            if (popup->isVisible())
                popup->raise();
        }
    });
    if (QWindow *window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &TMainWidget::loadPixmaps);
}

void TMainWidget::loadPixmaps()
{
    // Drawn for the window's screen: at 200 % the labels show the 2× drawings.
    const qreal dpr = devicePixelRatioF();
    const QSize aboutSize = mUi->AboutIcon->size();
    mUi->AboutIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/info_thin_30x30.png"), aboutSize, dpr));
    mUi->RestartIcon->setPixmap(sharpPixmap(QStringLiteral(":/data/icons/restart.png"), aboutSize, dpr));
    const QSize updateSize = mUi->UpdateSWIcon->size();
    mUi->UpdateSWIcon->setPixmap(sharpPixmap(QStringLiteral(":/data/icons/download.png"), updateSize, dpr));
    mUi->UpdateCDFSIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/penupdate30.png"), updateSize, dpr));
    mUi->TitleBarIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/Logo_Mivo_100x51.png"), mUi->TitleBarIcon->size(), dpr));
    mUi->languageIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/language_50x50.png"), mUi->languageIcon->size(), dpr));
    drawEjectIcon();
}

void TMainWidget::connectTitleBar()
{
    connect(mUi->AboutIcon, &ClickableLabel::clicked, mDialogs, &TMainDialogs::openAboutDialog);
    connect(mUi->UpdateCDFSIcon, &ClickableLabel::clicked, mDialogs, &TMainDialogs::openCDFSUpdateDialog);
    connect(mUi->UpdateSWIcon, &ClickableLabel::clicked, mDialogs, &TMainDialogs::openSWUpdateDialog);
    connect(mUi->RestartIcon, &ClickableLabel::clicked, &mMainManager, &TMainManager::resetManagers);
}

void TMainWidget::retranslate()
{
    mUi->mCapacityLabel->setText(tr("&Used"));
    mUi->mFreeLabel->setText(tr("&Free"));
    mUi->mConnectionLabel->setText(tr("&Connected"));
    mUi->UpdateCDFSIcon->setToolTip(tr("&Pen update available"));
    mUi->UpdateSWIcon->setToolTip(tr("&App update available"));
    mUi->RestartIcon->setToolTip(tr("&Restart"));
    mUi->AboutIcon->setToolTip(tr("&About"));
    // For screen readers: the icons are named by their tooltips (ClickableLabel), the rest here.
    mUi->TitleBarIcon->setAccessibleName(QStringLiteral("Mivo"));
    mBookView->setAccessibleName(tr("&Books"));
    mUi->Language->setAccessibleName(tr("&Language"));
    mUi->mConnectionWidget->setAccessibleName(tr("&Server connection"));
    mUi->mBrenaStatusBar->setAccessibleName(tr("&Pen storage"));
    mUi->mEjectButton->setToolTip(TPenLine::ejectName());
    mPenLine->retranslate(locale());
}

TLanguage TMainWidget::followLanguage()
{
    // Numbers follow the language in effect, not the computer's settings; the children (the
    // infocard among them) inherit the window's locale. Not QLocale::setDefault: the worker
    // threads may read the default while the language changes.
    const TLanguage language = languageInEffect(mGround.languages());
    setLocale(QLocale(language.locale));
    return language;
}

void TMainWidget::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::LanguageChange) {
        QWidget::changeEvent(event);
        return;
    }
    // Also when the language changed without the menu: another pen brings its own.
    mUi->languageLabel->setText(LanguageMenuWidget::displayName(followLanguage()));
    retranslate();
    mDialogs->retranslate();
    // The badge keeps the last synchronising state the main manager reported (still shown while
    // its end is held back); repainting it shows its text in the new language.
    mUi->mConnectionWidget->setSynchronizing(mSynchronising || mSyncEndTimer->isActive());
    updateControlPanel();
}

// ---- info bar ---------------------------------------------------------------------------

void TMainWidget::updateControlPanel()
{
    mCapacityReader->request();
}

void TMainWidget::showCapacity(qint64 total, qint64 free, qint64 used)
{
    if (total <= 0) {
        // No pen volume: no figures rather than the sizes of an invalid volume.
        mUi->mFreeSize->setText(NoCapacity);
        mUi->mCapacitySize->setText(NoCapacity);
        mUi->mCapacityUsed->setText(NoCapacity);
        mUi->mBrenaStatusBar->setTotal(1);
        mUi->mBrenaStatusBar->setUsed(0);
        mUi->mBrenaStatusBar->setAccessibleDescription(QString());
        return;
    }
    mUi->mFreeSize->setText(TCapacityText::format(free, locale()));
    mUi->mCapacitySize->setText(TCapacityText::format(total, locale()));
    mUi->mBrenaStatusBar->setAccessibleDescription(TCapacityText::description(used, total, free, locale()));
    mUi->mBrenaStatusBar->setTotal(total);
    mUi->mCapacityUsed->setText(TCapacityText::format(used, locale()));
    mUi->mBrenaStatusBar->setUsed(used);
    mUi->mBrenaStatusBar->update();
}

// During a sync the workers take turns (download, copy, download...), so the reported state
// drops to false between files many times a second. The badge shows a sync at once but leaves it
// only once it has stayed over for a moment: no flashing badge, no repaint at every file.
void TMainWidget::synchronizeStatus(bool synchronizing)
{
    mSynchronising = synchronizing;
    if (synchronizing) {
        mSyncEndTimer->stop();
        if (!mUi->mConnectionWidget->synchronizing())
            mUi->mConnectionWidget->setSynchronizing(true);
    } else if (mUi->mConnectionWidget->synchronizing() && !mSyncEndTimer->isActive()) {
        mSyncEndTimer->start();
    }
}

void TMainWidget::connectionStatus(TServerStatus status)
{
    mUi->mConnectionWidget->setStatus(status);
}

// ---- popups -----------------------------------------------------------------------------

void TMainWidget::notification(TMainManagerNotificationType type, QString text)
{
    QString title = tr("&Error");
    QString message;
    switch (type) {
    case TMainManagerNotificationType::OutOfSpace:
        title = tr("&Not enough space");
        message = tr("&Not enough free space to copy book ") + PopupDialog::isolate(text) +
                  QStringLiteral("\n\n") +
                  tr("&Please delete some books by selecting them and pressing Delete");
        break;
    case TMainManagerNotificationType::FileNotWritable:
        message = tr("&File %1 can not be written.").arg(PopupDialog::isolate(text));
        break;
    case TMainManagerNotificationType::DeleteFailed:
        message = tr("&Could not remove files for book ") + PopupDialog::isolate(text) +
                  QStringLiteral("\n\n") + tr("&Please try again later");
        break;
    case TMainManagerNotificationType::AppUpdateFailed:
        message = tr("&Update installation failed");
        break;
    case TMainManagerNotificationType::PenUpdateFailed:
        message = tr("&Pen update failed");
        break;
    case TMainManagerNotificationType::PenUpdateComplete:
        title = tr("&Success");
        message = tr("&Pen update complete") + QStringLiteral("\n\n") +
                  tr("&Please reconnect the pen and restart at your earliest convenience");
        break;
    default:
        return;
    }
    showResultPopup(title, message);
}

void TMainWidget::showResultPopup(const QString &title, const QString &message)
{
    auto *popup = new PopupDialog(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setModal(true);
    popup->setMode(PopupDialog::OkOnly);
    popup->setTexts(title, message);
    popup->show(0);
}

void TMainWidget::suspend(bool on, QString messageTitle, QString message)
{
    // An ejected pen is gone as intended: the owner may unplug it.
    mPenLine->suspended(on, messageTitle, message);
    // A new suspension replaces the popup of an earlier one; resuming closes it.
    if (mSuspendPopup) {
        mSuspendPopup->close();
        mSuspendPopup->deleteLater();
        mSuspendPopup = nullptr;
    }
    if (on) {
        // A question asked inside the window (delete this book?) would be locked with it and,
        // being modal, lock the owner out until the pen returns: it is answered "Cancel".
        for (QWidget *content : {mUi->TitleBar, static_cast<QWidget *>(mBookView), mUi->infoBar}) {
            for (PopupDialog *question : content->findChildren<PopupDialog *>()) {
                if (question->isVisible())
                    question->reject();
            }
        }
        mSuspendPopup = new PopupDialog(this);
        mSuspendPopup->setMode(PopupDialog::NoButtons);
        mSuspendPopup->setTexts(messageTitle, message);
        mSuspendPopup->show(0);
        // A message shown before stays on top, so that it can still be read and confirmed.
        for (PopupDialog *popup : findChildren<PopupDialog *>(Qt::FindDirectChildrenOnly)) {
            if (popup != mSuspendPopup && popup->isVisible()) {
                popup->raise();
                popup->activateWindow();
            }
        }
    }
    // Only the window's own controls refuse input: disabling the window itself would disable
    // its popups with it, and an error popup already open could no longer be confirmed.
    for (QWidget *content : {mUi->TitleBar, static_cast<QWidget *>(mBookView), mUi->infoBar})
        content->setEnabled(!on);
}
