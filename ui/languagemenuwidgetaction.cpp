#include "ui/languagemenuwidgetaction.h"

#include "view/languagenames.h"

LanguageMenuWidgetAction::LanguageMenuWidgetAction(QObject *parent) : QWidgetAction(parent) {}

QWidget *LanguageMenuWidgetAction::createWidget(QWidget *parent)
{
    mEntry = new LanguageMenuAction(parent);
    if (mRowHeight > 0)
        mEntry->setFixedHeight(mRowHeight);
    return mEntry;
}

void LanguageMenuWidgetAction::setLanguageRecord(const TLanguage &language)
{
    mLanguage = language;
    // The menu item's name for screen readers; the entry widget draws the visible text.
    const QString name = languageDisplayName(language);
    setText(name);
    if (mEntry)
        mEntry->setTexts(language.language.toUpper(), name);
}
