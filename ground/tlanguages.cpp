/*
 * Holds the fixed list of interface languages, finds entries by locale or display name, and keeps
 * the pen's stored language and the translator's catalogue in step. currentLanguage() resolves the
 * language from the two settings. translator() creates the single TLiveTranslator on first use and
 * fills it from that language. setLanguage() stores a choice, has loadTranslation() switch the
 * translator's catalogue in place, and then sends a LanguageChange event. loadTranslation() falls
 * back to the default locale's catalogue, and finally to no catalogue at all.
 */
#include "ground/tlanguages.h"

#include "ground/tlivetranslator.h"
#include "ground/tlogger.h"
#include "ground/tpensettings.h"
#include "ground/trunfolders.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTranslator>

// languages() returns the entries in this order. Each entry holds the display name, the two-letter
// code and the locale, and the locale also names the catalogue file.
TLanguages::TLanguages(TPenSettings &settings, TRunFolders &folders)
    : mSettings(settings)
    , mFolders(folders)
    , mLanguages({
        {QStringLiteral("English"), QStringLiteral("en"), QStringLiteral("en_US")},
        {QStringLiteral("العربية"), QStringLiteral("ar"), QStringLiteral("ar_EG")},
        {QStringLiteral("Български"), QStringLiteral("bg"), QStringLiteral("bg_BG")},
        {QStringLiteral("Català"), QStringLiteral("ca"), QStringLiteral("ca_ES")},
        {QStringLiteral("中文"), QStringLiteral("zh"), QStringLiteral("zh_CN")},
        {QStringLiteral("Deutsch"), QStringLiteral("de"), QStringLiteral("de_DE")},
        {QStringLiteral("Française"), QStringLiteral("fr"), QStringLiteral("fr_FR")},
        {QStringLiteral("Italiano"), QStringLiteral("it"), QStringLiteral("it_IT")},
        {QStringLiteral("Polski"), QStringLiteral("pl"), QStringLiteral("pl_PL")},
        {QStringLiteral("Português"), QStringLiteral("pt"), QStringLiteral("pt_BR")},
        {QStringLiteral("Русский"), QStringLiteral("ru"), QStringLiteral("ru_RU")},
        {QStringLiteral("Español"), QStringLiteral("es"), QStringLiteral("es_ES")},
        {QStringLiteral("Türkçe"), QStringLiteral("tr"), QStringLiteral("tr_TR")},
        {QStringLiteral("Украєнська"), QStringLiteral("uk"), QStringLiteral("uk_UA")},
    })
{
}

TLanguages::~TLanguages() = default;

TLanguage TLanguages::languageByLocale(const QString &locale) const
{
    // This is a linear search, and the first entry whose locale is equal returns. With no match
    // the result is the empty TLanguage, whose isEmpty() is true.
    for (const TLanguage &l : mLanguages)
        if (l.locale == locale)
            return l;
    return {};
}

TLanguage TLanguages::languageByName(const QString &name) const
{
    // This uses the same search as languageByLocale, on the display name stored under the Language
    // key.
    for (const TLanguage &l : mLanguages)
        if (l.name == name)
            return l;
    return {};
}

TLanguage TLanguages::currentLanguage()
{
    if (!mSettings.isOpen())
        return {};
    const QString loc = mSettings.value(TSettingKey::Locale);
    const QString lang = mSettings.value(TSettingKey::Language);
    // Example: Locale "de_DE" with Language "Polski" finds Deutsch here and Polski below. Because
    // the names differ, Locale is rewritten to "pl_PL" and Polski is returned.
    const TLanguage byLocale = languageByLocale(loc);
    const TLanguage byName = languageByName(lang);
    TLanguage result = byLocale;
    if (byName.name != byLocale.name) {
        mSettings.setValue(TSettingKey::Locale, byName.locale);
        result = byName;
    }
    mSettings.setValue(TSettingKey::Language, lang);
    return result;
}

void TLanguages::setLanguage(const TLanguage &entry)
{
    // Both keys are stored before the catalogue loads, so the choice stays on the pen even when
    // its catalogue is missing.
    mSettings.setValue(TSettingKey::Locale, entry.locale);
    mSettings.setValue(TSettingKey::Language, entry.name);
    loadTranslation(entry);
    // Without an application object, for example in a tool or a test, no event is sent. sendEvent
    // delivers the event synchronously, so widgets retranslate before this returns.
    if (QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
}

void TLanguages::loadTranslation(const TLanguage &entry)
{
    // This creates the translator when loadTranslation runs before translator() has made it.
    if (!mTranslator)
        mTranslator = std::make_unique<TLiveTranslator>();
    // Example: for the locale "pl_PL" the path is the program folder followed by
    // "/translations/mivo_pl_PL.qm".
    const QString pattern = mFolders.appDirPath() + QStringLiteral("/translations/mivo_%1.qm");
    // QTranslator::load() would also try shorter names (mivo_de.qm, mivo.qm); only the
    // exact catalogue counts, so a missing file is a failure without a search.
    auto loadExact = [this](const QString &path) {
        return QFileInfo(path).isFile() && mTranslator->switchTo(path);
    };
    if (loadExact(pattern.arg(entry.locale)))
        return;
    // The second try is the catalogue of the settings' default locale.
    if (loadExact(pattern.arg(TPenSettings::defaultValue(TSettingKey::Locale))))
        return;
    // Drop whatever an earlier language left: the source texts show from now on.
    mTranslator->clear();
    TLogger::instance()->core(QStringLiteral("Translator loading failed"));
}

QTranslator *TLanguages::translator()
{
    // Only the first call creates the translator and loads the current language. Later calls
    // return the same object, so the instance installed in the application never changes, and
    // switchTo() swaps its content.
    if (!mTranslator) {
        mTranslator = std::make_unique<TLiveTranslator>();
        loadTranslation(currentLanguage());
    }
    return mTranslator.get();
}
