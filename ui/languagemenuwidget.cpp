#include "ui/languagemenuwidget.h"

#include "ui/accessiblecontrols.h"
#include "ui/focusring.h"
#include "ui/languagemenu.h"
#include "ui/languagemenuwidgetaction.h"
#include "view/languagenames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace
{
constexpr int EntryHeight = 40;
// The entries' labels are 30 px high; a row keeps a pixel above and below them.
constexpr int LeastEntryHeight = 32;
// The menu's frame above and below its entries.
constexpr int MenuFrame = 4;
}

LanguageMenuWidget::LanguageMenuWidget(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    installAccessibleControls();
}

void LanguageMenuWidget::keepOnScreen(QWidget *menu) const
{
    QScreen *screen = this->screen();
    if (!screen)
        return;
    // A short screen or a window near its top edge would push the menu off the top.
    const QRect available = screen->availableGeometry();
    const QSize size = menu->sizeHint();
    QPoint corner = menu->pos();
    corner.setX(
        qBound(available.left(), corner.x(), qMax(available.left(), available.right() - size.width() + 1)));
    corner.setY(
        qBound(available.top(), corner.y(), qMax(available.top(), available.bottom() - size.height() + 1)));
    menu->move(corner);
}

TLanguage LanguageMenuWidget::languageInEffect() const
{
    return mLanguages ? ::languageInEffect(*mLanguages) : TLanguage();
}

QString LanguageMenuWidget::displayName(const TLanguage &language)
{
    return languageDisplayName(language);
}

void LanguageMenuWidget::choose(const TLanguage &language)
{
    if (!mLanguages)
        return;
    mLanguages->setLanguage(language);
    if (auto *label = findChild<QLabel *>(QStringLiteral("languageLabel")))
        label->setText(displayName(languageInEffect()));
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
    toggleMenu();
}

void LanguageMenuWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        if (!mMenu)
            toggleMenu();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LanguageMenuWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (hasFocus())
        paintFocusRing(this);
}

void LanguageMenuWidget::toggleMenu()
{
    if (mMenu) {
        mMenu->deleteLater();
        mMenu = nullptr;
        return;
    }
    auto *menu = new LanguageMenu(this);
    connect(menu, &LanguageMenu::languageChosen, this, &LanguageMenuWidget::choose);
    mMenu = menu;
    menu->setAccessibleName(accessibleName());
    connect(menu, &QMenu::aboutToHide, this, &LanguageMenuWidget::menuClosed, Qt::QueuedConnection);

    menu->clear();
    const QList<TLanguage> languages = mLanguages ? mLanguages->languages() : QList<TLanguage>();
    // On a short screen (1024 x 600 with a panel) fourteen rows of 40 px do not fit: the rows
    // give up some of their height so that every language stays in one column on screen.
    int rowHeight = EntryHeight;
    if (QScreen *screen = this->screen()) {
        const int room = screen->availableGeometry().height() - MenuFrame;
        if (!languages.isEmpty() && int(languages.size()) * EntryHeight > room)
            rowHeight = qMax(LeastEntryHeight, room / int(languages.size()));
    }
    for (const TLanguage &language : languages) {
        // Owned by the menu, so that the entries go with it.
        auto *action = new LanguageMenuWidgetAction(menu);
        action->setRowHeight(rowHeight);
        menu->addAction(action);
        action->setLanguageRecord(language);
    }

    // Opens upwards, over the book grid, from the info bar's corner on the selector's side:
    // the top-left one, or the top-right one where a right-to-left language mirrors the bar.
    QWidget *infoBar = parentWidget() ? parentWidget() : this;
    QPoint corner = infoBar->mapToGlobal(QPoint(0, 0));
    if (isRightToLeft())
        corner.rx() += infoBar->width() - menu->sizeHint().width();
    menu->move(corner - QPoint(0, menu->sizeHint().height() + 6));
    keepOnScreen(menu);
    // popup(), not show(): show() lets QMenu cut a menu that is placed near the screen's top
    // down to the room it guesses, hiding the last languages.
    menu->popup(menu->pos());
    // From the keyboard the arrows start at the language in effect.
    const TLanguage current = languageInEffect();
    for (QAction *action : menu->actions()) {
        auto *entry = qobject_cast<LanguageMenuWidgetAction *>(action);
        if (entry && entry->languageRecord() == current)
            menu->setActiveAction(entry);
    }
}
