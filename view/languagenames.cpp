/*
 * Maps a language to the name shown for it, overriding two locales, and picks the language the
 * interface uses.
 */
#include "view/languagenames.h"

#include "ground/tpensettings.h"

QString languageDisplayName(const TLanguage &language)
{
    if (language.locale == QLatin1String("fr_FR"))
        return QStringLiteral("Français");
    if (language.locale == QLatin1String("uk_UA"))
        return QStringLiteral("Українська");
    return language.name;
}

TLanguage languageInEffect(TLanguages &languages)
{
    const TLanguage current = languages.currentLanguage();
    // An empty name means the settings name none, so the default locale's language is used.
    if (!current.name.isEmpty())
        return current;
    return languages.languageByLocale(TPenSettings::defaultValue(TSettingKey::Locale));
}
