/*
 * Builds the library, network manager and file manager, moves each onto a thread of its own, and
 * wires their signals to one another and to this manager, which stays on the thread that created
 * it. start() looks for the pen, starts the three threads and a single-shot poll timer that
 * pollDrive() rearms on every run. A pulled or swapped pen suspends the workers; a pen that comes
 * back runs the reset cycle, which TResetCycle counts until all three workers have answered and
 * then restarts them. quietPen() waits for the two writing workers before it saves the settings
 * and flushes the volume. The destructor stops file work, then quits and joins each thread before
 * deleting its worker.
 */
#include "app/tmainmanager.h"

#include "ground/tground.h"
#include "ground/tlogger.h"
#include "filesystem/tfilemanager.h"
#include "ground/tpartialfile.h"
#include "library/tbookmodelpublisher.h"
#include "library/tlibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

// Queued connections between threads copy their arguments, which needs each argument type known to
// the meta-type system; the constructor calls this before any worker can emit.
void registerMivoMetaTypes()
{
    registerBookMetaTypes();
    registerNetworkMetaTypes();
    qRegisterMetaType<std::shared_ptr<TFileOperation>>("std::shared_ptr<TFileOperation>");
    qRegisterMetaType<TVersionInfo>("TVersionInfo");
    qRegisterMetaType<TServerStatus>("TServerStatus");
    qRegisterMetaType<TMainManagerNotificationType>("TMainManagerNotificationType");
}

TMainManager::TMainManager(TGround &ground, const Config &config) : mGround(ground), mConfig(config)
{
    // Until start() runs this thread, calls queued to the library wait in its event queue. Setters
    // called directly here run before the thread exists.
    mLibrary = new TLibrary(ground);
    mLibraryThread = new QThread;
    mLibrary->moveToThread(mLibraryThread);
    mLibrary->setRetryInterval(config.libraryRetryMs);
    mNetworkManager = new TNetworkManager(ground.settings(), ground.folders(), ground.hardware(), config.network);
    mNetworkThread = new QThread;
    mNetworkManager->moveToThread(mNetworkThread);
    mFileManager = new TFileManager(ground.pen(), ground.settings());
    mFileThread = new QThread;
    mFileManager->moveToThread(mFileThread);

    registerMivoMetaTypes();

    // Single-shot, so pollDrive() chooses each next interval itself: the configured one, or 0
    // right after a swap.
    mDrivePoll.setSingleShot(true);
    connect(&mDrivePoll, &QTimer::timeout, this, &TMainManager::pollDrive);
    // These are default (auto) connections. Because each worker lives on another thread, every
    // signal that crosses threads is queued, and its slot runs on the receiver's thread.
    connectWorkers();
    // Every write to the pen goes through TPartialFile, on whichever thread: its count comes
    // here as a value, queued onto this thread.
    TPartialFile::setWriteObserver([this](int writes) {
        // The count is captured by value, so the writer's thread never touches this object; the
        // signal is emitted on this object's thread.
        QMetaObject::invokeMethod(
            this, [this, writes] { emit penWritesInProgress(writes); }, Qt::QueuedConnection);
    });
}

TMainManager::~TMainManager()
{
    // Cleared first because the observer captures this; a write that ends during shutdown then
    // cannot queue a call to an object being destroyed.
    TPartialFile::setWriteObserver({});
    // A copy, MD5 or read-back under way ends after its current chunk instead of running to
    // its end while the program waits to quit; the partial file is removed as it stops.
    mFileManager->setStopFlag(true);
    // quit() lets the thread's event loop end after the event it is handling. wait() blocks until
    // the loop returns, so no slot is still running when its worker is deleted below.
    for (QThread *thread : {mFileThread, mNetworkThread, mLibraryThread}) {
        if (thread->isRunning()) {
            thread->quit();
            thread->wait();
        }
    }
    delete mFileManager;
    delete mFileThread;
    delete mNetworkManager;
    delete mNetworkThread;
    delete mLibrary;
    delete mLibraryThread;
}

