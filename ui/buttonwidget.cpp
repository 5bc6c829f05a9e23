#include "buttonwidget.h"

#include <QMouseEvent>

ButtonWidget::ButtonWidget(QWidget *parent) : QWidget(parent) {}

void ButtonWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit pressedSignal();
}
