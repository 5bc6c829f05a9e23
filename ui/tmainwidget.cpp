#include "ui/tmainwidget.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "library/tbookproxymodel.h"
#include "library/tlibrary.h"
#include "ui/aboutdialog.h"
#include "ui/accessiblecontrols.h"
#include "ui/filebrowser.h"
#include "ui/hardwareinforeader.h"
#include "ui/languagemenuwidget.h"
#include "ui/popupdialog.h"
#include "ui/sharppixmap.h"
#include "ui/tbookview.h"
#include "ui/updatedialog.h"
#include "ui_tmainwidget.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <QtConcurrent>

namespace
{

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;
constexpr qint64 TiB = GiB * 1024;

// Shown for the capacity figures while no pen volume is known.
const QString NoCapacity = QStringLiteral("–");

const QString GeometryKey = QStringLiteral("window/geometry");
const QString ScreenKey = QStringLiteral("window/screen");
const QString MaximizedKey = QStringLiteral("window/maximized");

// The window's place is the computer's business, not the pen's: an ini file in the user's
// configuration folder, apart from the settings store on the pen.
QSettings windowSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mivo"),
                     QStringLiteral("window"));
}

} // namespace

TMainWidget::TMainWidget(QWidget *parent, const TMainManagerConfig &config)
    : QWidget(parent), mMainManager(config), mUi(std::make_unique<Ui::TMainWidget>())
{
    mBookMirror.attach(mMainManager.library()->publisher());
    installAccessibleControls();
    // First: a language change may reach the window while it is being built.
    mSyncEndTimer = new QTimer(this);
    mSyncEndTimer->setSingleShot(true);
    mSyncEndTimer->setInterval(SyncEndDelayMs);
    connect(mSyncEndTimer, &QTimer::timeout, this,
            [this] { mUi->mConnectionWidget->setSynchronizing(mSynchronising); });
    mUi->setupUi(this);
    mBookView = mUi->mBookView;
    markDecorative(mUi->pushButton);
    // Read once: reading the language settings may rewrite them.
    const TLanguage language = followLanguage();
    retranslate();
    setWindowIcon(QIcon(QStringLiteral(":/data/icons/mivo.png")));
    restoreWindowGeometry();

    mUi->mConnectionWidget->setStatus(TServerStatus::Online);
    mUi->mConnectionWidget->setSynchronizing(false);

    connect(&mMainManager, &TMainManager::connectionStatus, this, &TMainWidget::connectionStatus);
    connect(&mMainManager, &TMainManager::updateControlPanel, this, &TMainWidget::updateControlPanel);
    connect(&mMainManager, &TMainManager::isSynchronising, this, &TMainWidget::synchronizeStatus);
    connect(&mMainManager, &TMainManager::updateProgress, this, &TMainWidget::updateProgress);
    connect(&mMainManager, &TMainManager::notification, this, &TMainWidget::notification);
    connect(mBookView, &TBookView::deleteBook, &mMainManager, &TMainManager::deleteBook);
    connect(&mMainManager, &TMainManager::systemDownloadProgress, this,
            &TMainWidget::updateSystemDownloadProgress);
    connect(&mMainManager, &TMainManager::suspendApp, this, &TMainWidget::suspend);
    connect(&mMainManager, &TMainManager::updateAvailable, this, &TMainWidget::receiveUpdate);
    connect(&mMainManager, &TMainManager::resetSignal, mBookView, &TBookView::modelReset);
    connect(&mMainManager, &TMainManager::appUpdateFailed, this, &TMainWidget::appUpdateFailed);
    connect(&mMainManager, &TMainManager::cdfsUpdateFinished, this, &TMainWidget::cdfsUpdateFinished);
    connect(this, &TMainWidget::startMainManager, &mMainManager, &TMainManager::start);
    // A reset drops the work in flight, an update download with it: it may be started again.
    connect(&mMainManager, &TMainManager::resetSignal, this, [this] {
        if (mUpdateDialog)
            mUpdateDialog->updateFinished();
    });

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

    mCapacityTimer = new QTimer(this);
    mCapacityTimer->setSingleShot(true);
    mCapacityTimer->setInterval(CapacityIntervalMs);
    connect(mCapacityTimer, &QTimer::timeout, this, [this] {
        if (mCapacityWanted && !mCapacityReader->isRunning())
            readCapacity();
    });
    mCapacityReader = new QFutureWatcher<std::array<qint64, 3>>(this);
    connect(mCapacityReader, &QFutureWatcherBase::finished, this, [this] {
        const std::array<qint64, 3> figures = mCapacityReader->result();
        // Figures of a pen that has gone (or changed) since the read began are not shown.
        if (mCapacityRoot == TCore::instance()->penRootPath())
            showCapacity(figures[0], figures[1], figures[2]);
        if (mCapacityWanted && !mCapacityTimer->isActive())
            readCapacity();
    });

    // The hardware facts may need the slow outside program: read them off the GUI thread, at
    // start and whenever a pen arrives.
    mHardwareReader = new HardwareInfoReader(this);
    connect(mHardwareReader, &HardwareInfoReader::hardwareInfoRead, this, &TMainWidget::hardwareInfoRead);
    connect(&mMainManager, &TMainManager::isDriveConnected, this, [this](bool connected) {
        if (connected)
            mHardwareReader->read();
    });
    mHardwareReader->read();

    emit startMainManager();
    updateControlPanel();
    mUi->languageLabel->setText(language.name);
}

