#include "languagemenu.h"

#include "languagemenuwidget.h"
#include "languagemenuwidgetaction.h"
#include "tcore.h"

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
}

void LanguageMenu::mousePressEvent(QMouseEvent *event)
{
    auto *action = qobject_cast<LanguageMenuWidgetAction *>(actionAt(event->position().toPoint()));
    if (action) {
        TCore *core = TCore::instance();
        core->setLanguage(action->languageRecord());
        if (mSelector) {
            if (auto *label = mSelector->findChild<QLabel *>(QStringLiteral("languageLabel")))
                label->setText(LanguageMenuWidget::languageInEffect().name);
        }
    }
    close();
}
