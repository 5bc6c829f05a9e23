#include "ui/updatedialog.h"

#include "ui/sharppixmap.h"
#include "ui/twindowdragger.h"
#include "ui_updatedialog.h"

#include <QPixmap>

UpdateDialog::UpdateDialog(QWidget *parent) : QDialog(parent), mUi(std::make_unique<Ui::UpdateDialog>())
{
    mUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    mUi->Icon->setPixmap(sharpPixmap(QStringLiteral(":/data/icons/Logo_Mivo_100x51.png"), mUi->Icon->size(),
                                     devicePixelRatioF()));
    // Frameless: the logo strip is where the dialog is taken to move it.
    new TWindowDragger(mUi->MivoIconContainer);
    mUi->progressBar->hide();
    mUi->FeatureText->setReadOnly(true);
    mUi->FeatureText->setTextInteractionFlags(Qt::NoTextInteraction);
    mUi->FeatureText->viewport()->setCursor(Qt::ArrowCursor);
    connect(mUi->UpdateButton, &QPushButton::clicked, this, &UpdateDialog::updateButtonClicked);
    connect(mUi->CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    refreshButton();
    setFixedSize(sizeHint());
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::setVersionInfo(TVersionInfo info)
{
    mInfo = info;
    refreshText();
    refreshButton();
}

void UpdateDialog::refreshText()
{
    QString header;
    if (mInfo.kind == TVersionKind::CDFSImage)
        header = tr("&Pen SW Version");
    else if (mInfo.kind == TVersionKind::Program)
        header = tr("&Mivo App Version");
    const QString text = header + QLatin1Char(' ') + mInfo.version + QStringLiteral(" (") +
                         mInfo.releaseDate + QStringLiteral(", ") + mInfo.size + QStringLiteral("MB) ") +
                         tr("&Available") + QStringLiteral(" :\n\n") + mInfo.features;
    // Rich text detected automatically: the features may carry simple markup.
    mUi->FeatureText->setText(text);
}

void UpdateDialog::refreshButton()
{
    // Only a real offer can be started, and only one update runs at a time.
    mUi->UpdateButton->setEnabled(
        !mUpdateRunning && (mInfo.kind == TVersionKind::Program || mInfo.kind == TVersionKind::CDFSImage));
}

void UpdateDialog::setDownloadProgress(qlonglong received, qlonglong total)
{
    mUi->progressBar->show();
    // The size is unknown (-1) or zero before the first data arrives: show an empty bar.
    if (total <= 0) {
        mUi->progressBar->setValue(0);
        return;
    }
    mUi->progressBar->setValue(int(received * 100 / total));
}

void UpdateDialog::hideProgress()
{
    mUi->progressBar->hide();
}

void UpdateDialog::updateFinished()
{
    mUpdateRunning = false;
    refreshButton();
}

void UpdateDialog::updateButtonClicked()
{
    if (mUpdateRunning || !(mInfo.kind == TVersionKind::Program || mInfo.kind == TVersionKind::CDFSImage))
        return;
    mUpdateRunning = true;
    refreshButton();
    emit updateClicked(mInfo);
}

void UpdateDialog::retranslate()
{
    // Named after what it offers, so that a screen reader and the task list say what it is.
    setWindowTitle(tr("&Update"));
    mUi->FeatureText->setAccessibleName(tr("&Update"));
    mUi->UpdateButton->setText(tr("&Update"));
    mUi->CloseButton->setText(tr("&Close"));
    mUi->Icon->setText(QString());
    if (!mUi->FeatureText->document()->isEmpty())
        refreshText();
}
