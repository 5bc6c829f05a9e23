// Kill-anywhere torture run: the real mivo binary syncs 20 books from the local book server to a
// tmpfs pen and is killed with SIGKILL at 30 moments drawn from a seed (a time after the start,
// or the n-th download, MD5, copy, cache write or wanted-list rewrite it logs), then started
// again. After every kill the pen holds only whole, verified files under the books' names and no
// wanted id of an incomplete book is gone; a temporary file a kill left is gone once the next
// run has started its file work; at the end every book is complete.
//
// Replay: MIVO_TORTURE_SEED=<seed> (the run prints its seed and every kill point);
// MIVO_TORTURE_KILLS=<n> changes the number of kills; MIVO_TORTURE_POINTS names the kill points
// outright (see killAnywhere).
#include "bookserver.h"
#include "cataloguegenerator.h"
#include "logview.h"
#include "penvolume.h"
#include "testenv.h"
#include "threadedbookserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr quint32 DefaultSeed = 20261213;
constexpr int DefaultKills = 30;
constexpr int BookCount = 20;
constexpr qint64 RateLimit = 4 * 1024 * 1024; // bytes per second

// What the program logs as it starts each kind of work a kill should interrupt.
const char *const Events[] = {
    "Network: Downloading ", "FileSystem: Calculating md5 for ",
    "FileSystem: Copying ",  "FileSystem: Updating book cache at ",
    "Removing from TBD id",
};

// When one run is killed: after a time, or after the n-th line of an event plus a delay.
struct KillPoint {
    int event = -1; // index into Events, -1 for a plain time
    int occurrence = 0;
    int delayMs = 0;
    QString describe() const
    {
        if (event < 0)
            return QStringLiteral("%1 ms after the start").arg(delayMs);
        return QStringLiteral("%1 ms after the %2. \"%3\"")
            .arg(delayMs)
            .arg(occurrence)
            .arg(QString::fromLatin1(Events[event]).trimmed());
    }
};

struct ExpectedBook {
    int id = 0;
    QHash<QString, QString> md5; // pen file name -> MD5 of the served file
    QString cacheName;
    QString containerMD5, thumbMD5, scriptMD5;
};

// A file by name and inode: a leftover is "gone" even if a new file of the same name appears.
QString identity(const QString &path)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return path + QLatin1Char('#') + QString::number(st.st_ino);
}

} // namespace

class TestKillTorture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void killAnywhere();

private:
    void startMivo();
    void killMivo();
    QList<KillPoint> plan(quint32 seed, int kills) const;
    // Waits for the kill point, in what the run logged; false when the program ended by itself.
    bool waitFor(const KillPoint &point, QString *whatHappened);
    // The pen's state while the program is not running; failures go to problems.
    void checkPen(QStringList *problems, QSet<QString> *leftovers) const;
    QList<int> wantedIds() const;
    bool bookComplete(const ExpectedBook &book) const;
    bool allComplete() const;
    QString bookFolder() const { return mPen.bookFolderPath(); }

    QTemporaryDir mEnv;
    TestSupport::LogView mLog; // the runs' log, marked at each start
    QTemporaryDir mCatalogue;
    TestSupport::PenVolume mPen;
    TestSupport::ThreadedBookServer mBookServer;
    BookServer *mServer = nullptr;
    QString mAuthority;
    QList<ExpectedBook> mBooks;
    QSet<QString> mAllowedNames; // names that may stand on the pen besides the books' files
    QProcess mMivo;
};

