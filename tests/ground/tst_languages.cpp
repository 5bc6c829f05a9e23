// Language list, reconciling "locale" and "language", catalogue loading with its fallback.
#include "testground.h"
#include "isolatedprocess.h"
#include "testenv.h"

#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <thread>

class TestLanguages : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void list();
    void current_data();
    void current();
    void noCatalogueAtAll();
    void setLanguageStoresAndNotifies();
    void switchWhileOtherThreadsTranslate();

private:
    bool writeCatalogue(const QString &locale, const QString &errorText);
    // Asks the ground's own translator rather than QCoreApplication, so the result shows which
    // catalogue that translator holds, whether or not it is installed in the application.
    QString translated() { return TestSupport::ground().languages().translator()->translate("QObject", "&Error"); }
    // Stands in as the application folder, so the compiled catalogues sit in its translations
    // subfolder.
    QTemporaryDir mAppDir;
    // Holds the working folder, the .ts sources and each test's settings files.
    QTemporaryDir mWork;
    // Numbers the settings files of current(), so each data row opens lang1.ini, lang2.ini and so
    // on, and no row sees keys stored by an earlier one.
    int mCounter = 0;
};

// Writes a one-message Qt translation source for context "QObject" (the "&Error" source is escaped
// as "&amp;Error" in XML) into mWork, then compiles it with the lrelease next to the Qt libraries
// into mAppDir/translations/mivo_<locale>.qm. It returns true only when lrelease exits with 0 and
// the .qm file exists. It returns false without compiling if the source file cannot be opened.
bool TestLanguages::writeCatalogue(const QString &locale, const QString &errorText)
{
    QDir(mAppDir.path()).mkpath("translations");
    const QString ts = mWork.filePath("mivo_" + locale + ".ts");
    QFile file(ts);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                              "<TS version=\"2.1\" language=\"%1\"><context><name>QObject</name>"
                              "<message><source>&amp;Error</source><translation>%2</translation></message>"
                              "</context></TS>\n")
                   .arg(locale, errorText)
                   .toUtf8());
    file.close();
    const QString lrelease = QLibraryInfo::path(QLibraryInfo::BinariesPath) + "/lrelease";
    const QString qm = mAppDir.filePath("translations/mivo_" + locale + ".qm");
    return QProcess::execute(lrelease, {"-silent", ts, "-qm", qm}) == 0 && QFile::exists(qm);
}

void TestLanguages::initTestCase()
{
    // Setting the working folder comes before the first ground() call.
    QVERIFY(QDir::setCurrent(mWork.path()));
    // No volumes are reported, so no pen is present.
    TestSupport::setVolumes([] { return QList<TVolume>(); });
    TGround &ground = TestSupport::ground();
    ground.folders().setAppDirPath(mAppDir.path());
    // Only en_US and de_DE get catalogues. The fr_FR row in current_data relies on French having
    // none.
    QVERIFY(writeCatalogue("en_US", "Error (en)"));
    QVERIFY(writeCatalogue("de_DE", "Fehler"));
}

void TestLanguages::list()
{
    TGround &ground = TestSupport::ground();
    const QList<TLanguage> list = ground.languages().languages();
    // With 14 entries, English comes first and Ukrainian last.
    QCOMPARE(list.size(), 14);
    QCOMPARE(list.first(), (TLanguage{"English", "en", "en_US"}));
    QCOMPARE(list.last(), (TLanguage{QString::fromUtf8("Украєнська"), "uk", "uk_UA"}));
    QCOMPARE(ground.languages().languageByLocale("pt_BR").name, QString::fromUtf8("Português"));
    QCOMPARE(ground.languages().languageByName(QString::fromUtf8("中文")).locale, QStringLiteral("zh_CN"));
    // Lookups by locale and by name are case-sensitive, so a near match gives an empty language.
    QVERIFY(ground.languages().languageByLocale("de_de").isEmpty()); // exact match only
    QVERIFY(ground.languages().languageByName("english").isEmpty());
}

void TestLanguages::current_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("storedLocale");
    QTest::addColumn<QString>("text");
    // A null QString in the locale or language column means that key is not written at all. With
    // neither key, the name comes back empty, yet en_US is stored and the English text loads.
    QTest::newRow("fresh pen") << QString() << QString() << QString() << "en_US"
                               << "Error (en)";
    QTest::newRow("german") << "de_DE"
                            << "Deutsch"
                            << "Deutsch"
                            << "de_DE"
                            << "Fehler";
    // The stored language name overrides the locale: Language "English" with Locale de_DE yields
    // English, and the locale is rewritten to en_US.
    QTest::newRow("name wins over locale") << "de_DE"
                                           << "English"
                                           << "English"
                                           << "en_US"
                                           << "Error (en)";
    // "en" is a code, not a listed name, so nothing matches. The name is empty, the stored locale
    // ends up empty, and the text still comes from the English catalogue.
    QTest::newRow("built-in language code names nothing")
        << "en_US"
        << "en" << QString() << QString() << "Error (en)"; // locale emptied by the reconcile
    // French is listed, but no fr_FR catalogue was written. loadTranslation falls back to the
    // English text, while the stored locale stays fr_FR.
    QTest::newRow("no catalogue falls back to english")
        << "fr_FR" << QString::fromUtf8("Française") << QString::fromUtf8("Française") << "fr_FR"
        << "Error (en)";
}