void TMainManager::connectWorkers()
{
    TLibrary *library = mLibrary;
    TNetworkManager *network = mNetworkManager;
    TFileManager *files = mFileManager;

    // Each worker's setup runs on its own thread, as the first thing after that thread starts.
    connect(mLibraryThread, &QThread::started, library, &TLibrary::startup);
    connect(mNetworkThread, &QThread::started, network, &TNetworkManager::init);
    connect(library, &TLibrary::sendNetworkRequest, network, &TNetworkManager::appendRequest);
    connect(library, &TLibrary::sendFileOperation, files, &TFileManager::appendOperation);
    connect(this, &TMainManager::sendFileOperation, files, &TFileManager::appendOperation);
    connect(network, &TNetworkManager::systemFileFetched, this, &TMainManager::copySystemFile);
    connect(network, &TNetworkManager::updateFetched, this, &TMainManager::checkUpdateDownload);
    connect(network, &TNetworkManager::bookResponseReady, library, &TLibrary::parseNetworkResponse);
    connect(network, &TNetworkManager::serverStatusSignal, this, &TMainManager::connectionStatus);
    connect(network, &TNetworkManager::bookDataReceived, library, &TLibrary::updateBookProgressBar);
    // Progress goes both to the library, for the book's bar, and to the window's control panel.
    connect(network, &TNetworkManager::bookDataReceived, this, &TMainManager::updateControlPanel);
    connect(files, &TFileManager::bookFileCopyProgress, library, &TLibrary::updateBookProgressBar);
    connect(files, &TFileManager::bookFileCopyProgress, this, &TMainManager::updateControlPanel);
    connect(files, &TFileManager::fileOperationReady, library, &TLibrary::parseFileOperationResult);
    // Every file-operation result reaches parseUpdateResult too; it ignores all kinds but
    // CopyCDFSUpdate.
    connect(files, &TFileManager::fileOperationReady, this, &TMainManager::parseUpdateResult);
    connect(network, &TNetworkManager::systemFileDataReceived, this, &TMainManager::systemDownloadProgress);
    connect(this, &TMainManager::deleteBook, library, &TLibrary::deleteBook);
    connect(library, &TLibrary::dropBookRequests, network, &TNetworkManager::dropBook);
    connect(network, &TNetworkManager::isBusy, this, &TMainManager::setNetworkBusy);
    connect(files, &TFileManager::isBusy, this, &TMainManager::setFileSystemBusy);
    // This starts a chain. The file manager reports each missing file, the network fetches it,
    // copySystemFile() queues the copy, and the file manager writes it to the pen.
    connect(this, &TMainManager::checkSystemFiles, files, &TFileManager::checkSystemFiles);
    connect(files, &TFileManager::systemFileMissing, network, &TNetworkManager::downloadSystemFile);
    connect(this, &TMainManager::checkVersion, network, &TNetworkManager::downloadVersionInfo);
    // A single checkVersion() asks for both the program and the pen-software version.
    connect(this, &TMainManager::checkVersion, network, &TNetworkManager::downloadCDFSInfo);
    connect(network, &TNetworkManager::versionInfo, this, &TMainManager::receiveVersionInfo);
    connect(network, &TNetworkManager::cdfsInfo, this, &TMainManager::receiveCDFSInfo);
    connect(this, &TMainManager::downloadUpdate, network, &TNetworkManager::downloadUpdate);
    connect(network, &TNetworkManager::meteredQuestion, this, &TMainManager::meteredQuestion);
    connect(this, &TMainManager::meteredAnswer, network, &TNetworkManager::answerMetered);
    connect(network, &TNetworkManager::updateDataReceived, this, &TMainManager::updateProgress);
    connect(files, &TFileManager::updateCopyProgress, this, &TMainManager::updateProgress);
    connect(files, &TFileManager::updateMD5Ready, this, &TMainManager::checkUpdateMD5);
    connect(this, &TMainManager::copyCDFSUpdate, files, &TFileManager::copyCDFSUpdate);
    // A reset fans out to all three workers. Their three completions below feed resetComplete(),
    // which restarts them once the last one has answered.
    connect(this, &TMainManager::resetSignal, library, &TLibrary::reset);
    connect(this, &TMainManager::resetSignal, network, &TNetworkManager::reset);
    connect(this, &TMainManager::resetSignal, files, &TFileManager::reset);
    connect(library, &TLibrary::resetComplete, this, &TMainManager::libraryResetComplete);
    connect(network, &TNetworkManager::resetComplete, this, &TMainManager::networkResetComplete);
    connect(files, &TFileManager::resetComplete, this, &TMainManager::fileManagerResetComplete);
    connect(this, &TMainManager::restartSignal, library, &TLibrary::restart);
    connect(this, &TMainManager::restartSignal, network, &TNetworkManager::restart);
    connect(this, &TMainManager::restartSignal, files, &TFileManager::restart);
    connect(this, &TMainManager::isDriveConnected, library, &TLibrary::setDriveConnected);
    connect(this, &TMainManager::suspendManagers, library, &TLibrary::suspend);
    connect(this, &TMainManager::suspendManagers, network, &TNetworkManager::suspend);
    connect(this, &TMainManager::suspendManagers, files, &TFileManager::suspend);
    connect(library, &TLibrary::bookDeleted, this, &TMainManager::deleteBookFinished);
    connect(files, &TFileManager::outOfSpace, this, &TMainManager::outOfSpace);
    connect(files, &TFileManager::penWorkPending, this, &TMainManager::penWorkPending);
    // Signal to signal: the network's figures are passed on unchanged to the manager's own
    // listeners.
    connect(network, &TNetworkManager::bookDataReceived, this, &TMainManager::bookDataReceived);
}

