// The pen copy on its own against a real tmpfs pen: a verified copy lands whole under its name;
// one that fails its check, is stopped, superseded or refused at the rename leaves the old file
// as it was and no partial file; without room, with a source that is no longer the verified
// file, or with the folder no longer on the pen, nothing is written at all.
#include "filesystem/tpencopy.h"
#include "ground/tlogger.h"
#include "ground/tpartialfile.h"
#include "ground/tpenlocation.h"
#include "isolatedprocess.h"
#include "penvolume.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <memory>

namespace
{

constexpr qint64 Chunk = 64 * 1024;
constexpr qint64 PenSize = 8 * 1024 * 1024;
constexpr qint64 AllFreeSpace = -1;
const QString Name = QStringLiteral("01234_en.ouf");
const QByteArray OldContent = "the book as the pen had it";

// What the copy is told about its source before it runs.
enum Expect { NothingExpected, ExpectedMD5, ComparedWithSource };
// What keeps a copy from writing at all.
enum Refusal { OneByteTooMany, SourceReplaced, PenPulled, OtherPenFound };
// What makes a copy that has begun to write give up.
enum Fault {
    SourceDiffersFromMD5,
    PenReadsBackOtherBytesHashed,
    PenReadsBackOtherBytesCompared,
    SourceReplacedDuringCopy,
    StopAfterFirstChunk,
    StopDuringReadBack,
    SupersededAfterFirstChunk,
    SupersededAfterLastChunk,
    RenameRefused,
    OtherPenFoundDuringCopy,
};

QByteArray noise(qint64 size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(generator.bounded(256));
    return data;
}

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Puts a new file with bytes in path's place in one step, as a new download does: another
// inode, so another identity, even with the same bytes.
bool replace(const QString &path, const QByteArray &bytes)
{
    const QString other = path + QStringLiteral(".new");
    return TestSupport::writeFile(other, bytes) &&
           ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(TPenCopy::Outcome)

class TestPenCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void verifiedCopyLandsWhole_data();
    void verifiedCopyLandsWhole();
    void nothingWritten_data();
    void nothingWritten();
    void abandonedCopyKeepsOldFile_data();
    void abandonedCopyKeepsOldFile();

private:
    QString folder() const { return mVolume->bookFolderPath(); }
    QString destination() const { return QDir(folder()).filePath(Name); }
    QString writeSource(const QByteArray &bytes);
    // Mounts a second pen and has detection find it in place of the first.
    bool findOtherPen();
    TPenCopy makeCopy() const
    {
        return TPenCopy(*mPen, mSource, folder(), Chunk, mStop, TLogger::instance());
    }
    TPenCopy::Outcome run(TPenCopy &copy, const std::function<void(qint64 copied, qint64 total)> &onChunk,
                          const std::function<bool()> &superseded = {});

    std::unique_ptr<TestSupport::PenVolume> mVolume;
    std::unique_ptr<TestSupport::PenVolume> mOther;
    std::unique_ptr<TPenLocation> mPen;
    std::unique_ptr<QTemporaryDir> mSources;
    QString mSource;
    std::atomic<bool> mStop{false};
    QList<int> mWriteCounts; // writes in progress, as the partial file reports them
    QList<qint64> mProgress; // bytes copied, after every chunk
    QList<QString> mSyncs;   // what was made durable, in order
    qint64 mReadBack = 0;    // bytes read back from the pen
    TestSupport::LogView mLog;
};

void TestPenCopy::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace and tmpfs");
}

