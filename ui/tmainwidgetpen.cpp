// The main window's pen line: the sync's figures above and below the usage bar, the pen's
// state (writing, safe to unplug) and the eject control under the server badge, and the
// desktop notification when a sync completes out of sight.
#include "ground/tlogger.h"
#include "ui/clickablelabel.h"
#include "ui/tdesktopnotifier.h"
#include "ui/tmainwidget.h"
#include "ui/tpenejector.h"
#include "ui_tmainwidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStorageInfo>
#include <cmath>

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

QLabel *smallLabel(QWidget *parent, const QString &name, Qt::Alignment alignment, int pointSize)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    label->setAlignment(alignment);
    // The line keeps its height while empty: the bar and the badge do not move.
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

} // namespace

void TMainWidget::setupPenInfo()
{
    auto *row = qobject_cast<QBoxLayout *>(mUi->infoBar->layout());
    Q_ASSERT(row);

    // The sync's figures frame the usage bar: books above, the bytes and the time left below.
    // They keep the room their texts need; the server column gives way to them.
    TMainProgressBar *bar = mUi->mBrenaStatusBar;
    const int barIndex = row->indexOf(bar);
    const int barStretch = row->stretch(barIndex);
    row->removeWidget(bar);
    auto *syncColumn = new QWidget(mUi->infoBar);
    syncColumn->setObjectName(QStringLiteral("syncWidget"));
    syncColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *syncLayout = new QVBoxLayout(syncColumn);
    syncLayout->setContentsMargins(0, 0, 0, 0);
    syncLayout->setSpacing(2);
    mSyncBooksLabel = smallLabel(syncColumn, QStringLiteral("mSyncBooksLabel"), Qt::AlignCenter, 10);
    mSyncBytesLabel = smallLabel(syncColumn, QStringLiteral("mSyncBytesLabel"), Qt::AlignCenter, 10);
    mSyncTimeLabel = smallLabel(syncColumn, QStringLiteral("mSyncTimeLabel"), Qt::AlignCenter, 10);
    for (QLabel *label : {mSyncBooksLabel, mSyncBytesLabel, mSyncTimeLabel})
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    syncLayout->addStretch();
    syncLayout->addWidget(mSyncBooksLabel);
    syncLayout->addWidget(bar);
    syncLayout->addWidget(mSyncBytesLabel);
    syncLayout->addWidget(mSyncTimeLabel);
    syncLayout->addStretch();
    row->insertWidget(barIndex, syncColumn, barStretch);

    // The capacity figures and the language's name are never cut: those columns keep the
    // width their texts need (the widest figure is 1,024.0 MB), and the others give way.
    // The language selector stays at least as wide as the form draws it.
    QWidget *selector = mUi->Language;
    const int selectorWidth = selector->minimumWidth();
    const QMargins margins = selector->layout()->contentsMargins();
    mUi->languageLabel->setMinimumWidth(selectorWidth - margins.left() - margins.right() -
                                        selector->layout()->spacing() - mUi->languageIcon->minimumWidth());
    for (QWidget *column : {mUi->capacityWidget, mUi->capacityFreeWidget, selector}) {
        column->setMinimumWidth(0);
        column->setSizePolicy(QSizePolicy::Minimum, column->sizePolicy().verticalPolicy());
    }

    // The pen's state and the eject control under the server badge.
    QWidget *connected = mUi->connectedWidget;
    const int connectedIndex = row->indexOf(connected);
    row->removeWidget(connected);
    connected->layout()->setContentsMargins(9, 0, 9, 0);
    auto *penColumn = new QWidget(mUi->infoBar);
    penColumn->setObjectName(QStringLiteral("penWidget"));
    auto *penLayout = new QVBoxLayout(penColumn);
    penLayout->setContentsMargins(0, 0, 0, 0);
    penLayout->setSpacing(2);
    penLayout->addWidget(connected);
    auto *penRow = new QHBoxLayout;
    penRow->setContentsMargins(9, 0, 9, 0);
    mPenStateLabel = smallLabel(penColumn, QStringLiteral("mPenStateLabel"), Qt::AlignCenter, 11);
    mEjectButton = new ClickableLabel(penColumn);
    mEjectButton->setObjectName(QStringLiteral("mEjectButton"));
    mEjectButton->setFixedSize(26, 26);
    penRow->addWidget(mPenStateLabel, 1);
    penRow->addWidget(mEjectButton);
    penLayout->addLayout(penRow);
    row->insertWidget(connectedIndex, penColumn);

    mSyncProgress = new TSyncProgress(&mBookMirror.model(), this);
    mPenState = new TPenState(this);
    mEjector = new TPenEjector(this);
    mNotifier = new TDesktopNotifier(this);

    connect(&mMainManager, &TMainManager::bookDataReceived, mSyncProgress, &TSyncProgress::bookDataReceived);
    connect(&mMainManager, &TMainManager::resetSignal, mSyncProgress, &TSyncProgress::restart);
    connect(mSyncProgress, &TSyncProgress::changed, this, &TMainWidget::showSyncFigures);
    connect(mSyncProgress, &TSyncProgress::sampled, this, [this] {
        mPenState->setSyncComplete(mSyncProgress->figures().complete);
        mPenState->setSettingsPending(mGround.settings().hasUnsavedChanges());
    });
    connect(&mMainManager, &TMainManager::penWritesInProgress, mPenState, &TPenState::setWritesInProgress);
    connect(&mMainManager, &TMainManager::penWorkPending, mPenState, &TPenState::setWorkPending);
    connect(&mMainManager, &TMainManager::isSynchronising, this,
            [this] { mPenState->setWorkersBusy(mMainManager.networkBusy || mMainManager.fileSystemBusy); });
    connect(&mMainManager, &TMainManager::isDriveConnected, mPenState, &TPenState::setPenPresent);
    connect(mPenState, &TPenState::stateChanged, this, &TMainWidget::showPenState);

    connect(mEjectButton, &ClickableLabel::clicked, this, &TMainWidget::ejectPen);
    connect(&mMainManager, &TMainManager::penQuiet, this, &TMainWidget::ejectPenQuiet);
    connect(mEjector, &TPenEjector::finished, this, &TMainWidget::ejectFinished);
    setTabOrder(mUi->Language, mEjectButton);
}

