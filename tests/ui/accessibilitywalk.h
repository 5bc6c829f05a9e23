#pragma once
// Walks the accessibility tree below a widget as a screen reader does and lists every element
// that takes input, or is a window, yet has no name to be read.

#include <QAccessible>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace AccessibilityWalk
{

inline bool takesInput(QAccessible::Role role)
{
    static const QSet<QAccessible::Role> roles = {
        QAccessible::Button,         QAccessible::PushButton, QAccessible::CheckBox,
        QAccessible::RadioButton,    QAccessible::ComboBox,   QAccessible::List,
        QAccessible::ListItem,       QAccessible::MenuItem,   QAccessible::Link,
        QAccessible::SpinBox,        QAccessible::Slider,     QAccessible::EditableText,
        QAccessible::ProgressBar,    QAccessible::PageTab,    QAccessible::ButtonMenu,
        QAccessible::ButtonDropDown, QAccessible::Dialog,     QAccessible::Window,
        QAccessible::PopupMenu,
    };
    return roles.contains(role);
}

inline void walk(QAccessibleInterface *node, const QString &path, QStringList *unnamed, int *visited)
{
    if (!node || !node->isValid() || node->state().invisible)
        return;
    ++*visited;
    const QString name = node->text(QAccessible::Name).trimmed();
    QString here = path;
    if (QObject *object = node->object())
        here += QLatin1Char('/') + (object->objectName().isEmpty()
                                        ? QString::fromLatin1(object->metaObject()->className())
                                        : object->objectName());
    if (takesInput(node->role()) && name.isEmpty())
        unnamed->append(here + QStringLiteral(" (role 0x%1)").arg(int(node->role()), 0, 16));
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), here, unnamed, visited);
}

// The unnamed elements below root; visited counts every element seen, so that a walk that
// found nothing can be told from one that saw nothing.
inline QStringList unnamedControls(QWidget *root, int *visited)
{
    QStringList unnamed;
    *visited = 0;
    walk(QAccessible::queryAccessibleInterface(root), QString(), &unnamed, visited);
    return unnamed;
}

} // namespace AccessibilityWalk