void TestPenCopy::init()
{
    mVolume = std::make_unique<TestSupport::PenVolume>();
    QVERIFY(mVolume->mount(PenSize));
    // The system's mounted volumes, as the program walks them.
    mPen = std::make_unique<TPenLocation>();
    QVERIFY(mPen->detectPen());
    QCOMPARE(mPen->bookFolderPath(), QDir(folder()).absolutePath());
    mSources = std::make_unique<QTemporaryDir>();
    QVERIFY(mSources->isValid());
    mStop = false;
    mWriteCounts.clear();
    mProgress.clear();
    mSyncs.clear();
    mReadBack = 0;
    TPartialFile::setWriteObserver([this](int writes) { mWriteCounts << writes; });
    TPartialFile::setSyncObserver([this](TPartialFile::SyncKind kind, const QString &path) {
        mSyncs << (kind == TPartialFile::SyncKind::File ? QStringLiteral("file ")
                                                        : QStringLiteral("folder ")) +
                      path;
    });
    TPartialFile::setReadBackFilter([this](char *, qint64 size) { mReadBack += size; });
    QVERIFY(TestSupport::writeFile(destination(), OldContent));
    mLog = TestSupport::processLog();
}

void TestPenCopy::cleanup()
{
    // The seams are the process's: none may reach into the next test.
    TPartialFile::setWriteObserver({});
    TPartialFile::setSyncObserver({});
    TPartialFile::setReadBackFilter({});
    mPen.reset();
    mOther.reset();
    mVolume.reset();
    mSources.reset();
}

QString TestPenCopy::writeSource(const QByteArray &bytes)
{
    mSource = QDir(mSources->path()).filePath(Name);
    return TestSupport::writeFile(mSource, bytes) ? mSource : QString();
}

bool TestPenCopy::findOtherPen()
{
    mOther = std::make_unique<TestSupport::PenVolume>();
    if (!mOther->mount(PenSize))
        return false;
    const QString root = mOther->rootPath();
    mPen->setVolumeProvider([root] { return QList<TVolume>{{root, QString(), true}}; });
    return mPen->detectPen() && mPen->bookFolderPath() == QDir(mOther->bookFolderPath()).absolutePath();
}

TPenCopy::Outcome TestPenCopy::run(TPenCopy &copy, const std::function<void(qint64, qint64)> &onChunk,
                                   const std::function<bool()> &superseded)
{
    return copy.run(
        [&](qint64 copied, qint64 total) {
            mProgress << copied;
            if (onChunk)
                onChunk(copied, total);
        },
        superseded);
}

void TestPenCopy::verifiedCopyLandsWhole_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Expect>("expect");

    QTest::newRow("several chunks and a short one, hashed as written") << 3 * Chunk + 123 << NothingExpected;
    QTest::newRow("against the expected MD5") << 3 * Chunk + 123 << ExpectedMD5;
    // More than one buffer of the read-back, compared with the source as it goes.
    QTest::newRow("compared with the verified source") << qint64(1024 * 1024 + 7) << ComparedWithSource;
    QTest::newRow("empty file, compared with its source") << qint64(0) << ComparedWithSource;
    QTest::newRow("exactly the pen's free space") << AllFreeSpace << ExpectedMD5;
}

// The copy replaces the old file with the whole new one, read back from the pen in full, and
// makes its name durable: the file, then its folder.
void TestPenCopy::verifiedCopyLandsWhole()
{
    QFETCH(qint64, size);
    QFETCH(Expect, expect);
    if (size == AllFreeSpace)
        size = TPenLocation::freeBytes(mVolume->rootPath());
    const QByteArray bytes = noise(size, 7);
    QVERIFY(!writeSource(bytes).isEmpty());
    TPenCopy copy = makeCopy();
    if (expect != NothingExpected)
        copy.setExpected(md5Hex(bytes),
                         expect == ComparedWithSource ? TPartialFile::identity(mSource) : QString());

    QCOMPARE(run(copy, {}), TPenCopy::Outcome::Copied);
    QCOMPARE(TestSupport::md5Of(destination()), md5Hex(bytes));
    QCOMPARE(QFileInfo(destination()).size(), size);
    QCOMPARE(copy.md5(), md5Hex(bytes));
    QCOMPARE(mReadBack, size);
    QCOMPARE(mProgress.isEmpty() ? qint64(0) : mProgress.last(), size);
    QCOMPARE(mSyncs, (QList<QString>{"file " + destination(), "folder " + QDir(folder()).absolutePath()}));
    QCOMPARE(entries(folder()), QStringList{Name});
    QCOMPARE(mWriteCounts, (QList<int>{1, 0}));
    QVERIFY2(mLog.contains("Successfully copied " + mSource + " to " + destination()),
             qPrintable(mLog.dump()));
}

