#pragma once

#include <QMenu>

class LanguageMenuWidget;

// The popup list of languages that the selector opens above the info bar; a press on an entry
// switches the interface language. GUI thread.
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

private:
    LanguageMenuWidget *mSelector = nullptr;
};