void TMainManager::quietPen()
{
    // A quiet already under way is not started twice; its penQuiet() answers this call too.
    if (mQuietWaits > 0)
        return;
    // One answer is expected from each of the two workers in the loop below; the network manager
    // is suspended but not waited for.
    mQuietWaits = 2;
    emit suspendManagers();
    // Queued behind the suspension on each writer's thread: it runs once the file that
    // worker is writing now is complete, and nothing new starts after it.
    for (QObject *worker : {static_cast<QObject *>(mFileManager), static_cast<QObject *>(mLibrary)}) {
        // The outer call runs the lambda on the worker's thread. The inner call brings the answer
        // back here, so mQuietWaits is only ever changed on this object's thread.
        QMetaObject::invokeMethod(
            worker,
            [this] { QMetaObject::invokeMethod(this, &TMainManager::workerQuiet, Qt::QueuedConnection); },
            Qt::QueuedConnection);
    }
}

void TMainManager::workerQuiet()
{
    // A stray answer with nothing pending is dropped. Otherwise only the last one goes on: 2
    // becomes 1 and returns, then 1 becomes 0 and proceeds.
    if (mQuietWaits == 0 || --mQuietWaits > 0)
        return;
    // A failed save is logged, but the flush and penQuiet() still follow.
    if (!mGround.settings().save())
        TLogger::instance()->core(QStringLiteral("Could not write settings before ejecting the pen"));
#ifdef Q_OS_UNIX
    // Whatever the system still holds for the pen's volume goes to it now.
    const QByteArray root = QFile::encodeName(mGround.pen().penRootPath());
    if (!root.isEmpty()) {
        // syncfs() needs a descriptor on the pen's file system. The root directory opened
        // read-only gives one without touching any file.
        const int fd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::syncfs(fd);
            ::close(fd);
        }
    }
#endif
    // Emitted even when the save or the flush failed.
    emit penQuiet();
}

void TMainManager::start()
{
    TPenLocation &pen = mGround.pen();
    QString message;
    // There are two failures: no pen found, or a pen without a usable book folder. Both leave the
    // drive disconnected and suspend the program.
    if (pen.penRootPath().isEmpty()) {
        mDriveConnected = false;
        message = QObject::tr("&Could not find Mivo pen. \nIf it is already connected, try to reconnect.");
    } else if (pen.bookFolderPath().isEmpty()) {
        mDriveConnected = false;
        message =
            QStringLiteral("Could not find or create book folder. \n Try to reconnect. \n If the problem "
                           "persists, the pen may be broken");
    } else {
        mDriveConnected = true;
        mConnectedDevice = pen.penDevice();
    }
    if (!mDriveConnected)
        emit suspendApp(true, QObject::tr("&Error"), message);

    // Written directly while the library's thread is not yet running, so startup(), which the
    // thread's started signal triggers, reads it.
    mLibrary->driveConnected = mDriveConnected;
    mLibraryThread->start();
    mNetworkThread->start();
    mFileThread->start();

    // The version check runs with or without a pen; the system files are checked only on a
    // connected pen.
    mDrivePoll.start(mConfig.drivePollMs);
    emit checkVersion();
    if (mDriveConnected)
        emit checkSystemFiles();
    removeOldInstallers();
}

