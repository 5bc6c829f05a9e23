#pragma once

#include "ui/languagemenu.h"
#include "ground/tcore.h"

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

    LanguageMenu *menu() const { return mMenu; }
    // The language the interface speaks: the current language, or English, whose catalogue is
    // the fallback, while the settings name none.
    static TLanguage languageInEffect();
    // The name the owner reads for a language. The stored name (the "language" setting, which
    // pens already hold and older versions read) keeps its old spelling where that was wrong.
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

    QPointer<LanguageMenu> mMenu;
};
