#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// Lets a frameless window be moved by dragging one of its widgets (its title or logo strip):
// a left-button drag on the handle moves the handle's window. The dragger is a child of the
// handle and watches its mouse events. GUI thread.
class TWindowDragger : public QObject
{
    Q_OBJECT
public:
    explicit TWindowDragger(QWidget *handle);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *mHandle;
    bool mDragging = false;
    QPoint mGrabOffset; // the press point relative to the window's top-left corner
};