void TestKillTorture::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
    QVERIFY(QFileInfo(qEnvironmentVariable("MIVO_BIN_DIR") + "/mivo").isExecutable());
    QVERIFY(mEnv.isValid() && mCatalogue.isValid());
    mLog = TestSupport::LogView::ofRun(mEnv.path());

    // Loopback would move the whole catalogue in a second; paced, the sync spans many runs.
    QVERIFY(mBookServer.start(mCatalogue.path(), RateLimit));
    mServer = mBookServer.server();
    mAuthority = mBookServer.authority();

    CatalogueGenerator generator(mCatalogue.path());
    generator.setBaseUrl(QStringLiteral("http://") + mAuthority);
    QList<SampleBook> books = CatalogueGenerator::sampleBooks(BookCount, 0);
    const QDir served(QDir(mCatalogue.path()).filePath(QStringLiteral("books")));
    for (int i = 0; i < books.size(); ++i) {
        SampleBook &book = books[i];
        book.area = QStringLiteral("en"); // books from the wanted list are asked for in English
        book.containerSize = qint64(1 + i % 4) * 1024 * 1024;
        SampleBookDigests digests;
        QVERIFY2(generator.writeBook(book, &digests), qPrintable(generator.errorString()));
        ExpectedBook expected;
        expected.id = book.id;
        const QString stem = QStringLiteral("%1_en").arg(book.id, 5, 10, QLatin1Char('0'));
        for (const QString &name : served.entryList({stem + ".*"}, QDir::Files))
            expected.md5.insert(name, TestSupport::md5Of(served.filePath(name)));
        QCOMPARE(expected.md5.size(), book.withScript ? 4 : 3);
        expected.cacheName = stem + QStringLiteral(".cache");
        expected.containerMD5 = digests.fileMD5;
        expected.thumbMD5 = digests.thumbMD5;
        expected.scriptMD5 = digests.scriptMD5;
        mBooks << expected;
    }
    for (const QString &name : CatalogueGenerator::systemFileNames())
        mAllowedNames << name;
    mAllowedNames << QStringLiteral("tbd.txt") << QStringLiteral("settings.ini");

    // A pen with room for everything twice over, and every book on its wanted list.
    qint64 total = 0;
    for (const ExpectedBook &book : std::as_const(mBooks))
        for (auto it = book.md5.cbegin(); it != book.md5.cend(); ++it)
            total += QFileInfo(served.filePath(it.key())).size();
    QVERIFY(mPen.mount(2 * total + 64 * 1024 * 1024));
    QByteArray list;
    for (const ExpectedBook &book : std::as_const(mBooks))
        list += QByteArray::number(book.id).rightJustified(5, '0') + "\r\n";
    QFile tbd(QDir(bookFolder()).filePath(QStringLiteral("tbd.txt")));
    QVERIFY(tbd.open(QIODevice::WriteOnly) && tbd.write(list) == list.size());
}

void TestKillTorture::cleanupTestCase()
{
    killMivo();
    mBookServer.stop();
    mServer = nullptr;
    mPen.unmount();
}

void TestKillTorture::startMivo()
{
    QVERIFY(TestSupport::prepareMivoRun(mMivo, mEnv.path(), mAuthority));
    mMivo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mMivo.setStandardOutputFile(QProcess::nullDevice());
    mMivo.start();
}

void TestKillTorture::killMivo()
{
    if (mMivo.state() == QProcess::NotRunning)
        return;
    ::kill(static_cast<pid_t>(mMivo.processId()), SIGKILL);
    mMivo.waitForFinished(10000);
}

QList<KillPoint> TestKillTorture::plan(quint32 seed, int kills) const
{
    QRandomGenerator random(seed);
    QList<KillPoint> points;
    for (int i = 0; i < kills; ++i) {
        KillPoint point;
        const int kind = random.bounded(int(std::size(Events)) + 2);
        // Each run gets only a little work done before its kill, so the kills spread over the
        // whole sync rather than piling up after it.
        if (kind >= int(std::size(Events))) {
            point.delayMs = 100 + random.bounded(2500);
        } else {
            point.event = kind;
            point.occurrence = 1 + random.bounded(kind == 4 ? 2 : 3);
            // Often at once, to land inside short work; otherwise a little later.
            point.delayMs = random.bounded(3) == 0 ? 0 : random.bounded(25);
        }
        points << point;
    }
    return points;
}

bool TestKillTorture::waitFor(const KillPoint &point, QString *whatHappened)
{
    // An event that does not come (the work is done) falls back to a plain time.
    constexpr qint64 EventFallbackMs = 5000;
    QElapsedTimer clock;
    clock.start();
    qint64 seenAt = -1;
    while (true) {
        if (mMivo.state() == QProcess::NotRunning)
            return false;
        const qint64 now = clock.elapsed();
        if (point.event < 0) {
            if (now >= point.delayMs) {
                *whatHappened = QStringLiteral("killed at %1 ms").arg(now);
                return true;
            }
        } else if (seenAt < 0) {
            if (mLog.bytes().count(Events[point.event]) >= point.occurrence)
                seenAt = now;
            else if (now >= EventFallbackMs) {
                *whatHappened = QStringLiteral("event did not come; killed at %1 ms").arg(now);
                return true;
            }
        }
        if (seenAt >= 0 && now >= seenAt + point.delayMs) {
            *whatHappened = QStringLiteral("event at %1 ms, killed at %2 ms").arg(seenAt).arg(now);
            return true;
        }
        ::usleep(500);
    }
}

