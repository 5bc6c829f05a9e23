// TMainWidget's dialogs: the about dialog, the update dialog, the update offers that the title
// bar and both dialogs show, and the question before large downloads on a metered connection.
#include "ui/tmainwidget.h"

#include "ground/tlogger.h"
#include "ui/aboutdialog.h"
#include "ui/filebrowser.h"
#include "ui/popupdialog.h"
#include "ui/tbookview.h"
#include "ui/updatedialog.h"
#include "ui_tmainwidget.h"

#include <QGraphicsBlurEffect>

// ---- dialogs ----------------------------------------------------------------------------

void TMainWidget::applyBooksBlur(bool val)
{
    // Passing nullptr removes the installed blur; each dialog's finished signal ends up here
    // through its close slot.
    if (!val) {
        mBookView->setGraphicsEffect(nullptr);
        return;
    }
    // A fresh effect each time: setGraphicsEffect deletes any effect already installed, so a
    // second call while blurred only swaps one blur for another.
    auto *blur = new QGraphicsBlurEffect(mBookView);
    blur->setBlurRadius(4);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    mBookView->setGraphicsEffect(blur);
}

void TMainWidget::openAboutDialog()
{
    // The about dialog is built once and kept; later calls only refresh its versions and show it
    // again.
    if (!mAboutDialog) {
        mAboutDialog = new AboutDialog(mGround.hardware(), this);
        mAboutDialog->retranslate();
        // Hardware facts that arrived before the dialog existed are replayed here; later ones
        // reach it through hardwareInfoRead.
        if (mHardwareKnown)
            mAboutDialog->setHardwareInfo(mFirmwareVersion, mSerialNumber);
        // Every way the dialog closes (accept, reject, Esc) emits finished, which lifts the blur.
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
    // Nothing to refresh until the about dialog has been opened once.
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
    // Accepting first matters: its finished signal lifts the blur synchronously and
    // openUpdateDialog then blurs again; in the other order the update dialog would show over
    // unblurred books.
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
    // Built once like the about dialog; its update button is forwarded straight to the main
    // manager's updateClicked.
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

void TMainWidget::askMeteredDownload(int books, qlonglong bytes)
{
    // Only one metered question at a time: while one is held in mMeteredQuestion, a further
    // request is dropped.
    if (mMeteredQuestion)
        return;
    // Megabytes as the owner's plan counts them, never rounded down to nothing.
    const qlonglong megabytes = (qMax<qlonglong>(0, bytes) + 999999) / 1000000;
    // The megabytes above round up: 1 byte shows as 1 MB, 2,500,000 bytes as 3 MB, and a negative
    // count as 0. The popup deletes itself once closed.
    auto *question = new PopupDialog(this);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setMode(PopupDialog::OkCancel);
    question->setTexts(tr("&Metered connection"),
                       tr("&This connection is metered and may cost money. Download the waiting books now?") +
                           QStringLiteral("\n\n") + tr("&Books: %1").arg(locale().toString(books)) +
                           QLatin1Char('\n') + tr("&Size: %1 MB").arg(locale().toString(megabytes)));
    question->setButtonTexts(tr("&Download"), tr("&Not now"));
    // Closing the question any other way counts as "not now": nothing large goes unasked.
    connect(question, &QDialog::finished, this,
            [this](int result) { mMainManager.answerMetered(result == QDialog::Accepted); });
    // Kept so that the check at the top sees a question still waiting.
    mMeteredQuestion = question;
    question->show(0);
}

void TMainWidget::openLogLocation()
{
    // A log that could not be opened has nothing to show.
    if (TLogger::instance()->isOpen())
        showInFileBrowser(TLogger::instance()->filePath());
}

void TMainWidget::hardwareInfoRead(const QString &firmwareVersion, const QString &serialNumber)
{
    // Cached so that an about dialog opened later still gets the facts.
    mHardwareKnown = true;
    mFirmwareVersion = firmwareVersion;
    mSerialNumber = serialNumber;
    if (mAboutDialog)
        mAboutDialog->setHardwareInfo(firmwareVersion, serialNumber);
}

// ---- updates ----------------------------------------------------------------------------

void TMainWidget::receiveUpdate(TVersionInfo info)
{
    // Any kind other than Program is taken as a pen offer; the stored info is what the title-bar
    // icons and the about dialog's buttons later open.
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
    // Progress is dropped while the dialog is hidden or not yet built.
    if (mUpdateDialog && mUpdateDialog->isVisible())
        mUpdateDialog->setDownloadProgress(received, total);
}

void TMainWidget::appUpdateFailed()
{
    // Rejecting emits finished, which lifts the blur before the failure notification is raised.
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
    // On failure the pen offer is kept, so its icon stays and the update can be tried again.
    if (!success) {
        if (mUpdateDialog)
            mUpdateDialog->reject();
        notification(TMainManagerNotificationType::PenUpdateFailed, QString());
        return;
    }
    // The pen runs the offered image now: nothing is left to offer.
    mPenUpdateInfo = TVersionInfo();
    if (mUpdateDialog) {
        // Only a dialog showing the pen image is emptied; one showing the program offer keeps it.
        if (mUpdateDialog->versionInfo().kind == TVersionKind::CDFSImage)
            mUpdateDialog->setVersionInfo(mPenUpdateInfo);
        mUpdateDialog->accept();
    }
    if (mAboutDialog)
        mAboutDialog->withdrawPenUpdate();
    notification(TMainManagerNotificationType::PenUpdateComplete, QString());
    mUi->UpdateCDFSIcon->hide();
}
