#include "filemanagerfixture.h"

#include "testground.h"
#include "library/tbook.h"
#include "syncsetup.h"
#include "testenv.h"

#include <QTest>

void FileManagerFixture::initTestCase()
{
    if (!TestSupport::canMountVolumes())
        QSKIP("needs root for a private mount namespace");
    QVERIFY(mWork.isValid());
    // Before any pen is mounted, so the settings file (in the working folder) stays off the
    // volume whose free space the tests measure.
    QVERIFY(TestSupport::isolateFolders(mWork.path()));
    registerFileOperationMetaTypes();
    registerBookMetaTypes();
    TestSupport::ground();
}

void FileManagerFixture::init()
{
    mVolume = std::make_unique<TestSupport::PenVolume>();
    QVERIFY(TestSupport::mountDetectedPen(*mVolume, VolumeSize));
    mSources = std::make_unique<QTemporaryDir>();
    QVERIFY(mSources->isValid());
    mManager = new TFileManager(TestSupport::ground().pen(), TestSupport::ground().settings());
    mThread = new QThread;
    mManager->moveToThread(mThread);
    mProbe = std::make_unique<Probe>(mManager);
}

void FileManagerFixture::cleanup()
{
    mThread->quit();
    mThread->wait();
    // A test's seams must not reach into the next test.
    TPartialFile::setReadBackFilter({});
    TPartialFile::setSyncObserver({});
    delete mManager;
    delete mThread;
    mProbe.reset();
    mVolume.reset();
    mSources.reset();
    TestSupport::ground().pen().detectPen();
}
