/*
 * Paints the bar itself instead of through the style: a rounded track, then a fill clipped to it,
 * as wide as value() is a share of 100.
 */
#include "ui/baseprogressbar.h"

#include "view/tstyleconstants.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

BaseProgressBar::BaseProgressBar(QWidget *parent) : QProgressBar(parent)
{
    // The fill formula in paintEvent assumes this fixed 0-100 range.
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
    // Clipping keeps the square fill inside the rounded corners.
    painter.setClipPath(outline);
    if (v != 0) {
        // Fills from where the text starts: from the right in a right-to-left language.
        const int fill = v * width() / 100;
        const int x = isRightToLeft() ? width() - fill : 0;
        painter.fillRect(QRect(x, 0, fill, height()), style.barFillColor);
    }
}

void BaseProgressBar::resizeEvent(QResizeEvent *event)
{
    QProgressBar::resizeEvent(event);
    if (event->size().width() != 0 && event->size().height() != 0)
        update();
}
