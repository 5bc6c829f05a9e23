#include "ui/buttonwidget.h"

#include "ui/accessiblecontrols.h"
#include "ui/focusring.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

ButtonWidget::ButtonWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleControls();
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::mousePressEvent(QMouseEvent *event)
{
    // Taken here: the press must not reach the book view underneath the card.
    event->accept();
    emit pressedSignal();
}

void ButtonWidget::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        emit pressedSignal();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ButtonWidget::paintEvent(QPaintEvent *event)
{
    // A plain QWidget subclass draws its style-sheet background only when it asks the style to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
    if (hasFocus())
        paintFocusRing(this);
}
