// The Debian package, unpacked into a scratch root with dpkg-deb -x: its program, started from
// there, finds its translation catalogues beside itself and syncs a book from the local book
// server onto a tmpfs pen whose settings name German.
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "cataloguelayout.h"
#include "logview.h"
#include "penvolume.h"
#include "testenv.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

// initTestCase unpacks the package into mRoot and fills mCatalogue once for all tests, so a file
// removed from the scratch root by one test stays removed for the next; init gives each test a
// fresh run folder and a freshly mounted pen, and cleanup ends the program before the pen and run
// folder go.
class TestPackage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void installedProgramSyncsABookInGerman();
    void missingCataloguesAreNoticed();

private:
    void startInstalledMivo();
    // The run's log.
    QByteArray log() const { return TestSupport::LogView::ofRun(mEnv->path()).bytes(); }
    // The package path is appended directly to the scratch root, so it must begin with "/", e.g.
    // "/usr/bin/mivo" under the root's own path.
    QString installed(const QString &path) const { return mRoot.path() + path; }

    QTemporaryDir mRoot;      // the unpacked package
    QTemporaryDir mCatalogue; // the book server's catalogue
    std::unique_ptr<BookServer> mServer;
    // These are held by unique_ptr so that init can create new ones per test and cleanup can
    // destroy them, and a QTemporaryDir removes its folder when destroyed.
    std::unique_ptr<QTemporaryDir> mEnv; // home, log and temporary folder of one run
    std::unique_ptr<TestSupport::PenVolume> mPen;
    std::unique_ptr<QProcess> mMivo;
    QList<SampleBook> mWanted;
};

void TestPackage::initTestCase()
{
    // An explicit MIVO_PACKAGE wins; otherwise the folder above MIVO_BIN_DIR is searched and, with
    // matches sorted by name, the last one is used.
    QString package = qEnvironmentVariable("MIVO_PACKAGE");
    if (package.isEmpty()) {
        const QDir build(qEnvironmentVariable("MIVO_BIN_DIR") + "/..");
        const QStringList found = build.entryList({"mivo_*_amd64.deb"}, QDir::Files, QDir::Name);
        if (!found.isEmpty())
            package = build.filePath(found.last());
    }
    if (package.isEmpty())
        QSKIP("no package in the build folder; scripts/package.sh builds it");
    // Skipping rather than failing keeps machines that cannot mount a tmpfs pen from reporting
    // this test as broken.
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a tmpfs pen");

    QProcess unpack;
    // dpkg-deb -x only extracts the package's files into the given folder; no maintainer scripts
    // run and nothing is installed on the machine.
    unpack.start("dpkg-deb", {"-x", package, mRoot.path()});
    QVERIFY(unpack.waitForFinished(60000));
    QVERIFY2(unpack.exitCode() == 0, unpack.readAllStandardError().constData());
    QVERIFY(QFileInfo(installed("/usr/lib/mivo/mivo")).isExecutable());
    // symLinkTarget gives an absolute path, and it can equal the canonical program path inside the
    // scratch root only if the link in the package is relative.
    QCOMPARE(QFileInfo(installed("/usr/bin/mivo")).symLinkTarget(),
             QFileInfo(installed("/usr/lib/mivo/mivo")).canonicalFilePath());

    // Book 0 in German, the pen's language; one wanted book, which is always fetched in "en".
    mServer = std::make_unique<BookServer>(mCatalogue.path());
    QVERIFY2(mServer->listen(), qPrintable(mServer->errorString()));
    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(mServer->baseUrl().toString());
    mWanted = CatalogueGenerator::sampleBooks(1, 300 * 1024, {"en"});
    // The later byte-for-byte loop also compares the script file, so the sample book must have
    // one.
    QVERIFY(mWanted.first().withScript);
    // Book 0 goes into the catalogue beside the wanted book but is not in mWanted, so it is never
    // listed in tbd.txt.
    for (const SampleBook &book : mWanted + QList<SampleBook>{CatalogueGenerator::bookZero("de", 64 * 1024)})
        QVERIFY2(generator.writeBook(book), qPrintable(generator.errorString()));
    QVERIFY(generator.writeSystemFiles());
    QVERIFY(generator.writeVersionFiles(CatalogueGenerator::defaultAppUpdate(),
                                        CatalogueGenerator::defaultCdfsUpdate()));
}

