#include "filemanagerfixture.h"

#include "library/tbook.h"
#include "app/core/tcore.h"

#include <QTest>

void FileManagerFixture::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace");
    QVERIFY(mWork.isValid());
    for (const char *sub : {"data", "home", "tmp", "cwd"})
        QVERIFY(QDir(mWork.path()).mkpath(sub));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mWork.filePath("data")));
    qputenv("HOME", QFile::encodeName(mWork.filePath("home")));
    qputenv("TMPDIR", QFile::encodeName(mWork.filePath("tmp")));
    // Before any pen is mounted, so the settings file stays off the volume whose free space
    // the tests measure.
    QDir::setCurrent(mWork.filePath("cwd"));
    registerFileOperationMetaTypes();
    registerBookMetaTypes();
    TCore::instance();
}

void FileManagerFixture::init()
{
    mVolume = std::make_unique<TestSupport::PenVolume>();
    QVERIFY(mVolume->mount(VolumeSize));
    QVERIFY(TCore::instance()->detectPen());
    QCOMPARE(TCore::instance()->penRootPath(), mVolume->rootPath());
    mSources = std::make_unique<QTemporaryDir>();
    QVERIFY(mSources->isValid());
    mManager = new TFileManager;
    mThread = new QThread;
    mManager->moveToThread(mThread);
    mProbe = std::make_unique<Probe>(mManager);
}

void FileManagerFixture::cleanup()
{
    mThread->quit();
    mThread->wait();
    delete mManager;
    delete mThread;
    mProbe.reset();
    mVolume.reset();
    mSources.reset();
    TCore::instance()->detectPen();
}