TMainWidget::~TMainWidget()
{
    if (mShown)
        saveWindowGeometry();
}

QSize TMainWidget::initialSize(const QSize &screen)
{
    // The form's 1200 × 600 is the least; a larger screen gets 40 % of its width, 60 % of its height.
    return QSize(qMax(1200, screen.width() * 40 / 100), qMax(600, screen.height() * 60 / 100));
}

QRect TMainWidget::defaultGeometry(const QSize &screen, const QRect &available)
{
    // On a small or scaled screen the available area wins over the least size.
    const QSize size = initialSize(screen).boundedTo(available.size());
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available);
}

QRect TMainWidget::fittedGeometry(const QRect &saved, const QRect &available)
{
    QRect rect(saved.topLeft(), saved.size().boundedTo(available.size()));
    rect.moveLeft(qBound(available.left(), rect.left(), available.right() - rect.width() + 1));
    rect.moveTop(qBound(available.top(), rect.top(), available.bottom() - rect.height() + 1));
    return rect;
}

QString TMainWidget::geometrySettingsPath()
{
    return windowSettings().fileName();
}

void TMainWidget::restoreWindowGeometry()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QSettings settings = windowSettings();
    const QRect saved = settings.value(GeometryKey).toRect();
    const QString screenName = settings.value(ScreenKey).toString();
    QScreen *savedScreen = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->name() == screenName) // some platforms name no screen: "" matches ""
            savedScreen = screen;
    }
    // The least size is what the contents need, as the layout reckons it for the language in
    // effect: every text keeps its room, and the form's fixed 600 pixels of height do not push
    // the window past a short screen.
    setMinimumSize(0, 0);
    const QSize least = minimumSizeHint();
    QRect place;
    if (!saved.isValid())
        place = defaultGeometry(primary->size(), primary->availableGeometry());
    else if (savedScreen)
        place = fittedGeometry(QRect(saved.topLeft(), saved.size().expandedTo(least)),
                               savedScreen->availableGeometry());
    else // its screen is gone: the same size, centred on the primary screen
        place =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                saved.size().expandedTo(least).boundedTo(primary->availableGeometry().size()),
                                primary->availableGeometry());
    resize(place.size());
    move(place.topLeft());
    if (saved.isValid() && settings.value(MaximizedKey).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainWidget::saveWindowGeometry()
{
    QSettings settings = windowSettings();
    // The place to come back to from a maximised window is its normal geometry.
    const QRect place = isMaximized() ? normalGeometry() : QRect(pos(), size());
    if (place.isValid())
        settings.setValue(GeometryKey, place);
    settings.setValue(ScreenKey, screen() ? screen()->name() : QString());
    settings.setValue(MaximizedKey, isMaximized());
}

void TMainWidget::closeEvent(QCloseEvent *event)
{
    saveWindowGeometry();
    QWidget::closeEvent(event);
}

void TMainWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (mShown)
        return;
    mShown = true;
    // A window manager's frame is known only once the window is shown; it must fit too.
    QTimer::singleShot(0, this, &TMainWidget::keepFrameOnScreen);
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

void TMainWidget::keepFrameOnScreen()
{
    if (isMaximized() || isFullScreen() || !screen())
        return;
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    const QSize extra = frame.size() - size();
    const QRect fitted = fittedGeometry(frame, available);
    resize(fitted.size() - extra);
    move(fitted.topLeft());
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
}

void TMainWidget::connectTitleBar()
{
    connect(mUi->AboutIcon, &ClickableLabel::clicked, this, &TMainWidget::openAboutDialog);
    connect(mUi->UpdateCDFSIcon, &ClickableLabel::clicked, this, &TMainWidget::openCDFSUpdateDialog);
    connect(mUi->UpdateSWIcon, &ClickableLabel::clicked, this, &TMainWidget::openSWUpdateDialog);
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
}

TLanguage TMainWidget::followLanguage()
{
    // Numbers follow the language in effect, not the computer's settings; the children (the
    // infocard among them) inherit the window's locale. Not QLocale::setDefault: the worker
    // threads may read the default while the language changes.
    const TLanguage language = LanguageMenuWidget::languageInEffect();
    setLocale(QLocale(language.locale));
    return language;
}

void TMainWidget::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::LanguageChange) {
        QWidget::changeEvent(event);
        return;
    }
    followLanguage();
    retranslate();
    if (mAboutDialog)
        mAboutDialog->retranslate();
    if (mUpdateDialog)
        mUpdateDialog->retranslate();
    // The badge keeps the last synchronising state the main manager reported (still shown while
    // its end is held back); repainting it shows its text in the new language.
    mUi->mConnectionWidget->setSynchronizing(mSynchronising || mSyncEndTimer->isActive());
    updateControlPanel();
}