void TMainManager::pollDrive()
{
    TPenLocation &pen = mGround.pen();
    pen.detectPen();
    // A pen without its book folder counts as absent, just as in start().
    bool absent = pen.penRootPath().isEmpty() || pen.bookFolderPath().isEmpty();
    // Another volume at the pen's place since the last poll: the pen was swapped too fast to
    // be seen gone. Suspend as for a pull; the next poll, at once, adopts the new one.
    const bool swapped = !absent && mDriveConnected && pen.penDevice() != mConnectedDevice;
    if (swapped)
        absent = true;
    if (absent && mDriveConnected) {
        mDriveConnected = false;
        emit isDriveConnected(false);
        // The stop flag is raised before the suspension, so a copy under way ends at its next
        // chunk rather than writing to a volume that is gone.
        mFileManager->setStopFlag(true);
        emit suspendManagers();
        emit suspendApp(true, QObject::tr("&Error"),
                        QObject::tr("&Mivo pen has been disconnected, reconnect it to continue."));
    } else if (!absent && !mDriveConnected) {
        mDriveConnected = true;
        mConnectedDevice = pen.penDevice();
        // The store follows the pen: a pen plugged in after the start (or another pen) brings
        // its own settings, its serial number and language with them. The same pen back gets
        // what was changed while it was away, kept in memory until now.
        if (mGround.settings().adoptPen())
            mGround.languages().setLanguage(mGround.languages().currentLanguage());
        emit isDriveConnected(true);
        // The workers are rebuilt for the returned pen before the window is unlocked.
        resetManagers();
        emit suspendApp(false, QString(), QString());
    }
    // Example: a swap is seen, so this poll suspends as for a pull. The next poll runs at 0 ms,
    // finds the pen present while mDriveConnected is false, and adopts the new one.
    mDrivePoll.start(swapped ? 0 : mConfig.drivePollMs);
}

void TMainManager::resetManagers()
{
    // While a cycle is running, a further request sends no second resetSignal.
    if (!mReset.begin())
        return;
    mFileManager->setStopFlag(true);
    emit resetSignal();
}

void TMainManager::resetComplete(TResetCycle::Worker worker)
{
    // Each worker clears its bit, Library 1, Network 2 and Files 4, out of 7: 7→6→4→0, and only
    // the answer that reaches 0 goes on. Duplicate answers are ignored.
    if (!mReset.complete(worker))
        return;
    // Lowered before restartSignal, so the restarted file manager runs operations instead of
    // stopping them at once. The system-file check queued after it runs after the restart, in the
    // same thread's queue order.
    mFileManager->setStopFlag(false);
    emit restartSignal();
    emit checkSystemFiles();
}

void TMainManager::libraryResetComplete()
{
    resetComplete(TResetCycle::Worker::Library);
}

void TMainManager::networkResetComplete()
{
    resetComplete(TResetCycle::Worker::Network);
}

void TMainManager::fileManagerResetComplete()
{
    resetComplete(TResetCycle::Worker::Files);
}

void TMainManager::setNetworkBusy(bool val)
{
    mNetworkBusy = val;
    // isSynchronising is true only while both workers report busy; it is re-emitted on every
    // report, even an unchanged one.
    emit isSynchronising(val && mFileSystemBusy);
}

void TMainManager::setFileSystemBusy(bool val)
{
    mFileSystemBusy = val;
    emit isSynchronising(mNetworkBusy && val);
}

void TMainManager::outOfSpace(int id)
{
    // -1 gives no notice. After one notice, further reports stay silent until a successful
    // deletion clears the flag in deleteBookFinished().
    if (id == -1 || mOutOfSpaceNotified)
        return;
    mOutOfSpaceNotified = true;
    emit notification(TMainManagerNotificationType::OutOfSpace, QString::number(id));
}

void TMainManager::deleteBookFinished(int id, bool successful)
{
    if (successful)
        mOutOfSpaceNotified = false;
    else
        emit notification(TMainManagerNotificationType::DeleteFailed, QString::number(id));
    // The panel is refreshed whether the deletion succeeded or not.
    emit updateControlPanel();
}

void TMainManager::answerMetered(bool download)
{
    // Re-emitted as meteredAnswer, which the constructor connects queued to the network manager's
    // thread.
    emit meteredAnswer(download);
}