void TestPenCopy::nothingWritten_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<TPenCopy::Outcome>("outcome");
    QTest::addColumn<QString>("log");

    QTest::newRow("one byte more than the pen's free space")
        << OneByteTooMany << TPenCopy::Outcome::OutOfSpace << "Not enough space for copy";
    QTest::newRow("source replaced since it was verified")
        << SourceReplaced << TPenCopy::Outcome::Failed << "the file changed after it was verified";
    // A book folder in the left-behind mount folder would take the file, but it is on the
    // computer's disk.
    QTest::newRow("pen pulled, its mount folder left behind")
        << PenPulled << TPenCopy::Outcome::Failed << "Pen volume not present, not writing";
    QTest::newRow("another pen found in its place")
        << OtherPenFound << TPenCopy::Outcome::Failed << "Pen volume not present, not writing";
}

// A copy refused before it begins opens no partial file anywhere and leaves the pen as it was.
void TestPenCopy::nothingWritten()
{
    QFETCH(Refusal, refusal);
    QFETCH(TPenCopy::Outcome, outcome);
    QFETCH(QString, log);
    const qint64 size =
        refusal == OneByteTooMany ? TPenLocation::freeBytes(mVolume->rootPath()) + 1 : Chunk + 5;
    const QByteArray bytes = noise(size, 11);
    QVERIFY(!writeSource(bytes).isEmpty());
    TPenCopy copy = makeCopy();
    copy.setExpected(md5Hex(bytes), TPartialFile::identity(mSource));
    const QString content = QDir(mVolume->contentPath()).filePath(QStringLiteral("$mivo"));
    QString elsewhere; // where the copy would have landed had it not been refused
    switch (refusal) {
    case SourceReplaced:
        QVERIFY(replace(mSource, noise(size, 12)));
        break;
    case PenPulled:
        QVERIFY(mVolume->unplug());
        QVERIFY(QDir().mkpath(folder()));
        elsewhere = folder();
        break;
    case OtherPenFound:
        QVERIFY(findOtherPen());
        elsewhere = mOther->bookFolderPath();
        break;
    default:
        break;
    }

    QCOMPARE(run(copy, {}), outcome);
    QCOMPARE(mWriteCounts, QList<int>());
    QCOMPARE(mProgress, QList<qint64>());
    QCOMPARE(TestSupport::readFile(QDir(content).filePath(Name)), OldContent);
    QCOMPARE(entries(content), QStringList{Name});
    if (!elsewhere.isEmpty())
        QCOMPARE(entries(elsewhere), QStringList());
    QVERIFY2(mLog.contains(log), qPrintable(mLog.dump()));
}

