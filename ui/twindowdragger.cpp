/*
 * Moves a window by dragging a handle widget. A left press on the handle records its offset from
 * the window's frame corner, each move places the window so that offset is kept, and the release
 * ends the drag.
 */
#include "ui/twindowdragger.h"

#include <QMouseEvent>
#include <QWidget>

TWindowDragger::TWindowDragger(QWidget *handle) : QObject(handle), mHandle(handle)
{
    handle->installEventFilter(this);
}

bool TWindowDragger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mHandle)
        return false;
    QWidget *window = mHandle->window();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        mDragging = true;
        // Window frame at (100,50) and press at (130,60) give an offset of (30,10); a move to
        // (400,300) then places the window at (370,290).
        mGrabOffset = mouse->globalPosition().toPoint() - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Requiring the held button stops a drag whose release was never seen.
        if (!mDragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        window->move(mouse->globalPosition().toPoint() - mGrabOffset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!mDragging)
            return false;
        mDragging = false;
        return true;
    default:
        return false;
    }
}
