#include "tmainwidget.h"

#include "aboutdialog.h"
#include "hardwareinforeader.h"
#include "languagemenuwidget.h"
#include "popupdialog.h"
#include "tbookproxymodel.h"
#include "tbookview.h"
#include "tcore.h"
#include "tlogger.h"
#include "ui_tmainwidget.h"
#include "updatedialog.h"

#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

namespace
{

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;
constexpr qint64 TiB = GiB * 1024;

// Shown for the capacity figures while no pen volume is known.
const QString NoCapacity = QStringLiteral("–");

QPixmap scaledPixmap(const QString &path, const QSize &size)
{
    return QPixmap(path).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

TMainWidget::TMainWidget(QWidget *parent, const TMainManagerConfig &config)
    : QWidget(parent), mMainManager(config), mUi(std::make_unique<Ui::TMainWidget>())
{
    mUi->setupUi(this);
    mBookView = mUi->mBookView;
    // Read once: reading the language settings may rewrite them.
    const TLanguage language = followLanguage();
    retranslate();
    setWindowIcon(QIcon(QStringLiteral(":/data/icons/mivo.png")));

    if (QScreen *screen = QGuiApplication::primaryScreen())
        resize(initialSize(screen->size()));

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

    mBookView->setModel(mMainManager.bookModel());
    mBookView->sort(0, Qt::AscendingOrder);

    loadPixmaps();
    connectTitleBar();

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

TMainWidget::~TMainWidget() = default;

QSize TMainWidget::initialSize(const QSize &screen)
{
    // The form's 1200 × 600 is the least; a larger screen gets 40 % of its width, 60 % of its height.
    return QSize(qMax(1200, screen.width() * 40 / 100), qMax(600, screen.height() * 60 / 100));
}

void TMainWidget::loadPixmaps()
{
    const QSize aboutSize = mUi->AboutIcon->size();
    mUi->AboutIcon->setPixmap(scaledPixmap(QStringLiteral(":/data/icons/info_thin_30x30.png"), aboutSize));
    mUi->RestartIcon->setPixmap(scaledPixmap(QStringLiteral(":/data/icons/restart.png"), aboutSize));
    mUi->UpdateSWIcon->hide();
    mUi->UpdateCDFSIcon->hide();
    const QSize updateSize = mUi->UpdateSWIcon->size();
    mUi->UpdateSWIcon->setPixmap(scaledPixmap(QStringLiteral(":/data/icons/download.png"), updateSize));
    mUi->UpdateCDFSIcon->setPixmap(scaledPixmap(QStringLiteral(":/data/icons/penupdate30.png"), updateSize));
    mUi->TitleBarIcon->setPixmap(
        scaledPixmap(QStringLiteral(":/data/icons/Logo_Mivo_100x51.png"), mUi->TitleBarIcon->size()));
    mUi->languageIcon->setPixmap(
        scaledPixmap(QStringLiteral(":/data/icons/language_50x50.png"), mUi->languageIcon->size()));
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
    // The badge keeps the last synchronising state the main manager reported; repainting it
    // shows its text in the new language.
    mUi->mConnectionWidget->setSynchronizing(mSynchronising);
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
    const QString root = TCore::instance()->penRootPath();
    const qint64 total = root.isEmpty() ? -1 : TCore::totalBytes(root);
    if (total <= 0) {
        // No pen volume: no figures rather than the sizes of an invalid volume.
        mUi->mFreeSize->setText(NoCapacity);
        mUi->mCapacitySize->setText(NoCapacity);
        mUi->mCapacityUsed->setText(NoCapacity);
        mUi->mBrenaStatusBar->setTotal(1);
        mUi->mBrenaStatusBar->setUsed(0);
        return;
    }
    const qint64 free = TCore::availableBytes(root);
    const qint64 used = TCore::usedBytes(root);
    mUi->mFreeSize->setText(formatCapacity(free, locale()));
    mUi->mCapacitySize->setText(formatCapacity(total, locale()));
    mUi->mBrenaStatusBar->setTotal(total);
    mUi->mCapacityUsed->setText(formatCapacity(used, locale()));
    mUi->mBrenaStatusBar->setUsed(used);
    mUi->mBrenaStatusBar->update();
}

void TMainWidget::synchronizeStatus(bool synchronizing)
{
    mSynchronising = synchronizing;
    mUi->mConnectionWidget->setSynchronizing(synchronizing);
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
    }
    setEnabled(!on);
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
    if (info.kind == 0)
        mAboutDialog->offerAppUpdate(info.version);
    else if (info.kind == 2)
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
    TLogger::instance()->openLogLocation();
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
    if (info.kind == 0) {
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
        if (mUpdateDialog->versionInfo().kind == 2)
            mUpdateDialog->setVersionInfo(mPenUpdateInfo);
        mUpdateDialog->accept();
    }
    if (mAboutDialog)
        mAboutDialog->withdrawPenUpdate();
    notification(TMainManagerNotificationType::PenUpdateComplete, QString());
    mUi->UpdateCDFSIcon->hide();
}
