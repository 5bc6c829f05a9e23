// The main window's pen line: the sync's figures above and below the usage bar, the pen's
// state (writing, safe to unplug) and the eject control under the server badge, and the
// desktop notification when a sync completes out of sight.
#include "ground/tlogger.h"
#include "ui/clickablelabel.h"
#include "ui/tdesktopnotifier.h"
#include "ui/tmainwidget.h"
#include "ui/tpenejector.h"
#include "ui_tmainwidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QStorageInfo>

namespace
{

// The eject sign (a triangle over a bar), drawn for the screen's pixel ratio so that it is
// sharp at any scale.
QPixmap ejectPixmap(const QSize &size, qreal dpr, const QColor &color)
{
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath triangle;
    triangle.moveTo(w * 0.5, h * 0.18);
    triangle.lineTo(w * 0.84, h * 0.58);
    triangle.lineTo(w * 0.16, h * 0.58);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    painter.drawRoundedRect(QRectF(w * 0.16, h * 0.68, w * 0.68, h * 0.13), 1, 1);
    return pixmap;
}

} // namespace

void TMainWidget::setupPenLine()
{
    mSyncProgress = new TSyncProgress(&mBookMirror.model(), this);
    mPenState = new TPenState(this);
    mPenLine = new TPenLine(this);
    mEjector = new TPenEjector(this);
    mNotifier = new TDesktopNotifier(this);
    mPenLine->setBooksOnPen([this] { return mSyncProgress->booksOnPen(); });
    // The owner looking at the window sees it there.
    mPenLine->setWatched([this] { return isActiveWindow() && !isMinimized(); });

    connect(&mMainManager, &TMainManager::bookDataReceived, mSyncProgress, &TSyncProgress::bookDataReceived);
    connect(&mMainManager, &TMainManager::resetSignal, mSyncProgress, &TSyncProgress::restart);
    connect(mSyncProgress, &TSyncProgress::changed, mPenLine, &TPenLine::setSyncFigures);
    connect(mSyncProgress, &TSyncProgress::sampled, this, [this] {
        mPenState->setSyncComplete(mSyncProgress->figures().complete);
        mPenState->setSettingsPending(mGround.settings().hasUnsavedChanges());
    });
    connect(&mMainManager, &TMainManager::penWritesInProgress, mPenState, &TPenState::setWritesInProgress);
    connect(&mMainManager, &TMainManager::penWorkPending, mPenState, &TPenState::setWorkPending);
    connect(&mMainManager, &TMainManager::isSynchronising, this,
            [this] { mPenState->setWorkersBusy(mMainManager.workersBusy()); });
    connect(&mMainManager, &TMainManager::isDriveConnected, mPenState, &TPenState::setPenPresent);
    connect(mPenState, &TPenState::stateChanged, mPenLine, &TPenLine::setPenState);
    connect(mPenLine, &TPenLine::figuresChanged, this, [this] {
        mUi->mSyncBooksLabel->setText(mPenLine->booksText());
        mUi->mSyncBytesLabel->setText(mPenLine->bytesText());
        mUi->mSyncTimeLabel->setText(mPenLine->timeText());
    });
    connect(mPenLine, &TPenLine::penChanged, this, [this] {
        mUi->mPenStateLabel->setText(mPenLine->stateText());
        mUi->mEjectButton->setVisible(mPenLine->ejectShown());
        mUi->mEjectButton->setEnabled(mPenLine->ejectEnabled());
    });
    connect(mPenLine, &TPenLine::notificationDue, mNotifier, &TDesktopNotifier::notify);

    connect(mUi->mEjectButton, &ClickableLabel::clicked, this, &TMainWidget::ejectPen);
    connect(&mMainManager, &TMainManager::penQuiet, this, &TMainWidget::ejectPenQuiet);
    connect(mEjector, &TPenEjector::finished, this, &TMainWidget::ejectFinished);
    setTabOrder(mUi->Language, mUi->mEjectButton);
}

void TMainWidget::drawEjectIcon()
{
    ClickableLabel *button = mUi->mEjectButton;
    button->setPixmap(ejectPixmap(button->size(), devicePixelRatioF(), QColor(0x4a, 0x4a, 0x7a)));
}

void TMainWidget::ejectPen()
{
    if (!mPenLine->startEject(mMainManager.driveConnected()))
        return;
    TLogger::instance()->core(QStringLiteral("Ejecting the pen"));
    // The file being written is completed first; the volume is flushed, then unmounted.
    mMainManager.quietPen();
}

void TMainWidget::ejectPenQuiet()
{
    if (!mPenLine->ejecting())
        return;
    const QStorageInfo volume(mGround.pen().penRootPath());
    mEjector->eject(QString::fromLocal8Bit(volume.device()));
}

void TMainWidget::ejectFinished(bool ejected, QString reason, QString detail)
{
    TLogger::instance()->core(
        (ejected ? QStringLiteral("Pen ejected: ") : QStringLiteral("Could not eject the pen: ")) + detail);
    mPenLine->ejectFinished(ejected);
    if (ejected) {
        // Seen gone at once, with the words that it may be unplugged.
        mMainManager.pollDrive();
    } else {
        // The pen stays mounted: the sync goes on where it stopped.
        showResultPopup(tr("&Error"), tr("&The pen could not be ejected.") + QStringLiteral("\n\n") + reason);
        mMainManager.resetManagers();
    }
    mPenLine->refresh();
}
