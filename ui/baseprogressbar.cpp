#include "baseprogressbar.h"

#include "tstyleconstants.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

BaseProgressBar::BaseProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setTextVisible(false);
}

BaseProgressBar::~BaseProgressBar() = default;

void BaseProgressBar::paintEvent(QPaintEvent *event)
{
    event->accept();
    QPainter painter(this);
    if (!painter.isActive())
        return;
    const TStyleConstants &style = TStyleConstants::instance();
    const int v = value();
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 5, 5);
    painter.setPen(style.barBackgroundColor);
    painter.setBrush(style.barBackgroundColor);
    painter.drawPath(outline);
    painter.setClipPath(outline);
    if (v != 0)
        painter.fillRect(QRect(0, 0, v * width() / 100, height()), style.barFillColor);
}

void BaseProgressBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    if (event->size().width() != 0 && event->size().height() != 0)
        update();
}
