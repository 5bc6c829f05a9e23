/*
 * A QMenu of LanguageMenuWidgetAction entries that reports the chosen entry's language record
 * through languageChosen. Hovering and keyboard moves restyle every entry with the hover or the
 * normal style, so only the active one looks highlighted. A mouse press chooses the entry under
 * the pointer and closes the menu, while Enter goes through QMenu's triggered signal. Home or
 * PageUp and End or PageDown jump to the first and the last entry.
 */
#include "ui/languagemenu.h"

#include "ui/languagemenuwidgetaction.h"

#include <QKeyEvent>
#include <QMouseEvent>

const QString LanguageMenu::MenuStyle = QStringLiteral(
    "QMenu, QWidget, QLabel { margin: 0px;} QMenu {border: 2px solid rgb(163,162,202);} "
    "QWidget#LanguageMenuAction {border-top: 1px solid rgb(253,253,253); border-bottom: 1px solid "
    "rgb(248,248,248);} QLabel#Icon{color: rgb(135,135,170);}");

LanguageMenu::LanguageMenu(QWidget *parent) : QMenu(parent)
{
    setStyleSheet(MenuStyle);
    setWindowFlags(windowFlags() | Qt::NoDropShadowWindowHint);
    // Enter on the active entry triggers it; a mouse press is handled below.
    connect(this, &QMenu::triggered, this, &LanguageMenu::choose);
    connect(this, &QMenu::hovered, this, &LanguageMenu::highlight);
}

void LanguageMenu::highlight(QAction *active)
{
    for (QAction *action : actions()) {
        auto *entry = qobject_cast<LanguageMenuWidgetAction *>(action);
        if (entry && entry->entryWidget())
            entry->entryWidget()->setStyleSheet(action == active ? LanguageMenuAction::HoverStyle
                                                                 : LanguageMenuAction::NormalStyle);
    }
}

void LanguageMenu::choose(QAction *chosen)
{
    auto *action = qobject_cast<LanguageMenuWidgetAction *>(chosen);
    if (!action)
        return;
    emit languageChosen(action->languageRecord());
}

void LanguageMenu::mousePressEvent(QMouseEvent *event)
{
    // A press outside every entry gives actionAt a null action, which choose ignores, and the menu
    // still closes.
    choose(actionAt(event->position().toPoint()));
    close();
}

void LanguageMenu::keyPressEvent(QKeyEvent *event)
{
    // Home and End (and the page keys) reach the first and the last language at once.
    const QList<QAction *> all = actions();
    if (!all.isEmpty()) {
        QAction *target = nullptr;
        switch (event->key()) {
        case Qt::Key_Home:
        case Qt::Key_PageUp:
            target = all.first();
            break;
        case Qt::Key_End:
        case Qt::Key_PageDown:
            target = all.last();
            break;
        default:
            break;
        }
        if (target) {
            event->accept();
            setActiveAction(target);
            // Called directly so that the entry's style follows the new active action.
            highlight(target);
            return;
        }
    }
    QMenu::keyPressEvent(event);
}
