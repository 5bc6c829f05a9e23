#include "ui/focusring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace
{

// Watches every input event of the application: a key shows the rings, a press of the mouse
// (or a touch) hides them again; the focused widget repaints at each change.
class FocusVisibility : public QObject
{
public:
    bool visible = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // A modifier alone (Ctrl before a shortcut) is not a move of the keyboard focus.
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt &&
                key != Qt::Key_Meta && key != Qt::Key_AltGr)
                set(true);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            set(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void set(bool value)
    {
        if (visible == value)
            return;
        visible = value;
        if (QWidget *focused = QApplication::focusWidget())
            focused->update();
    }
};

FocusVisibility *focusVisibility()
{
    static FocusVisibility *tracker = [] {
        auto *created = new FocusVisibility;
        created->setParent(qApp);
        qApp->installEventFilter(created);
        return created;
    }();
    return tracker;
}

} // namespace

void trackFocusVisibility()
{
    focusVisibility();
}

bool focusRingsVisible()
{
    return focusVisibility()->visible;
}

void paintFocusRing(QWidget *widget)
{
    if (!focusRingsVisible())
        return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The book controls' dark lilac: the light panel border would be too faint on white.
    QPen pen(QColor(103, 102, 142));
    pen.setWidthF(2.0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1), 4, 4);
}

bool isActivationKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    default:
        return false;
    }
}
