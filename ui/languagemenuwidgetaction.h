#pragma once

#include "ui/languagemenuaction.h"
#include "ground/tlanguages.h"

#include <QPointer>
#include <QWidgetAction>

// One language of the language menu: carries its TLanguage and creates the entry widget that
// draws it. GUI thread.
class LanguageMenuWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    explicit LanguageMenuWidgetAction(QObject *parent = nullptr);

    void setLanguageRecord(const TLanguage &language);
    TLanguage languageRecord() const { return mLanguage; }
    LanguageMenuAction *entryWidget() const { return mEntry; }
    // The entry's height; set before the action is added to the menu, which makes the entry.
    void setRowHeight(int height) { mRowHeight = height; }

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    TLanguage mLanguage;
    QPointer<LanguageMenuAction> mEntry;
    int mRowHeight = 0; // 0: the form's own height
};
