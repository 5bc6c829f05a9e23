#include "languagemenuwidget.h"

#include "languagemenu.h"
#include "languagemenuwidgetaction.h"

#include <QMouseEvent>

namespace
{
constexpr int EntryHeight = 40;
}

LanguageMenuWidget::LanguageMenuWidget(QWidget *parent) : QWidget(parent) {}

TLanguage LanguageMenuWidget::languageInEffect()
{
    TCore *core = TCore::instance();
    const TLanguage current = core->currentLanguage();
    if (!current.name.isEmpty())
        return current;
    return core->languageByLocale(TCore::settingDefault(TSettingKey::Locale));
}

void LanguageMenuWidget::menuClosed()
{
    // Queued after the menu hid: a press on the selector that closed it has seen it open.
    LanguageMenu *menu = mMenu;
    if (!menu || (sender() && sender() != menu))
        return;
    mMenu = nullptr;
    menu->deleteLater();
}

void LanguageMenuWidget::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (mMenu) {
        mMenu->deleteLater();
        mMenu = nullptr;
        return;
    }
    auto *menu = new LanguageMenu(this);
    menu->setSelector(this);
    mMenu = menu;
    connect(menu, &QMenu::aboutToHide, this, &LanguageMenuWidget::menuClosed, Qt::QueuedConnection);

    menu->clear();
    const QList<TLanguage> languages = TCore::instance()->languages();
    for (const TLanguage &language : languages) {
        // Owned by the menu, so that the entries go with it.
        auto *action = new LanguageMenuWidgetAction(menu);
        menu->addAction(action);
        action->setLanguageRecord(language);
    }

    // Opens upwards, over the book grid, from the info bar's corner on the selector's side:
    // the top-left one, or the top-right one where a right-to-left language mirrors the bar.
    QWidget *infoBar = parentWidget() ? parentWidget() : this;
    QPoint corner = infoBar->mapToGlobal(QPoint(0, 0));
    if (isRightToLeft())
        corner.rx() += infoBar->width() - menu->sizeHint().width();
    menu->move(corner - QPoint(0, int(languages.size()) * EntryHeight + 10));
    menu->show();
}
