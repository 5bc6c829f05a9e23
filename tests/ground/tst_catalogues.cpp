// The shipped translation catalogues: one compiled catalogue per language of the language
// list, next to the program, each translating every text of the English catalogue, and each
// telling Qt which way its language runs.
#include "testground.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

class TestCatalogues : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void catalogue_data();
    void catalogue();

private:
    struct Message {
        QByteArray context;
        QByteArray source;
    };
    QTemporaryDir mWork;
    QString mCatalogueDir;
    QList<Message> mMessages; // every (context, source) of the English source catalogue
};

void TestCatalogues::initTestCase()
{
    // TCore opens a settings file in the working folder when no pen is present.
    QVERIFY(QDir::setCurrent(mWork.path()));
    TestSupport::setVolumes([] { return QList<TVolume>(); });

    const QByteArray binDir = qgetenv("MIVO_BIN_DIR");
    const QByteArray sourceDir = qgetenv("MIVO_SOURCE_DIR");
    QVERIFY2(!binDir.isEmpty() && !sourceDir.isEmpty(), "run through ctest");
    mCatalogueDir = QString::fromLocal8Bit(binDir) + "/translations";

    QFile ts(QString::fromLocal8Bit(sourceDir) + "/translations/mivo_en_US.ts");
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QByteArray context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name")
            context = xml.readElementText().toUtf8();
        else if (xml.name() == u"source")
            mMessages.append({context, xml.readElementText().toUtf8()});
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(mMessages.size() > 40);
}

void TestCatalogues::catalogue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("error"); // expected translation of "&Error", empty: any

    TGround &ground = TestSupport::ground();
    const QList<TLanguage> languages = ground.languages().languages();
    QCOMPARE(languages.size(), 14);
    for (const TLanguage &language : languages) {
        const QString expected = language.locale == "de_DE"   ? QStringLiteral("Fehler")
                                 : language.locale == "en_US" ? QStringLiteral("Error")
                                                              : QString();
        QTest::newRow(qPrintable(language.locale)) << language.locale << expected;
    }
}

void TestCatalogues::catalogue()
{
    QFETCH(QString, locale);
    QFETCH(QString, error);

    const QString path = mCatalogueDir + "/mivo_" + locale + ".qm";
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QTranslator translator;
    QVERIFY(translator.load(path));
    QCOMPARE(translator.language(), locale);

    // Start-up texts go through QObject::tr; the popup's buttons come from its form.
    const QString errorText = translator.translate("QObject", "&Error");
    QVERIFY(!errorText.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(errorText, error);
    QVERIFY(!translator.translate("QObject", "&Mivo is already running").isEmpty());
    QVERIFY(!translator.translate("PopupDialog", "&OK").isEmpty());

    // Every text is translated, without the "&" marker, keeping its markers and line breaks.
    for (const Message &m : std::as_const(mMessages)) {
        const QString source = QString::fromUtf8(m.source);
        const QString text = translator.translate(m.context.constData(), m.source.constData());
        const QByteArray where = m.context + " / " + m.source;
        QVERIFY2(!text.isEmpty(), where.constData());
        QVERIFY2(!text.startsWith(u'&'), where.constData());
        QVERIFY2(text.contains(u"%1") == source.contains(u"%1"), where.constData());
        QVERIFY2(text.count(u'\n') == source.count(u'\n'), where.constData());
    }

    // Qt lays the whole application out right to left when the catalogue in force says so.
    const QString direction = translator.translate(
        "QGuiApplication", "QT_LAYOUT_DIRECTION",
        "Translate this string to the string 'LTR' in left-to-right languages or to 'RTL' in "
        "right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.");
    QCOMPARE(direction, QLocale(locale).textDirection() == Qt::RightToLeft ? QStringLiteral("RTL")
                                                                           : QStringLiteral("LTR"));
    if (direction != u"RTL")
        return;
    // A line's first strong letter sets its direction: one that starts with a Latin name
    // ("Mivo ...") runs left to right and reads out of order.
    for (const Message &m : std::as_const(mMessages)) {
        if (m.context == "QGuiApplication")
            continue;
        const QString text = translator.translate(m.context.constData(), m.source.constData());
        for (const QString &line : text.split(u'\n')) {
            for (const QChar c : line) {
                if (c.direction() == QChar::DirL)
                    QFAIL(qPrintable(QString::fromUtf8(m.context + " / " + m.source) + ": " + line));
                if (c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
                    break;
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestCatalogues)
#include "tst_catalogues.moc"
