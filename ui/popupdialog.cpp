#include "popupdialog.h"

#include "ui_popupdialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

PopupDialog::PopupDialog(QWidget *parent) : QDialog(parent), mUi(std::make_unique<Ui::PopupDialog>())
{
    mUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(mUi->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mUi->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

PopupDialog::~PopupDialog() = default;

void PopupDialog::setMode(int mode)
{
    mMode = mode;
    switch (mode) {
    case OkOnly:
        mUi->OKButton->show();
        mUi->CancelButton->hide();
        break;
    case OkCancel:
        mUi->OKButton->show();
        mUi->CancelButton->show();
        setModal(true);
        break;
    case NoButtons:
        mUi->OKButton->hide();
        mUi->CancelButton->hide();
        break;
    default:
        break;
    }
}

void PopupDialog::setTexts(const QString &title, const QString &message)
{
    mUi->Title->setText(title);
    mUi->Textbox->setText(message);
}

void PopupDialog::setDestructive(const QString &confirmText)
{
    mUi->OKButton->setText(confirmText);
    mUi->OKButton->setDefault(false);
    mUi->OKButton->setAutoDefault(false);
    mUi->CancelButton->setDefault(true);
    mUi->CancelButton->setFocus();
}

void PopupDialog::startTimer(int time)
{
    if (time == 0)
        return;
    if (!mTimer) {
        mTimer = new QTimer(this);
        connect(mTimer, &QTimer::timeout, this, &QDialog::accept);
    }
    mTimer->start(time);
}

void PopupDialog::centre()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
}

void PopupDialog::show(int time)
{
    startTimer(time);
    centre();
    QDialog::show();
}

int PopupDialog::exec(int time)
{
    startTimer(time);
    centre();
    return QDialog::exec();
}
