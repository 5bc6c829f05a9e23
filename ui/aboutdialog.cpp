/*
 * Fills the about dialog from THardwareFacts, TRunFolders and the logger, and passes its buttons
 * on as signals. The constructor shows what is known at once: the pixmaps, the version lines and
 * the log folder. Firmware and serial show a placeholder until setHardwareInfo delivers them. An
 * offer shows its update button and adds the offered version to a version line. That version is
 * kept in mAppOfferNote or mPenOfferNote so that retranslate can rebuild the note in the new
 * language. refreshVersions clears both notes; withdrawPenUpdate clears the pen note.
 */
#include "ui/aboutdialog.h"

#include "ui/sharppixmap.h"
#include "ground/thardwarefacts.h"
#include "ground/trunfolders.h"
#include "ground/tlogger.h"
#include "ui_aboutdialog.h"
#include "ui/twindowdragger.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QPixmap>
#include <QPushButton>

AboutDialog::AboutDialog(THardwareFacts &hardware, QWidget *parent)
    : QDialog(parent), mHardware(hardware), mUi(std::make_unique<Ui::AboutDialog>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // sharpPixmap receives the device pixel ratio at construction together with each label's
    // designed size.
    const qreal dpr = devicePixelRatioF();
    mUi->MivoIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/Logo_Mivo_100x51.png"), mUi->MivoIcon->size(), dpr));
    mUi->LogIcon->setPixmap(
        sharpPixmap(QStringLiteral(":/data/icons/log-file-icon.png"), mUi->LogIcon->size(), dpr));
    // Frameless: the logo strip is where the dialog is taken to move it.
    new TWindowDragger(mUi->MivoIconContainer);
    // The dialog grows when its buttons do (fitButtons).
    layout()->setSizeConstraint(QLayout::SetMinimumSize);
    refreshVersions();
    fitButtons();
    // The update buttons stay hidden until offerAppUpdate or offerPenUpdate is called.
    mUi->UpdateMivo->hide();
    mUi->UpdateCDFS->hide();
    connect(mUi->UpdateMivo, &QPushButton::clicked, this, &AboutDialog::updateMivoClicked);
    connect(mUi->UpdateCDFS, &QPushButton::clicked, this, &AboutDialog::updateCDFSClicked);
    connect(mUi->LogIcon, &ClickableLabel::clicked, this, &AboutDialog::openLogClicked);
    showLogFolder();
    connect(mUi->OkButton, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::pendingValue()
{
    // The placeholder shown for firmware and serial until setHardwareInfo; it is static so it can
    // be used without a dialog.
    return QStringLiteral("…");
}

void AboutDialog::refreshVersions()
{
    // Firmware and serial come from the values stored by setHardwareInfo, because they arrive
    // later. The pen software version is read from the hardware object again each time.
    mUi->serialNumber->setText(mHardwareKnown ? mSerialNumber : pendingValue());
    mUi->penFWVersion->setText(mHardwareKnown ? mFirmwareVersion : pendingValue());
    mUi->penSWVersion->setText(mHardware.cdfsVersion());
    mUi->swVersion->setText(TRunFolders::appVersion());
    // With the notes cleared, a later retranslate does not put an offer note back on the version
    // lines just shown.
    mAppOfferNote.clear();
    mPenOfferNote.clear();
}

QString AboutDialog::offerNote(const QString &local, const QString &version)
{
    // For local "1.2" and version "1.3" the result is "1.2 (1.3 ", then the translated word, then
    // ")".
    return local + QStringLiteral(" (") + version + QLatin1Char(' ') + tr("&available") + QLatin1Char(')');
}

void AboutDialog::offerAppUpdate(const QString &version)
{
    mUi->UpdateMivo->show();
    // Kept so that retranslate can rebuild the note in the new language.
    mAppOfferNote = version;
    mUi->swVersion->setText(offerNote(TRunFolders::appVersion(), version));
}

void AboutDialog::offerPenUpdate(const QString &version)
{
    mUi->UpdateCDFS->show();
    mPenOfferNote = version;
    mUi->penSWVersion->setText(offerNote(mHardware.cdfsVersion(), version));
}

void AboutDialog::withdrawPenUpdate()
{
    mUi->UpdateCDFS->hide();
    mPenOfferNote.clear();
    mUi->penSWVersion->setText(mHardware.cdfsVersion());
}

void AboutDialog::setHardwareInfo(const QString &firmwareVersion, const QString &serialNumber)
{
    // Marks the values as known, so a later refreshVersions shows them instead of the placeholder.
    mHardwareKnown = true;
    mFirmwareVersion = firmwareVersion;
    mSerialNumber = serialNumber;
    mUi->penFWVersion->setText(firmwareVersion);
    mUi->serialNumber->setText(serialNumber);
}

void AboutDialog::showLogFolder()
{
    // Written out beside the button, so that an owner asked for the log can name or copy its
    // folder even where no file browser opens.
    TLogger *logger = TLogger::instance();
    // Without an open log there is no folder to name, so the text and the tooltip are emptied.
    if (!logger->isOpen()) {
        mUi->LogFolder->clear();
        mUi->LogFolder->setToolTip(QString());
        return;
    }
    const QString folder = QDir::toNativeSeparators(QFileInfo(logger->filePath()).absolutePath());
    const QString home = QDir::toNativeSeparators(QDir::homePath());
    QString shown = folder;
    // Home becomes "~" only when the folder lies inside it. With home /home/u and folder
    // /home/u/logs the label reads ~/logs. A folder /home/ux does not match, because the separator
    // is required, and an empty or root home is never shortened.
    if (!home.isEmpty() && home != QStringLiteral("/") && folder.startsWith(home + QDir::separator()))
        shown = QStringLiteral("~") + folder.mid(home.size());
    // A long path keeps both its ends; the whole one is in the tooltip.
    mUi->LogFolder->setText(
        mUi->LogFolder->fontMetrics().elidedText(shown, Qt::ElideMiddle, LogFolderWidth));
    // The tooltip and the accessible name carry the full native path, not the shortened one.
    mUi->LogFolder->setToolTip(folder);
    mUi->LogFolder->setAccessibleName(folder);
}

void AboutDialog::fitButtons()
{
    // At least the form's 100 pixels, and never narrower than the button's text.
    for (QPushButton *button : {mUi->UpdateMivo, mUi->UpdateCDFS, mUi->OkButton})
        button->setMinimumWidth(qMax(100, button->sizeHint().width()));
}

void AboutDialog::retranslate()
{
    setWindowTitle(tr("&About"));
    mUi->SWLabel->setText(tr("&Mivo App version:"));
    mUi->PenSWLabel->setText(tr("&Pen Software version:"));
    mUi->PenFWLabel->setText(tr("&Pen Firmware version:"));
    mUi->SerialLabel->setText(tr("&Pen Serial number:"));
    mUi->UpdateMivo->setText(tr("&Update Mivo"));
    mUi->UpdateCDFS->setText(tr("&Update Pen"));
    mUi->OkButton->setText(tr("&OK"));
    // Translated button text changes its width, so the minimum widths are measured again.
    fitButtons();
    // The log icon shows only its pixmap; its translated words go to the tooltip.
    mUi->LogIcon->setText(QString());
    mUi->LogIcon->setToolTip(tr("&Open the log folder"));
    // A version line that carries an offer's note shows it in the new language too.
    if (!mAppOfferNote.isEmpty())
        mUi->swVersion->setText(offerNote(TRunFolders::appVersion(), mAppOfferNote));
    if (!mPenOfferNote.isEmpty())
        mUi->penSWVersion->setText(offerNote(mHardware.cdfsVersion(), mPenOfferNote));
}
