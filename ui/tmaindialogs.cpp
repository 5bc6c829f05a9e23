/*
 * Creates the about and update dialogs on first opening, keeps them for later openings, and blurs
 * the books while either is shown; each dialog's finished signal lifts the blur. Update offers
 * arrive through receiveUpdate and are stored per kind. The title-bar icons and the about dialog's
 * buttons pass the stored offer to the single update dialog. Hardware facts are cached, so a
 * dialog created later still gets them. Update outcomes leave through the notification signal, and
 * the metered question's answer goes straight to the main manager.
 */
#include "ui/tmaindialogs.h"

#include "ground/tground.h"
#include "ground/tlogger.h"
#include "ui/aboutdialog.h"
#include "ui/filebrowser.h"
#include "ui/popupdialog.h"
#include "ground/tground.h"
#include "ui/updatedialog.h"

#include <QGraphicsBlurEffect>

// Parented to the window, so it is deleted with it; the manager is held by reference and must
// outlive it.
TMainDialogs::TMainDialogs(QWidget *window, QWidget *books, QWidget *appOffer, QWidget *penOffer,
                           TMainManager &manager)
    : QObject(window), mWindow(window), mBooks(books), mAppOffer(appOffer), mPenOffer(penOffer),
      mMainManager(manager)
{
}

// Only dialogs that already exist are retranslated; a dialog created later retranslates itself
// when it is made.
void TMainDialogs::retranslate()
{
    if (mAboutDialog)
        mAboutDialog->retranslate();
    if (mUpdateDialog)
        mUpdateDialog->retranslate();
}

// ---- dialogs ----------------------------------------------------------------------------

void TMainDialogs::applyBooksBlur(bool on)
{
    // Passing nullptr removes the installed blur, and Qt deletes it because the widget owns its
    // effect.
    if (!on) {
        mBooks->setGraphicsEffect(nullptr);
        return;
    }
    // A fresh effect on every opening: installing it makes Qt delete the previous one, so effects
    // do not pile up.
    auto *blur = new QGraphicsBlurEffect(mBooks);
    blur->setBlurRadius(4);
    blur->setBlurHints(QGraphicsBlurEffect::PerformanceHint);
    mBooks->setGraphicsEffect(blur);
}

void TMainDialogs::openAboutDialog()
{
    // The connections are made only here, at creation, so reopening the dialog never doubles them.
    if (!mAboutDialog) {
        mAboutDialog = new AboutDialog(mMainManager.ground().hardware(), mWindow);
        mAboutDialog->retranslate();
        // Facts read before the dialog existed are handed over now; later reads reach the dialog
        // through hardwareInfoRead.
        if (mHardwareKnown)
            mAboutDialog->setHardwareInfo(mFirmwareVersion, mSerialNumber);
        connect(mAboutDialog, &QDialog::finished, this, [this] { applyBooksBlur(false); });
        connect(mAboutDialog, &AboutDialog::updateMivoClicked, this, &TMainDialogs::aboutMivoUpdateClicked);
        connect(mAboutDialog, &AboutDialog::updateCDFSClicked, this, &TMainDialogs::aboutCDFSUpdateClicked);
        connect(mAboutDialog, &AboutDialog::openLogClicked, this, &TMainDialogs::openLogLocation);
    }
    // This refreshes the shown versions; an offer is made only for an info of the program or
    // pen-image kind.
    updateAboutDialog(TVersionInfo());
    mAboutDialog->show();
    applyBooksBlur(true);
}

void TMainDialogs::updateAboutDialog(TVersionInfo info)
{
    if (!mAboutDialog)
        return;
    mAboutDialog->refreshVersions();
    if (info.kind == TVersionKind::Program)
        mAboutDialog->offerAppUpdate(info.version);
    else if (info.kind == TVersionKind::CDFSImage)
        mAboutDialog->offerPenUpdate(info.version);
}

// Accepting first emits finished, which lifts the blur; openUpdateDialog then sets it again for
// the update dialog.
void TMainDialogs::aboutMivoUpdateClicked()
{
    if (mAboutDialog)
        mAboutDialog->accept();
    openUpdateDialog(mAppUpdateInfo);
}

void TMainDialogs::aboutCDFSUpdateClicked()
{
    if (mAboutDialog)
        mAboutDialog->accept();
    openUpdateDialog(mPenUpdateInfo);
}

void TMainDialogs::openSWUpdateDialog()
{
    openUpdateDialog(mAppUpdateInfo);
}

void TMainDialogs::openCDFSUpdateDialog()
{
    openUpdateDialog(mPenUpdateInfo);
}

