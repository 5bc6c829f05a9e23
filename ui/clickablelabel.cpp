#include "clickablelabel.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent), mEffect(new QGraphicsOpacityEffect(this))
{
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    mEffect->setOpacity(1.0);
    setGraphicsEffect(mEffect);
}

void ClickableLabel::mousePressEvent(QMouseEvent *event)
{
    auto *fade = new QPropertyAnimation(mEffect, "opacity", this);
    fade->setStartValue(0.5);
    fade->setEndValue(1.0);
    fade->setDuration(150);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    emit clicked();
    QLabel::mousePressEvent(event);
}
