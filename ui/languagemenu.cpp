#include "ui/languagemenu.h"

#include "ui/languagemenuwidget.h"
#include "ui/languagemenuwidgetaction.h"
#include "app/core/tcore.h"

#include <QLabel>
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
    TCore *core = TCore::instance();
    core->setLanguage(action->languageRecord());
    if (mSelector) {
        if (auto *label = mSelector->findChild<QLabel *>(QStringLiteral("languageLabel")))
            label->setText(LanguageMenuWidget::languageInEffect().name);
    }
}

void LanguageMenu::mousePressEvent(QMouseEvent *event)
{
    choose(actionAt(event->position().toPoint()));
    close();
}
