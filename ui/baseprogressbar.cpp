#include "baseprogressbar.h"

#include "tstyleconstants.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

BaseProgressBar::BaseProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

int BaseProgressBar::fillWidth() const
{
    return value() * width() / 100;
}

void BaseProgressBar::paintEvent(QPaintEvent *event)
{
    event->accept();
    QPainter painter(this);
    if (!painter.isActive())
        return;
    const TStyleConstants &style = TStyleConstants::instance();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 5, 5);
    painter.setPen(style.barBackgroundColor);
    painter.setBrush(QBrush(style.barBackgroundColor, Qt::SolidPattern));
    painter.drawPath(outline);
    painter.setClipPath(outline);
    if (value() > 0)
        painter.fillRect(QRect(0, 0, fillWidth(), height()), style.barFillColor);
}

void BaseProgressBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    if (event->size().width() != 0 && event->size().height() != 0)
        update();
}