void TestPenCopy::abandonedCopyKeepsOldFile_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("chunks"); // written before the copy gives up
    QTest::addColumn<QString>("log");

    QTest::newRow("source differs from the expected MD5") << SourceDiffersFromMD5 << 4 << ": md5 ";
    QTest::newRow("pen reads back other bytes, hashed") << PenReadsBackOtherBytesHashed << 4 << ": md5 ";
    QTest::newRow("pen reads back other bytes, compared with the source")
        << PenReadsBackOtherBytesCompared << 4 << ": what the pen reads back differs from the verified file";
    // The bytes agree; only the source's identity, asked again before the rename, tells.
    QTest::newRow("source replaced by the same bytes during the copy")
        << SourceReplacedDuringCopy << 4 << ": the file changed after it was verified";
    // A stop or a deleted book ends the writing at once, not after the whole file.
    QTest::newRow("stop flag after the first chunk")
        << StopAfterFirstChunk << 1 << "Copy operation stopped for";
    QTest::newRow("stop flag during the read-back")
        << StopDuringReadBack << 4 << "Copy operation stopped for";
    QTest::newRow("superseded after the first chunk") << SupersededAfterFirstChunk << 1 << QString();
    QTest::newRow("superseded after the last chunk, before the read-back")
        << SupersededAfterLastChunk << 4 << QString();
    QTest::newRow("rename guard refuses") << RenameRefused << 4 << ": its book was deleted, not replacing";
    QTest::newRow("another pen found during the copy")
        << OtherPenFoundDuringCopy << 4 << "Pen volume not present, not writing";
}

// A copy that began to write and then gives up never reaches the destination's name: the old
// file is the very same file as before, and the partial file is gone.
void TestPenCopy::abandonedCopyKeepsOldFile()
{
    QFETCH(Fault, fault);
    QFETCH(int, chunks);
    QFETCH(QString, log);
    const QByteArray bytes = noise(3 * Chunk + 123, 21); // four chunks
    QVERIFY(!writeSource(bytes).isEmpty());
    const QString oldIdentity = TPartialFile::identity(destination());
    QVERIFY(!oldIdentity.isEmpty());

    TPenCopy copy = makeCopy();
    const bool hashed = fault == SourceDiffersFromMD5 || fault == PenReadsBackOtherBytesHashed;
    copy.setExpected(fault == SourceDiffersFromMD5 ? md5Hex(noise(bytes.size(), 22)) : md5Hex(bytes),
                     hashed ? QString() : TPartialFile::identity(mSource));
    if (fault == PenReadsBackOtherBytesHashed || fault == PenReadsBackOtherBytesCompared) {
        TPartialFile::setReadBackFilter([](char *data, qint64 size) {
            if (size > 0)
                data[size / 2] = char(data[size / 2] ^ 0x20);
        });
    } else if (fault == StopDuringReadBack) {
        TPartialFile::setReadBackFilter([this](char *, qint64) { mStop = true; });
    } else if (fault == RenameRefused) {
        copy.setRenameGuard([](const std::function<void()> &) { return false; });
    }
    bool superseded = false;
    bool found = true;
    const auto onChunk = [&](qint64 copied, qint64 total) {
        const bool first = copied == Chunk;
        const bool last = copied == total;
        if (first && fault == StopAfterFirstChunk)
            mStop = true;
        if ((first && fault == SupersededAfterFirstChunk) || (last && fault == SupersededAfterLastChunk))
            superseded = true;
        if (first && fault == OtherPenFoundDuringCopy)
            found = findOtherPen();
        if (last && fault == SourceReplacedDuringCopy)
            found = replace(mSource, bytes);
    };

    QCOMPARE(run(copy, onChunk, [&] { return superseded; }), TPenCopy::Outcome::Failed);
    QVERIFY(found);
    QCOMPARE(mProgress.size(), chunks);
    QCOMPARE(TPartialFile::identity(destination()), oldIdentity);
    QCOMPARE(TestSupport::readFile(destination()), OldContent);
    QCOMPARE(entries(folder()), QStringList{Name});
    if (mOther)
        QCOMPARE(entries(mOther->bookFolderPath()), QStringList());
    // The write began and is no longer counted: the pen is not left "being written".
    QCOMPARE(mWriteCounts, (QList<int>{1, 0}));
    QCOMPARE(mSyncs, QList<QString>());
    if (!log.isEmpty())
        QVERIFY2(mLog.contains(log), qPrintable(mLog.dump()));
    QVERIFY(!mLog.contains("Successfully copied"));
}

MIVO_TEST_MAIN_WITH_VOLUMES(TestPenCopy, QCoreApplication)

#include "tst_pencopy.moc"
