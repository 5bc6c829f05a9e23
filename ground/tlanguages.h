#pragma once

#include <QList>
#include <QString>
#include <memory>

class QTranslator;
class TLiveTranslator;
class TPenSettings;
class TRunFolders;

// One selectable interface language; an entry of three empty texts means "no match".
struct TLanguage {
    QString name;     // display name, in the language itself; stored under "language"
    QString language; // two-letter code
    QString locale;   // catalogue and value stored under "locale"
    bool isEmpty() const { return name.isEmpty() && language.isEmpty() && locale.isEmpty(); }
    bool operator==(const TLanguage &) const = default;
};

// The fourteen interface languages, the one the pen's settings hold, and the translator that
// the application installs once and that switches catalogues in place. The list and lookups:
// any thread. currentLanguage() reads (and may set) the settings: any thread. setLanguage() and
// loadTranslation() send the language change to the application: the GUI thread.
class TLanguages
{
public:
    TLanguages(TPenSettings &settings, TRunFolders &folders);
    ~TLanguages();

    QList<TLanguage> languages() const { return mLanguages; }
    TLanguage languageByLocale(const QString &locale) const;
    TLanguage languageByName(const QString &name) const;
    // The language the pen's settings name; a name that disagrees with the locale wins.
    TLanguage currentLanguage();
    // Stores the language on the pen, loads its catalogue and tells the application.
    void setLanguage(const TLanguage &entry);
    void loadTranslation(const TLanguage &entry);
    // The translator to install in the application; made with the pen's language's catalogue.
    QTranslator *translator();

private:
    TPenSettings &mSettings;
    TRunFolders &mFolders;
    const QList<TLanguage> mLanguages;
    std::unique_ptr<TLiveTranslator> mTranslator;
};