// ---- info bar ---------------------------------------------------------------------------

QString TMainWidget::formatCapacity(qint64 n, const QLocale &locale)
{
    QString text;
    if (n >= TiB)
        text = QStringLiteral("%1 TB").arg(locale.toString(double(n) / double(TiB), 'f', 3));
    else if (n >= GiB)
        text = QStringLiteral("%1 GB").arg(locale.toString(double(n) / double(GiB), 'f', 2));
    else if (n >= MiB)
        text = QStringLiteral("%1 MB").arg(locale.toString(double(n) / double(MiB), 'f', 1));
    else if (n >= KiB)
        text = QStringLiteral("%1 KB").arg(locale.toString(n / KiB));
    else
        text = QStringLiteral("%1 B").arg(locale.toString(n));
    if (locale.textDirection() != Qt::RightToLeft)
        return text;
    // Left-to-right isolate: the number stays before its unit in a right-to-left label.
    return QChar(0x2066) + text + QChar(0x2069);
}

void TMainWidget::updateControlPanel()
{
    if (TCore::instance()->penRootPath().isEmpty()) {
        // Nothing to read: shown at once; a read still under way is dropped when it ends.
        mCapacityWanted = false;
        showCapacity(-1, 0, 0);
        return;
    }
    mCapacityWanted = true;
    if (mCapacityReader->isRunning() || mCapacityTimer->isActive())
        return; // the read under way or the next one after the pause shows it
    readCapacity();
}

