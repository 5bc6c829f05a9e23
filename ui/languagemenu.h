#pragma once

#include <QMenu>

class LanguageMenuWidget;

// The popup list of languages that the selector opens above the info bar; a press on an entry,
// or Enter on the entry the arrow keys reached, switches the interface language. GUI thread.
class LanguageMenu : public QMenu
{
    Q_OBJECT
public:
    explicit LanguageMenu(QWidget *parent = nullptr);

    void setSelector(LanguageMenuWidget *selector) { mSelector = selector; }
    LanguageMenuWidget *selector() const { return mSelector; }

    static const QString MenuStyle;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Switches to the language of action (a LanguageMenuWidgetAction; other actions do nothing).
    void choose(QAction *action);
    // Shows the entry of action as the one under the mouse, also when the arrows chose it.
    void highlight(QAction *action);

    LanguageMenuWidget *mSelector = nullptr;
};
