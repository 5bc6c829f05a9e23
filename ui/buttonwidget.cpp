#include "buttonwidget.h"

#include <QMouseEvent>

ButtonWidget::ButtonWidget(QWidget *parent) : QWidget(parent) {}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::mousePressEvent(QMouseEvent *event)
{
    // Taken here: the press must not reach the book view underneath the card.
    event->accept();
    emit pressedSignal();
}