// One dialog serves both the program and the pen image; every opening refills it with the given
// offer.
void TMainDialogs::openUpdateDialog(TVersionInfo info)
{
    if (!mUpdateDialog) {
        mUpdateDialog = new UpdateDialog(mWindow);
        mUpdateDialog->retranslate();
        connect(mUpdateDialog, &QDialog::finished, this, [this] { applyBooksBlur(false); });
        connect(mUpdateDialog, &UpdateDialog::updateClicked, &mMainManager, &TMainManager::updateClicked);
    }
    fillUpdateDialog(info);
    mUpdateDialog->show();
    applyBooksBlur(true);
}

void TMainDialogs::fillUpdateDialog(TVersionInfo info)
{
    if (mUpdateDialog)
        mUpdateDialog->setVersionInfo(info);
}

// Only one question at a time: while one is open, later requests are dropped. The QPointer becomes
// null once the dialog, deleted on close, is gone.
void TMainDialogs::askMeteredDownload(int books, qlonglong bytes)
{
    if (mMeteredQuestion)
        return;
    // Megabytes as the owner's plan counts them, never rounded down to nothing.
    const qlonglong megabytes = (qMax<qlonglong>(0, bytes) + 999999) / 1000000;
    const QLocale locale = mWindow->locale();
    auto *question = new PopupDialog(mWindow);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setMode(PopupDialog::OkCancel);
    // Example: 1 byte shows as 1 MB and 2,500,000 bytes as 3 MB; both numbers use the window's
    // locale.
    question->setTexts(tr("&Metered connection"),
                       tr("&This connection is metered and may cost money. Download the waiting books now?") +
                           QStringLiteral("\n\n") + tr("&Books: %1").arg(locale.toString(books)) +
                           QLatin1Char('\n') + tr("&Size: %1 MB").arg(locale.toString(megabytes)));
    question->setButtonTexts(tr("&Download"), tr("&Not now"));
    // Closing the question any other way counts as "not now": nothing large goes unasked.
    connect(question, &QDialog::finished, this,
            [this](int result) { mMainManager.answerMetered(result == QDialog::Accepted); });
    // Recorded so that the guard at the top sees the open question.
    mMeteredQuestion = question;
    question->show(0);
}

void TMainDialogs::openLogLocation()
{
    // A log that could not be opened has nothing to show.
    if (TLogger::instance()->isOpen())
        showInFileBrowser(TLogger::instance()->filePath());
}

void TMainDialogs::hardwareInfoRead(const QString &firmwareVersion, const QString &serialNumber)
{
    mHardwareKnown = true;
    mFirmwareVersion = firmwareVersion;
    mSerialNumber = serialNumber;
    if (mAboutDialog)
        mAboutDialog->setHardwareInfo(firmwareVersion, serialNumber);
}

// ---- updates ----------------------------------------------------------------------------

void TMainDialogs::receiveUpdate(TVersionInfo info)
{
    // Any kind other than the program is treated as a pen-image offer.
    if (info.kind == TVersionKind::Program) {
        mAppUpdateInfo = info;
        mAppOffer->show();
    } else {
        mPenUpdateInfo = info;
        mPenOffer->show();
    }
    updateAboutDialog(info);
}

void TMainDialogs::updateProgress(qlonglong received, qlonglong total)
{
    // Progress goes only to a visible dialog; a download running while it is closed shows nothing.
    if (mUpdateDialog && mUpdateDialog->isVisible())
        mUpdateDialog->setDownloadProgress(received, total);
}

void TMainDialogs::resetDone()
{
    if (mUpdateDialog)
        mUpdateDialog->updateFinished();
}

// Rejecting emits finished, which lifts the blur. The failure is reported even when no dialog was
// ever opened.
void TMainDialogs::appUpdateFailed()
{
    if (mUpdateDialog) {
        mUpdateDialog->hideProgress();
        mUpdateDialog->updateFinished();
        mUpdateDialog->reject();
    }
    emit notification(TMainManagerNotificationType::AppUpdateFailed, QString());
}

void TMainDialogs::cdfsUpdateFinished(bool success)
{
    if (mUpdateDialog) {
        mUpdateDialog->hideProgress();
        mUpdateDialog->updateFinished();
    }
    // A failed pen update keeps its stored offer and its title-bar icon, so it can be tried again.
    if (!success) {
        if (mUpdateDialog)
            mUpdateDialog->reject();
        emit notification(TMainManagerNotificationType::PenUpdateFailed, QString());
        return;
    }
    // The pen runs the offered image now: nothing is left to offer.
    mPenUpdateInfo = TVersionInfo();
    if (mUpdateDialog) {
        // The dialog is cleared only if it shows the pen image; a program offer on display stays.
        if (mUpdateDialog->versionInfo().kind == TVersionKind::CDFSImage)
            mUpdateDialog->setVersionInfo(mPenUpdateInfo);
        mUpdateDialog->accept();
    }
    if (mAboutDialog)
        mAboutDialog->withdrawPenUpdate();
    emit notification(TMainManagerNotificationType::PenUpdateComplete, QString());
    // The pen icon is hidden only after success; the program's icon is left as it was.
    mPenOffer->hide();
}
