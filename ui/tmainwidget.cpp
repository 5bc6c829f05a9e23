#include "tmainwidget.h"

#include "popupdialog.h"
#include "tbookproxymodel.h"
#include "tbookview.h"
#include "tlogger.h"
#include "tstyleconstants.h"

#include <QGridLayout>

TMainWidget::TMainWidget(QWidget *parent, const TMainManagerConfig &config)
    : QWidget(parent), mMainManager(config), mBookView(new TBookView(this))
{
    setObjectName(QStringLiteral("TMainWidget"));
    setWindowTitle(QStringLiteral("Mivo"));
    resize(1200, 600);
    setMinimumSize(40, 600);
    setStyleSheet(QStringLiteral("#TMainWidget {background-color: white;}"));

    mBookView->setObjectName(QStringLiteral("mBookView"));
    mBookView->setModel(mMainManager.bookModel());
    mMainManager.bookModel()->sort(0, Qt::AscendingOrder);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->addWidget(mBookView, 2, 0);

    connect(&mMainManager, &TMainManager::suspendApp, this, &TMainWidget::suspend);
    connect(&mMainManager, &TMainManager::notification, this, &TMainWidget::notification);
    connect(this, &TMainWidget::startMainManager, &mMainManager, &TMainManager::start);
    emit startMainManager();
}

TMainWidget::~TMainWidget() = default;

void TMainWidget::openLogLocation()
{
    TLogger::instance()->openLogLocation();
}

void TMainWidget::suspend(bool suspend, QString messageTitle, QString message)
{
    setEnabled(!suspend);
    if (mSuspendPopup) {
        mSuspendPopup->close();
        mSuspendPopup->deleteLater();
    }
    if (!suspend)
        return;
    mSuspendPopup = new PopupDialog(this);
    mSuspendPopup->setMode(PopupDialog::NoButtons);
    mSuspendPopup->setTexts(messageTitle, message);
    mSuspendPopup->show(0);
}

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
    auto *popup = new PopupDialog(this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setModal(true);
    popup->setMode(PopupDialog::OkOnly);
    popup->setTexts(title, message);
    popup->show(0);
}