void TMainWidget::readCapacity()
{
    mCapacityWanted = false;
    const QString root = TCore::instance()->penRootPath();
    if (root.isEmpty()) {
        showCapacity(-1, 0, 0);
        return;
    }
    ++mCapacityReads;
    mCapacityRoot = root;
    // Three volume queries can block on a slow or busy pen: not on the GUI thread.
    mCapacityTimer->start();
    mCapacityReader->setFuture(QtConcurrent::run([root] {
        return std::array<qint64, 3>{TCore::totalBytes(root), TCore::availableBytes(root),
                                     TCore::usedBytes(root)};
    }));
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
    mUi->mFreeSize->setText(formatCapacity(free, locale()));
    mUi->mCapacitySize->setText(formatCapacity(total, locale()));
    // The bar tells a screen reader the figures, not only a percentage.
    mUi->mBrenaStatusBar->setAccessibleDescription(tr("&%1 used of %2, %3 free")
                                                       .arg(formatCapacity(used, locale()),
                                                            formatCapacity(total, locale()),
                                                            formatCapacity(free, locale())));
    mUi->mBrenaStatusBar->setTotal(total);
    mUi->mCapacityUsed->setText(formatCapacity(used, locale()));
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
        message = tr("&Not enough free space to copy book ") + text + QStringLiteral("\n\n") +
                  tr("&Please delete some books by selecting them and pressing Delete");
        break;
    case TMainManagerNotificationType::FileNotWritable:
        message = tr("&File %1 can not be written.").arg(text);
        break;
    case TMainManagerNotificationType::DeleteFailed:
        message = tr("&Could not remove files for book ") + text + QStringLiteral("\n\n") +
                  tr("&Please try again later");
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
                  tr("Please reconnect the pen and restart at your earliest convenience");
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
    // A new suspension replaces the popup of an earlier one; resuming closes it.
    if (mSuspendPopup) {
        mSuspendPopup->close();
        mSuspendPopup->deleteLater();
        mSuspendPopup = nullptr;
    }
    if (on) {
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

// ---- dialogs ----------------------------------------------------------------------------

void TMainWidget::applyBooksBlur(bool val)
{
    if (!val) {
        mBookView->setGraphicsEffect(nullptr);
        return;
    }
    auto *blur = new QGraphicsBlurEffect(mBookView);
    blur->setBlurRadius(4);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    mBookView->setGraphicsEffect(blur);
}

void TMainWidget::openAboutDialog()
{
    if (!mAboutDialog) {
        mAboutDialog = new AboutDialog(this);
        mAboutDialog->retranslate();
        if (mHardwareKnown)
            mAboutDialog->setHardwareInfo(mFirmwareVersion, mSerialNumber);
        connect(mAboutDialog, &QDialog::finished, this, &TMainWidget::closeAboutDialog);
        connect(mAboutDialog, &AboutDialog::updateMivoClicked, this, &TMainWidget::aboutMivoUpdateClicked);
        connect(mAboutDialog, &AboutDialog::updateCDFSClicked, this, &TMainWidget::aboutCDFSUpdateClicked);
        connect(mAboutDialog, &AboutDialog::openLogClicked, this, &TMainWidget::openLogLocation);
    }
    updateAboutDialog(TVersionInfo());
    mAboutDialog->show();
    applyBooksBlur(true);
}

void TMainWidget::closeAboutDialog()
{
    applyBooksBlur(false);
}

void TMainWidget::updateAboutDialog(TVersionInfo info)
{
    if (!mAboutDialog)
        return;
    mAboutDialog->refreshVersions();
    if (info.kind == TVersionKind::Program)
        mAboutDialog->offerAppUpdate(info.version);
    else if (info.kind == TVersionKind::CDFSImage)
        mAboutDialog->offerPenUpdate(info.version);
}

void TMainWidget::aboutMivoUpdateClicked()
{
    if (mAboutDialog)
        mAboutDialog->accept();
    openUpdateDialog(mAppUpdateInfo);
}

void TMainWidget::aboutCDFSUpdateClicked()
{
    if (mAboutDialog)
        mAboutDialog->accept();
    openUpdateDialog(mPenUpdateInfo);
}

void TMainWidget::openSWUpdateDialog()
{
    openUpdateDialog(mAppUpdateInfo);
}

void TMainWidget::openCDFSUpdateDialog()
{
    openUpdateDialog(mPenUpdateInfo);
}

void TMainWidget::openUpdateDialog(TVersionInfo info)
{
    if (!mUpdateDialog) {
        mUpdateDialog = new UpdateDialog(this);
        mUpdateDialog->retranslate();
        connect(mUpdateDialog, &QDialog::finished, this, &TMainWidget::closeUpdateDialog);
        connect(mUpdateDialog, &UpdateDialog::updateClicked, &mMainManager, &TMainManager::updateClicked);
    }
    fillUpdateDialog(info);
    mUpdateDialog->show();
    applyBooksBlur(true);
}

void TMainWidget::closeUpdateDialog()
{
    applyBooksBlur(false);
}

void TMainWidget::fillUpdateDialog(TVersionInfo info)
{
    if (mUpdateDialog)
        mUpdateDialog->setVersionInfo(info);
}

void TMainWidget::openLogLocation()
{
    // A log that could not be opened has nothing to show.
    if (TLogger::instance()->isOpen())
        showInFileBrowser(TLogger::instance()->filePath());
}

void TMainWidget::hardwareInfoRead(const QString &firmwareVersion, const QString &serialNumber)
{
    mHardwareKnown = true;
    mFirmwareVersion = firmwareVersion;
    mSerialNumber = serialNumber;
    if (mAboutDialog)
        mAboutDialog->setHardwareInfo(firmwareVersion, serialNumber);
}

// ---- updates ----------------------------------------------------------------------------

void TMainWidget::receiveUpdate(TVersionInfo info)
{
    if (info.kind == TVersionKind::Program) {
        mAppUpdateInfo = info;
        mUi->UpdateSWIcon->show();
    } else {
        mPenUpdateInfo = info;
        mUi->UpdateCDFSIcon->show();
    }
    updateAboutDialog(info);
}

void TMainWidget::updateSystemDownloadProgress(qlonglong, qlonglong) {}

void TMainWidget::updateProgress(qlonglong received, qlonglong total)
{
    if (mUpdateDialog && mUpdateDialog->isVisible())
        mUpdateDialog->setDownloadProgress(received, total);
}

void TMainWidget::appUpdateFailed()
{
    if (mUpdateDialog) {
        mUpdateDialog->hideProgress();
        mUpdateDialog->updateFinished();
        mUpdateDialog->reject();
    }
    notification(TMainManagerNotificationType::AppUpdateFailed, QString());
}

void TMainWidget::cdfsUpdateFinished(bool success)
{
    if (mUpdateDialog) {
        mUpdateDialog->hideProgress();
        mUpdateDialog->updateFinished();
    }
    if (!success) {
        if (mUpdateDialog)
            mUpdateDialog->reject();
        notification(TMainManagerNotificationType::PenUpdateFailed, QString());
        return;
    }
    // The pen runs the offered image now: nothing is left to offer.
    mPenUpdateInfo = TVersionInfo();
    if (mUpdateDialog) {
        if (mUpdateDialog->versionInfo().kind == TVersionKind::CDFSImage)
            mUpdateDialog->setVersionInfo(mPenUpdateInfo);
        mUpdateDialog->accept();
    }
    if (mAboutDialog)
        mAboutDialog->withdrawPenUpdate();
    notification(TMainManagerNotificationType::PenUpdateComplete, QString());
    mUi->UpdateCDFSIcon->hide();
}
