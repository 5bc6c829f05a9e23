/*
 * Presents the program's custom widgets to screen readers through a Qt accessibility factory. Qt
 * asks controlFactory for an interface for each object. A widget carrying the decorative property
 * becomes a picture, three known class names become pressable buttons, the connection widget
 * becomes static text, and every other object gets Qt's default. AccessibleControl falls back to
 * the texts of its visible labels when no accessible text is set, and it turns the press action
 * into a Space key press. markDecorative can run after an interface already exists, so it discards
 * that interface.
 */
#include "ui/accessiblecontrols.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

namespace
{

// Dynamic property set by markDecorative and read by controlFactory.
constexpr char DecorativeProperty[] = "mivoDecorative";

// The texts of the labels inside widget, in reading order.
QString labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        const QString text = label->text().trimmed();
        // isVisibleTo checks visibility relative to widget, so a label hidden inside it stays out
        // even while widget itself is not yet shown.
        if (!text.isEmpty() && label->isVisibleTo(widget))
            texts << text;
    }
    // For example, labels "Delete" and "book" give "Delete book"; no visible labels give an empty
    // string.
    return texts.join(QLatin1Char(' '));
}

class AccessibleControl : public QAccessibleWidget
{
public:
    AccessibleControl(QWidget *widget, QAccessible::Role role, bool pressable)
        : QAccessibleWidget(widget, role), mPressable(pressable)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name or description set on the widget wins over its labels' texts.
        QString own = QAccessibleWidget::text(t);
        if (!own.isEmpty())
            return own;
        // A row named by its caption; the selector described by the language it shows.
        if (t == QAccessible::Name && !mPressable)
            return QString();
        // A pressable control takes both name and description from its labels; a non-pressable one
        // takes only its description from them.
        if (t == QAccessible::Name || t == QAccessible::Description)
            return labelTexts(widget());
        return own;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Prepended so that pressing is the first action offered.
        if (mPressable)
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &action) override
    {
        // Other actions, and every action on a non-pressable control, keep Qt's handling.
        if (!mPressable || action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The same way as the keyboard: Space presses a focused control.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        // Delivered synchronously, so the widget's own key handling decides what the press does.
        QCoreApplication::sendEvent(widget(), &press);
    }

private:
    bool mPressable;
};

QAccessibleInterface *controlFactory(const QString &className, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    // Checked before the class names, so a decorative button is never offered as a control.
    if (widget->property(DecorativeProperty).toBool())
        return new AccessibleControl(widget, QAccessible::Graphic, false);
    if (className == QLatin1String("ClickableLabel") || className == QLatin1String("ButtonWidget") ||
        className == QLatin1String("LanguageMenuWidget"))
        return new AccessibleControl(widget, QAccessible::Button, true);
    if (className == QLatin1String("TConnectionWidget"))
        return new AccessibleControl(widget, QAccessible::StaticText, false);
    // nullptr lets Qt build its usual interface.
    return nullptr;
}

} // namespace

void markDecorative(QWidget *widget)
{
    // The factory reads this property only when it makes a new interface.
    widget->setProperty(DecorativeProperty, true);
    // An interface made before (while the form was built) would keep describing a control.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void installAccessibleControls()
{
    // Repeated calls register the factory only once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(controlFactory);
}