void TestLanguages::current()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, expectedName);
    QFETCH(QString, storedLocale);
    QFETCH(QString, text);
    TGround &ground = TestSupport::ground();
    ground.settings().open(mWork.filePath(QStringLiteral("lang%1.ini").arg(++mCounter)));
    // isNull rather than isEmpty keeps "key absent" apart from "key set to an empty value".
    if (!locale.isNull())
        ground.settings().setValue(TSettingKey::Locale, locale);
    if (!language.isNull())
        ground.settings().setValue(TSettingKey::Language, language);
    // currentLanguage reconciles the two keys and stores the result, so the locale checked at the
    // end is the one it wrote.
    const TLanguage current = ground.languages().currentLanguage();
    QCOMPARE(current.name, expectedName);
    ground.languages().loadTranslation(current);
    QCOMPARE(translated(), text);
    QCOMPARE(ground.settings().value(TSettingKey::Locale), storedLocale);
}

void TestLanguages::noCatalogueAtAll()
{
    TGround &ground = TestSupport::ground();
    // An empty application folder has no translations subfolder, so not even the English fallback
    // can load.
    QTemporaryDir empty;
    ground.folders().setAppDirPath(empty.path());
    ground.languages().loadTranslation(ground.languages().languageByLocale("de_DE"));
    // The real application folder is restored before the checks, so a failed check does not leave
    // later tests without catalogues.
    ground.folders().setAppDirPath(mAppDir.path());
    QCOMPARE(translated(), QString()); // the source text shows
    // The failure must be the last line in the process log, CRLF included.
    QVERIFY(TestSupport::processLog(TestSupport::LogView::From::Start)
                .bytes()
                .endsWith("Core: Translator loading failed\r\n"));
}

// Counts the LanguageChange events that reach any object while it is installed. It returns false,
// so every event is still delivered.
class LanguageChangeCounter : public QObject
{
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::LanguageChange)
            ++count;
        return false;
    }
};

void TestLanguages::setLanguageStoresAndNotifies()
{
    TGround &ground = TestSupport::ground();
    ground.settings().open(mWork.filePath("set.ini"));
    LanguageChangeCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    // One setLanguage call must raise exactly one LanguageChange event.
    ground.languages().setLanguage(ground.languages().languageByName(QString::fromUtf8("Türkçe")));
    QCoreApplication::instance()->removeEventFilter(&counter);
    QCOMPARE(counter.count, 1);
    QCOMPARE(ground.settings().value(TSettingKey::Locale), QStringLiteral("tr_TR"));
    QCOMPARE(ground.settings().value(TSettingKey::Language), QString::fromUtf8("Türkçe"));
    // Both keys are stored, so reading the current language back gives Turkish again.
    QCOMPARE(ground.languages().currentLanguage().locale, QStringLiteral("tr_TR"));
}

void TestLanguages::switchWhileOtherThreadsTranslate()
{
    // Qt's own classes translate their error texts on the worker threads (a refused connection,
    // a missing file) while the owner picks another language: the catalogue in use must not be
    // unloaded under them.
    TGround &ground = TestSupport::ground();
    ground.settings().open(mWork.filePath("threads.ini"));
    // Installing the translator in the application makes QCoreApplication::translate on the reader
    // threads consult it.
    QVERIFY(QCoreApplication::installTranslator(ground.languages().translator()));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    // Each reader counts any text that neither catalogue gives, such as the bare "&Error" source
    // text.
    auto reader = [&] {
        while (!stop.load()) {
            const QString text = QCoreApplication::translate("QObject", "&Error");
            if (text != QLatin1String("Fehler") && text != QLatin1String("Error (en)"))
                ++wrong;
            ++reads;
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    const TLanguage german = ground.languages().languageByLocale("de_DE");
    const TLanguage english = ground.languages().languageByLocale("en_US");
    // The loads alternate between the two languages: i = 0 loads German, and the last round, i =
    // 399, is odd, so English is loaded at the end.
    for (int i = 0; i < 400; ++i)
        ground.languages().loadTranslation(i % 2 ? english : german);
    stop = true;
    first.join();
    second.join();
    // The translator is removed after both threads have joined, so no reader can use it while it
    // is being taken out.
    QCoreApplication::removeTranslator(ground.languages().translator());
    // At least one translation must have run on a reader thread, or the zero count of wrong texts
    // proves nothing.
    QVERIFY(reads.load() > 0);
    QCOMPARE(wrong.load(), 0);
    QCOMPARE(translated(), QStringLiteral("Error (en)"));
}

int main(int argc, char *argv[])
{
    // Folders are isolated into a temporary directory before the application object exists, and
    // that directory lives until the tests return.
    QTemporaryDir data;
    TestSupport::isolateFolders(data.path());
    QCoreApplication app(argc, argv);
    TestLanguages test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_languages.moc"
