/*
 * A QLabel that acts as a button: a mouse press, or Enter, Return or Space, calls click(), which
 * flashes the label through its opacity effect and emits clicked(). Each tooltip change is copied
 * into the accessible name, and the focus ring is painted after QLabel has drawn its content.
 */
#include "ui/clickablelabel.h"

#include "ui/accessiblecontrols.h"
#include "ui/focusring.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent), mEffect(new QGraphicsOpacityEffect(this))
{
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mEffect->setOpacity(1.0);
    setGraphicsEffect(mEffect);
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleControls();
}

bool ClickableLabel::event(QEvent *event)
{
    // An icon has no text of its own: what its tooltip says is what a screen reader reads.
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QLabel::event(event);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    click();
    QLabel::mousePressEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        click();
        return;
    }
    QLabel::keyPressEvent(event);
}

void ClickableLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (hasFocus())
        paintFocusRing(this);
}

void ClickableLabel::click()
{
    // Every click starts a new animation, owned by the label and deleted when it stops, so each
    // press restarts the flash at half opacity.
    auto *fade = new QPropertyAnimation(mEffect, "opacity", this);
    fade->setStartValue(0.5);
    fade->setEndValue(1.0);
    fade->setDuration(150);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    emit clicked();
}