QList<int> TestKillTorture::wantedIds() const
{
    QList<int> ids;
    QFile file(QDir(bookFolder()).filePath(QStringLiteral("tbd.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ids;
    for (const QByteArray &line : file.readAll().split('\n')) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok, 10);
        if (ok)
            ids << id;
    }
    return ids;
}

bool TestKillTorture::bookComplete(const ExpectedBook &book) const
{
    const QDir folder(bookFolder());
    for (auto it = book.md5.cbegin(); it != book.md5.cend(); ++it)
        if (TestSupport::md5Of(folder.filePath(it.key())) != it.value())
            return false;
    return true;
}

bool TestKillTorture::allComplete() const
{
    const QList<int> wanted = wantedIds();
    for (const ExpectedBook &book : mBooks)
        if (wanted.contains(book.id) || !bookComplete(book) ||
            !QFileInfo::exists(QDir(bookFolder()).filePath(book.cacheName)))
            return false;
    return true;
}

void TestKillTorture::checkPen(QStringList *problems, QSet<QString> *leftovers) const
{
    const QDir folder(bookFolder());
    QHash<QString, const ExpectedBook *> byName;
    QHash<QString, const ExpectedBook *> byCache;
    for (const ExpectedBook &book : mBooks) {
        for (auto it = book.md5.cbegin(); it != book.md5.cend(); ++it)
            byName.insert(it.key(), &book);
        byCache.insert(book.cacheName, &book);
    }
    const auto entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (const ExpectedBook *book = byName.value(name)) {
            if (TestSupport::md5Of(entry.filePath()) != book->md5.value(name))
                *problems
                    << QStringLiteral("%1 is not the verified file (%2 bytes)").arg(name).arg(entry.size());
        } else if (const ExpectedBook *book = byCache.value(name)) {
            // A cache names the verified MD5s of a complete book, or it is not there at all.
            QFile file(entry.filePath());
            QHash<QString, QString> values;
            if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                for (const QByteArray &line : file.readAll().split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon > 0)
                        values.insert(QString::fromUtf8(line.left(colon).trimmed()),
                                      QString::fromUtf8(line.mid(colon + 1).trimmed()));
                }
            }
            if (values.value("CachedContainerMD5") != book->containerMD5 ||
                values.value("CachedThumbMD5") != book->thumbMD5 ||
                values.value("CachedScriptMD5") != book->scriptMD5 || !values.contains("CachedScriptMD5"))
                *problems << QStringLiteral("%1 does not hold the verified MD5s").arg(name);
            if (!bookComplete(*book))
                *problems << QStringLiteral("%1 stands beside an incomplete book").arg(name);
        } else if (!mAllowedNames.contains(name)) {
            leftovers->insert(identity(entry.filePath()));
        }
    }
    for (const QFileInfo &entry :
         QDir(mPen.rootPath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        leftovers->insert(identity(entry.filePath()));

    if (!QFileInfo::exists(folder.filePath(QStringLiteral("tbd.txt")))) {
        *problems << QStringLiteral("tbd.txt is gone");
        return;
    }
    const QList<int> wanted = wantedIds();
    for (const ExpectedBook &book : mBooks)
        if (!wanted.contains(book.id) && !bookComplete(book))
            *problems
                << QStringLiteral("id %1 left the wanted list before its book was complete").arg(book.id);
}

void TestKillTorture::killAnywhere()
{
    bool ok = false;
    quint32 seed = qEnvironmentVariableIntValue("MIVO_TORTURE_SEED", &ok);
    if (!ok)
        seed = DefaultSeed;
    int kills = qEnvironmentVariableIntValue("MIVO_TORTURE_KILLS", &ok);
    if (!ok || kills < 0)
        kills = DefaultKills;
    QList<KillPoint> points = plan(seed, kills);
    // Chosen kill points in place of the seed's: "<ms>" or "<event>:<n>:<ms>", comma-separated,
    // the event being the index into Events (for one point found by a seed, again and again).
    const QString chosen = qEnvironmentVariable("MIVO_TORTURE_POINTS");
    if (!chosen.isEmpty()) {
        points.clear();
        for (const QString &item : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList parts = item.split(QLatin1Char(':'));
            KillPoint point;
            point.delayMs = parts.last().toInt();
            if (parts.size() == 3) {
                point.event = qBound(0, parts.at(0).toInt(), int(std::size(Events)) - 1);
                point.occurrence = qMax(1, parts.at(1).toInt());
            }
            points << point;
        }
        qInfo("kill-anywhere with chosen kill points %s", qPrintable(chosen));
    } else {
        qInfo("kill-anywhere seed %u, %d kills (replay: MIVO_TORTURE_SEED=%u)", seed, kills, seed);
    }

    // Leftovers of earlier kills, by name and inode, that the program has not removed yet.
    QSet<QString> pending;
    QStringList problems;
    int cleaned = 0;
    for (int k = 0; k < points.size(); ++k) {
        mLog.mark();
        startMivo();
        QVERIFY2(mMivo.waitForStarted(10000), qPrintable(mMivo.errorString()));
        QString happened;
        const bool killed = waitFor(points.at(k), &happened);
        // Whatever an earlier kill left must be gone once this run has begun its file work.
        const QByteArray runLog = mLog.bytes();
        bool fileWorkStarted = false;
        for (const char *line : {"FileSystem: Checking system files at ", "FileSystem: Calculating md5 for ",
                                 "FileSystem: Copying ", "FileSystem: Updating book cache at "})
            fileWorkStarted = fileWorkStarted || runLog.contains(line);
        if (fileWorkStarted) {
            for (const QString &left : std::as_const(pending)) {
                const QString path = left.section(QLatin1Char('#'), 0, 0);
                if (identity(path) == left)
                    problems << QStringLiteral("run %1: %2, left by a kill, is still there after the start")
                                    .arg(k + 1)
                                    .arg(QFileInfo(path).fileName());
                else
                    ++cleaned;
            }
            pending.clear();
        }
        killMivo();
        QVERIFY2(killed, qPrintable(QStringLiteral("kill %1: the program ended by itself (exit %2)")
                                        .arg(k + 1)
                                        .arg(mMivo.exitCode())));
        QSet<QString> leftovers;
        QStringList found;
        checkPen(&found, &leftovers);
        int complete = 0;
        for (const ExpectedBook &book : std::as_const(mBooks))
            complete += bookComplete(book) ? 1 : 0;
        QStringList names;
        for (const QString &left : std::as_const(leftovers))
            names << QFileInfo(left.section(QLatin1Char('#'), 0, 0)).fileName();
        names.sort();
        qInfo("kill %d/%d: %s (%s); %d books complete; temporary files: %s", k + 1, int(points.size()),
              qPrintable(points.at(k).describe()), qPrintable(happened), complete,
              names.isEmpty() ? "none" : qPrintable(names.join(QStringLiteral(", "))));
        for (const QString &problem : std::as_const(found))
            problems << QStringLiteral("after kill %1: %2").arg(k + 1).arg(problem);
        pending.unite(leftovers);
        if (!problems.isEmpty())
            break;
    }

    // A last run without kills completes everything and removes every leftover.
    if (problems.isEmpty()) {
        startMivo();
        QVERIFY(mMivo.waitForStarted(10000));
        QElapsedTimer clock;
        clock.start();
        while (!allComplete() && clock.elapsed() < 300000 && mMivo.state() == QProcess::Running)
            QThread::msleep(200);
        QThread::msleep(500); // let a cache write or a rewrite that is under way end
        killMivo();
        QSet<QString> leftovers;
        checkPen(&problems, &leftovers);
        for (const ExpectedBook &book : std::as_const(mBooks)) {
            if (!bookComplete(book))
                problems << QStringLiteral("at the end book %1 is not complete").arg(book.id);
            else if (!QFileInfo::exists(QDir(bookFolder()).filePath(book.cacheName)))
                problems << QStringLiteral("at the end book %1 has no cache file").arg(book.id);
            if (wantedIds().contains(book.id))
                problems << QStringLiteral("at the end id %1 is still wanted").arg(book.id);
        }
        for (const QString &left : std::as_const(leftovers))
            problems << QStringLiteral("at the end %1 is left").arg(left.section(QLatin1Char('#'), 0, 0));
        qInfo("final run: %lld ms; %d leftovers of kills removed along the way", clock.elapsed(), cleaned);
    }
    if (!problems.isEmpty()) {
        const QByteArray log = mLog.tail(6000);
        for (const QByteArray &line : log.split('\n'))
            qInfo("log: %s", line.trimmed().constData());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("seed %1:\n").arg(seed) + problems.join('\n')));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestKillTorture, QCoreApplication)
#include "tst_killtorture.moc"
