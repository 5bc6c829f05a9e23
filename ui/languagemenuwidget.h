#pragma once

#include "ground/tlanguages.h"
#include "ui/languagemenu.h"

#include <QPointer>
#include <QWidget>

// The language selector at the left of the info bar (its icon and name labels come from the
// main window's form). A press opens the language menu upwards; a second press closes it.
// It takes the keyboard focus: Enter, Space or an arrow opens the menu. GUI thread.
class LanguageMenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageMenuWidget(QWidget *parent = nullptr);
    // The languages it offers and puts into effect; set once by the window, before use.
    void setLanguages(TLanguages *languages) { mLanguages = languages; }

    LanguageMenu *menu() const { return mMenu; }
    // The language the interface speaks (view/languagenames.h).
    TLanguage languageInEffect() const;
    static QString displayName(const TLanguage &language);

public slots:
    void menuClosed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void toggleMenu();
    void keepOnScreen(QWidget *menu) const;
    void choose(const TLanguage &language);

    TLanguages *mLanguages = nullptr;

    QPointer<LanguageMenu> mMenu;
};
