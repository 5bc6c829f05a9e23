#pragma once

#include "languagemenu.h"
#include "tcore.h"

#include <QPointer>
#include <QWidget>

// The language selector at the left of the info bar (its icon and name labels come from the
// main window's form). A press opens the language menu upwards; a second press closes it.
// GUI thread.
class LanguageMenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LanguageMenuWidget(QWidget *parent = nullptr);

    LanguageMenu *menu() const { return mMenu; }
    // The language the interface speaks: the current language, or English, whose catalogue is
    // the fallback, while the settings name none.
    static TLanguage languageInEffect();

public slots:
    void menuClosed();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPointer<LanguageMenu> mMenu;
};