void TMainWidget::retranslatePenInfo()
{
    mEjectButton->setToolTip(tr("&Eject the pen"));
    showSyncFigures(mSyncProgress->figures());
    showPenState();
}

void TMainWidget::drawEjectIcon()
{
    mEjectButton->setPixmap(ejectPixmap(mEjectButton->size(), devicePixelRatioF(), QColor(0x4a, 0x4a, 0x7a)));
}

QString TMainWidget::syncBooksText(const TSyncProgress::Figures &figures) const
{
    return tr("&%1 of %2 books", nullptr, figures.wanted)
        .arg(locale().toString(figures.done), locale().toString(figures.wanted));
}

QString TMainWidget::syncBytesText(const TSyncProgress::Figures &figures) const
{
    if (figures.bytesLeft <= 0)
        return QString();
    return tr("&%1 to fetch").arg(formatCapacity(figures.bytesLeft, locale()));
}

QString TMainWidget::syncTimeText(const TSyncProgress::Figures &figures) const
{
    // Rounded up to whole minutes (and to hours past an hour and a half): a figure that
    // changes seldom, and never less than what is left.
    const qint64 seconds = figures.secondsLeft;
    if (seconds <= 0)
        return QString();
    if (seconds < 60)
        return tr("&less than a minute left");
    if (seconds < 90 * 60) {
        const int minutes = int((seconds + 59) / 60);
        return tr("&about %1 min left", nullptr, minutes).arg(locale().toString(minutes));
    }
    const int hours = int(std::lround(double(seconds) / 3600.0));
    return tr("&about %1 h left", nullptr, hours).arg(locale().toString(hours));
}

void TMainWidget::showSyncFigures(TSyncProgress::Figures figures)
{
    if (figures.active())
        mSyncToAnnounce = true;
    mSyncBooksLabel->setText(figures.active() ? syncBooksText(figures) : QString());
    mSyncBytesLabel->setText(figures.active() ? syncBytesText(figures) : QString());
    mSyncTimeLabel->setText(figures.active() ? syncTimeText(figures) : QString());
}

void TMainWidget::showPenState()
{
    const TPenState::State state = mPenState->state();
    QString text;
    if (mEjecting)
        text = tr("&Ejecting the pen…");
    else if (state == TPenState::State::Writing)
        text = tr("&Writing to the pen…");
    else if (state == TPenState::State::Safe)
        text = tr("&Safe to unplug");
    mPenStateLabel->setText(text);
    if (state == TPenState::State::Gone)
        mBooksWhenSafe = -1; // another pen may come
    mEjectButton->setVisible(state != TPenState::State::Gone);
    mEjectButton->setEnabled(!mEjecting);
    if (state == TPenState::State::Safe && !mEjecting)
        announceSyncComplete();
}

void TMainWidget::announceSyncComplete()
{
    // A sync ran since the pen was last safe: seen under way, or books arrived between two
    // looks at the figures.
    const int books = mSyncProgress->booksOnPen();
    const bool synced = mSyncToAnnounce || (mBooksWhenSafe >= 0 && books > mBooksWhenSafe);
    mSyncToAnnounce = false;
    mBooksWhenSafe = books;
    // The owner looking at the window sees it there.
    if (!synced || (isActiveWindow() && !isMinimized()))
        return;
    mNotifier->notify(tr("&Safe to unplug"),
                      tr("&%1 books are on the pen.", nullptr, books).arg(locale().toString(books)));
}

void TMainWidget::ejectPen()
{
    if (mEjecting || !mMainManager.driveConnected)
        return;
    mEjecting = true;
    TLogger::instance()->core(QStringLiteral("Ejecting the pen"));
    showPenState();
    // The file being written is completed first; the volume is flushed, then unmounted.
    mMainManager.quietPen();
}

void TMainWidget::ejectPenQuiet()
{
    if (!mEjecting)
        return;
    const QStorageInfo volume(mGround.pen().penRootPath());
    mEjector->eject(QString::fromLocal8Bit(volume.device()));
}

void TMainWidget::ejectFinished(bool ejected, QString reason, QString detail)
{
    TLogger::instance()->core(
        (ejected ? QStringLiteral("Pen ejected: ") : QStringLiteral("Could not eject the pen: ")) + detail);
    mEjecting = false;
    if (ejected) {
        // Seen gone at once, with the words that it may be unplugged.
        mPenEjected = true;
        mMainManager.pollDrive();
    } else {
        // The pen stays mounted: the sync goes on where it stopped.
        showResultPopup(tr("&Error"), tr("&The pen could not be ejected.") + QStringLiteral("\n\n") + reason);
        mMainManager.resetManagers();
    }
    showPenState();
}
