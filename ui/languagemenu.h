#pragma once

#include "ground/tlanguages.h"

#include <QMenu>

// The popup list of languages that the selector opens above the info bar; a press on an entry,
// or Enter on the entry the arrow keys reached, chooses its language, which the selector then
// puts into effect. GUI thread.
class LanguageMenu : public QMenu
{
    Q_OBJECT
public:
    explicit LanguageMenu(QWidget *parent = nullptr);

    static const QString MenuStyle;

signals:
    void languageChosen(TLanguage language);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Chooses the language of action (a LanguageMenuWidgetAction; other actions do nothing).
    void choose(QAction *action);
    // Shows the entry of action as the one under the mouse, also when the arrows chose it.
    void highlight(QAction *action);
};
