/*
 * Builds the infocard's controls panel from its Designer form, draws each row's icon sharp for the
 * label's size and pixel ratio, and forwards each row's press as the panel's own signal.
 */
#include "ui/bookcontrols.h"

#include "ui/sharppixmap.h"
#include "view/tstyleconstants.h"
#include "ui_bookcontrols.h"

#include <QEvent>
#include <QPixmap>
#include <QSignalBlocker>

namespace
{
void setIcon(QLabel *label, const QString &path)
{
    // Uses the label's current size, so it must run after setupUi has sized the labels.
    label->setPixmap(sharpPixmap(path, label->size(), label->devicePixelRatioF()));
}
} // namespace

BookControls::BookControls(QWidget *parent) : QFrame(parent), mUi(std::make_unique<Ui::BookControls>())
{
    {
        // The panel's own signals stay blocked while the form is built and styled; the forwarding
        // connections are made afterwards.
        const QSignalBlocker blocker(this);
        mUi->setupUi(this);
        setStyleSheet(QStringLiteral("QFrame#BookControls { color: %1;}")
                          .arg(TStyleConstants::instance().controlsColor));
        setIcon(mUi->CloseBtn, QStringLiteral(":/data/icons/bookControls/close.png"));
        setIcon(mUi->WebBtn, QStringLiteral(":/data/icons/bookControls/web.png"));
        setIcon(mUi->DeleteBtn, QStringLiteral(":/data/icons/bookControls/delete.png"));
    }
    connect(mUi->Close, &ButtonWidget::pressedSignal, this, &BookControls::closeSignal);
    connect(mUi->Delete, &ButtonWidget::pressedSignal, this, &BookControls::deleteSignal);
    connect(mUi->Web, &ButtonWidget::pressedSignal, this, &BookControls::openWebSignal);
}

BookControls::~BookControls() = default;

QWidget *BookControls::row(const QString &name) const
{
    // Searches children recursively by object name; an unknown name gives nullptr, which the
    // infocard's hide() call would dereference.
    return findChild<ButtonWidget *>(name);
}

QList<QWidget *> BookControls::rows() const
{
    return {mUi->Close, mUi->Web, mUi->Delete};
}

void BookControls::changeEvent(QEvent *event)
{
    // A language change only retranslates the form's texts; every other change event goes to
    // QFrame.
    if (event->type() == QEvent::LanguageChange)
        mUi->retranslateUi(this);
    else
        QFrame::changeEvent(event);
}