void TestPackage::init()
{
    mEnv = std::make_unique<QTemporaryDir>();
    QVERIFY(mEnv->isValid());

    mPen = std::make_unique<TestSupport::PenVolume>();
    QVERIFY(mPen->mount(64 * 1024 * 1024));
    QStringEncoder utf16(QStringEncoder::Utf16BE);
    // settings.ini is UTF-16 big-endian with a byte order mark, CRLF line ends and a blank last
    // line.
    const QByteArray settings = QByteArray("\xFE\xFF") + utf16(u"language=Deutsch\r\nlocale=de_DE\r\n\r\n");
    QVERIFY(TestSupport::writeFile(mPen->bookFolderPath() + "/settings.ini", settings));
    QByteArray wanted;
    for (const SampleBook &book : mWanted)
        wanted += QByteArray::number(book.id).rightJustified(5, '0') + "\r\n";
    QVERIFY(TestSupport::writeFile(mPen->bookFolderPath() + "/tbd.txt", wanted));
    mServer->resetCounts();
}

void TestPackage::cleanup()
{
    if (mMivo) {
        // The program may still be running after a passing test; waiting after the kill keeps the
        // QProcess from being destroyed while its process is alive.
        mMivo->kill();
        mMivo->waitForFinished(5000);
        mMivo.reset();
    }
    mPen.reset();
    mEnv.reset();
}

void TestPackage::startInstalledMivo()
{
    mMivo = std::make_unique<QProcess>();
    QVERIFY(TestSupport::prepareMivoRun(*mMivo, mEnv->path(), mServer->authority()));
    mMivo->setProgram(installed("/usr/lib/mivo/mivo"));
    // The program's stderr appears in the test's own output, while its stdout stays with the
    // QProcess.
    mMivo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo->start();
    QVERIFY2(mMivo->waitForStarted(10000), qPrintable(mMivo->errorString()));
}

void TestPackage::installedProgramSyncsABookInGerman()
{
    // Without the English catalogue only the German one, beside the program, can load.
    QVERIFY(QFile::remove(installed("/usr/lib/mivo/translations/mivo_en_US.qm")));
    // QVERIFY here also proves the catalogue was shipped at that path.
    startInstalledMivo();

    const SampleBook &book = mWanted.first();
    const QString cache =
        mPen->bookFolderPath() + "/" + CatalogueLayout::bookFileName(book.id, "en", "cache");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(cache), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::readFile(mPen->bookFolderPath() + "/tbd.txt").contains("01001"),
                             10000);
    // Each of the four files on the pen must match the catalogue's copy byte for byte.
    for (const QString extension : {"txt", "png", "ouf", "script"}) {
        const QString name = CatalogueLayout::bookFileName(book.id, "en", extension);
        QVERIFY2(TestSupport::readFile(mPen->bookFolderPath() + "/" + name) ==
                     TestSupport::readFile(
                         CatalogueLayout::bookFilePath(mCatalogue.path(), book.id, "en", extension)),
                 qPrintable(name + " on the pen differs from the catalogue"));
    }

    QVERIFY(log().contains("Starting main on"));
    // The whole log is the failure message, so a failed translator load shows its context.
    QVERIFY2(!log().contains("Translator loading failed"), log().constData());
    // Book 0 follows the pen's language: the German settings were read.
    const QString bookZero = QStringLiteral("/book-files/get-description/id/0/area/de/sn/");
    // The server's paths are read again on each retry of the wait below, not captured once.
    const auto askedForBookZero = [this, &bookZero] {
        const QStringList paths = mServer->requestedPaths();
        return std::any_of(paths.begin(), paths.end(),
                           [&](const QString &p) { return p.startsWith(bookZero); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(askedForBookZero(), 10000);
    // After syncing, the program must still be running rather than have exited.
    QCOMPARE(mMivo->state(), QProcess::Running);
}

void TestPackage::missingCataloguesAreNoticed()
{
    // The control for the test above: with neither catalogue beside it, the program says so.
    QFile::remove(installed("/usr/lib/mivo/translations/mivo_en_US.qm"));
    QVERIFY(QFile::remove(installed("/usr/lib/mivo/translations/mivo_de_DE.qm")));
    startInstalledMivo();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Starting main on"), 30000);
    QVERIFY(log().contains("Translator loading failed"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestPackage, QGuiApplication)
#include "tst_package.moc"
