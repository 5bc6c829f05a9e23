/*
 * Holds the fixed list of interface languages and looks entries up by locale or by display name.
 * It works out the current language from the Locale and Language settings and loads the matching
 * translation catalogue. peekPenLocale reads a pen's settings file directly, without the store.
 * translator() creates the live translator on first use, builds the list and loads the current
 * language. setLanguage stores both settings, switches the catalogue and tells the application.
 * All list access holds the core's recursive mutex, so currentLanguage can call the lookups while
 * already holding it.
 */
#include "ground/tcore.h"

#include "ground/brenaini.h"
#include "ground/tcore_p.h"
#include "ground/tlivetranslator.h"
#include "ground/tlogger.h"
#include "ground/tsettingsstore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTranslator>

// ---- languages --------------------------------------------------------------------------

QString TCore::peekPenLocale()
{
    using namespace TCorePrivate;
    const QString fallback = settingDefault(TSettingKey::Locale);
    for (const TVolume &volume : mountedVolumes()) {
        if (!volume.valid)
            continue;
        const QString file = QDir(volume.rootPath).filePath(BookFolderName + QStringLiteral("/settings.ini"));
        // A volume counts as the pen by its label (it contains the pen label but not the CDFS
        // label) or, failing that, by holding the book folder.
        const bool byLabel = volume.label.contains(PenLabel) && !volume.label.contains(CdfsLabel);
        if (!byLabel && !QFileInfo::exists(QDir(volume.rootPath).filePath(BookFolderName)))
            continue;
        // The first volume that counts as the pen decides: without a settings file the fallback is
        // returned, and later volumes are not examined.
        if (!QFileInfo(file).isFile())
            return fallback;
        // Only read: nothing is created or written.
        const QString locale = TSettingsStore::readFile(file).value(settingName(TSettingKey::Locale)).toString();
        return locale.isEmpty() ? fallback : locale;
    }
    return fallback;
}

void TCore::buildLanguageList()
{
    QMutexLocker lock(&mMutex);
    // Replaces any earlier list. The display names are what the Language setting holds and what
    // languageByName matches, so a changed name no longer finds a stored value.
    mLanguages = {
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
    };
}

QList<TLanguage> TCore::languages() const
{
    QMutexLocker lock(&mMutex);
    return mLanguages;
}

TLanguage TCore::languageByLocale(const QString &locale) const
{
    QMutexLocker lock(&mMutex);
    for (const TLanguage &l : mLanguages)
        if (l.locale == locale)
            return l;
    // An unknown locale yields the empty entry, which callers test with isEmpty().
    return {};
}

TLanguage TCore::languageByName(const QString &name) const
{
    QMutexLocker lock(&mMutex);
    for (const TLanguage &l : mLanguages)
        if (l.name == name)
            return l;
    return {};
}

TLanguage TCore::currentLanguage()
{
    QMutexLocker lock(&mMutex);
    if (!mSettings)
        return {};
    const QString loc = getSetting(TSettingKey::Locale);
    const QString lang = getSetting(TSettingKey::Language);
    const TLanguage byLocale = languageByLocale(loc);
    const TLanguage byName = languageByName(lang);
    TLanguage result = byLocale;
    // The stored display name wins when the two settings name different entries: Locale "en_US"
    // with Language "Deutsch" returns the German entry and rewrites Locale to "de_DE".
    if (byName.name != byLocale.name) {
        setSetting(TSettingKey::Locale, byName.locale);
        result = byName;
    }
    setSetting(TSettingKey::Language, lang);
    return result;
}

void TCore::setLanguage(const TLanguage &entry)
{
    // The settings keep the chosen entry even when loadTranslation has to fall back to the default
    // catalogue.
    setSetting(TSettingKey::Locale, entry.locale);
    setSetting(TSettingKey::Language, entry.name);
    loadTranslation(entry);
    // sendEvent delivers the change synchronously. Without an application object, only the
    // settings and the catalogue change.
    if (QCoreApplication::instance()) {
        QEvent event(QEvent::LanguageChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    }
}

void TCore::loadTranslation(const TLanguage &entry)
{
    if (!mTranslator)
        mTranslator = std::make_unique<TLiveTranslator>();
    // For example, locale "de_DE" gives "<program folder>/translations/mivo_de_DE.qm".
    const QString pattern = appDirPath() + QStringLiteral("/translations/mivo_%1.qm");
    // QTranslator::load() would also try shorter names (mivo_de.qm, mivo.qm); only the
    // exact catalogue counts, so a missing file is a failure without a search.
    auto loadExact = [this](const QString &path) {
        return QFileInfo(path).isFile() && mTranslator->switchTo(path);
    };
    // The entry's own catalogue is tried first, then the default locale's.
    if (loadExact(pattern.arg(entry.locale)))
        return;
    if (loadExact(pattern.arg(settingDefault(TSettingKey::Locale))))
        return;
    // Drop whatever an earlier language left: the source texts show from now on.
    mTranslator->clear();
    TLogger::instance()->core(QStringLiteral("Translator loading failed"));
}

QTranslator *TCore::translator()
{
    // Only the first call builds the list and loads a catalogue; later calls return the same
    // object. With no settings store, currentLanguage gives the empty entry, so the default
    // catalogue is the one that loads.
    if (!mTranslator) {
        mTranslator = std::make_unique<TLiveTranslator>();
        buildLanguageList();
        loadTranslation(currentLanguage());
    }
    return mTranslator.get();
}
