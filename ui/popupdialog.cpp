#include "ui/popupdialog.h"

#include "ui/twindowdragger.h"
#include "ui_popupdialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>

PopupDialog::PopupDialog(QWidget *parent) : QDialog(parent), mUi(std::make_unique<Ui::PopupDialog>())
{
    mUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    connect(mUi->OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(mUi->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    new TWindowDragger(mUi->Title);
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
    // The title names the dialog for screen readers and the task list too.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Mivo") : title);
    mUi->Textbox->setText(message);
}

void PopupDialog::setButtonTexts(const QString &okText, const QString &cancelText)
{
    mUi->OKButton->setText(okText);
    mUi->CancelButton->setText(cancelText);
}

void PopupDialog::setDestructive(const QString &confirmText)
{
    mUi->OKButton->setText(confirmText);
    mUi->OKButton->setDefault(false);
    // Still an auto-default button: while it has the focus, Return presses it (the user went
    // there on purpose); as soon as it loses the focus, Cancel is the default again.
    mUi->OKButton->setAutoDefault(true);
    mUi->CancelButton->setDefault(true);
    mUi->CancelButton->setFocus();
}

QString PopupDialog::isolate(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

// A notice without buttons tells why the window is locked; only its owner (or its timer) ends
// it. Escape or the window manager's close would leave a locked window without a word.
void PopupDialog::keyPressEvent(QKeyEvent *event)
{
    if (mMode == NoButtons && event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PopupDialog::closeEvent(QCloseEvent *event)
{
    if (mMode == NoButtons && event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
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

QRect PopupDialog::centredOver(const QSize &size, const QRect &window, const QRect &available)
{
    QRect rect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, window);
    // Kept on the screen even when the window hangs over its edge.
    rect.moveLeft(
        qBound(available.left(), rect.left(), qMax(available.left(), available.right() - rect.width() + 1)));
    rect.moveTop(
        qBound(available.top(), rect.top(), qMax(available.top(), available.bottom() - rect.height() + 1)));
    return rect;
}

void PopupDialog::centre()
{
    // Over the main window where there is one (it may be on any screen), else on the primary screen.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QScreen *screen = owner && owner->isVisible() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : available;
    setGeometry(centredOver(size(), over, available));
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
