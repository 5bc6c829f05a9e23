#pragma once

#include "ground/tfileoperation.h"
#include "network/tnetworkmanager.h"
#include "ground/tserverstatus.h"
#include "app/tresetcycle.h"
#include "ground/tversioninfo.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QThread;
class TFileManager;
class TGround;
class TLibrary;

// User notifications that the main window turns into popups.
enum class TMainManagerNotificationType : int {
    OutOfSpace = 0,
    FileNotWritable = 1,
    DeleteFailed = 2,
    AppUpdateFailed = 3,
    PenUpdateFailed = 4,
    PenUpdateComplete = 5,
};
Q_DECLARE_METATYPE(TMainManagerNotificationType)

// Intervals the tests shorten; the defaults are the program's.
struct TMainManagerConfig {
    int drivePollMs = 2000;
    int libraryRetryMs = 10000;
    TNetworkManager::Config network;
};

// Coordinator between the main window and the three workers (library, network manager, file
// manager): owns them and one thread each, wires them, polls for the pen every 2 s, runs the
// reset cycle, turns worker events into notifications and runs the program and pen updates.
// Lives on the GUI thread; owns the workers and their threads. The GUI-side copy of the books
// (TBookModelMirror) belongs to the window, which attaches it to library()->publisher().
class TMainManager : public QObject
{
    Q_OBJECT
public:
    using Config = TMainManagerConfig;

    // The ground outlives the manager; its pieces are handed on to the workers.
    explicit TMainManager(TGround &ground, const Config &config = Config());
    TGround &ground() const { return mGround; }
    ~TMainManager() override;

    // Whether the pen was found at the last look (start or poll).
    bool driveConnected() const { return mDriveConnected; }
    // Whether the network or the file manager said it has work under way.
    bool workersBusy() const { return mNetworkBusy || mFileSystemBusy; }
    // The server's last program and pen-software offers.
    TVersionInfo appVersionInfo() const { return mAppVersionInfo; }
    TVersionInfo cdfsVersionInfo() const { return mCdfsVersionInfo; }

    TLibrary *library() const { return mLibrary; }
    TNetworkManager *networkManager() const { return mNetworkManager; }
    TFileManager *fileManager() const { return mFileManager; }

    void pollDrive();
    void resetManagers();
    // Before the pen is ejected: stops the queues, lets the file being written complete, writes
    // what the settings hold and flushes the pen's volume; then penQuiet(). The workers stay
    // suspended until the pen goes (or resetManagers() when it stays).
    void quietPen();
    // Whether the server's version (digits and dots) is newer than the local one.
    static bool isNewerVersion(const QString &local, const QString &server);

signals:
    void resetSignal();
    void restartSignal();
    void connectionStatus(TServerStatus status);
    void updateControlPanel();
    void suspendApp(bool suspend, QString messageTitle = QString(), QString message = QString());
    void notification(TMainManagerNotificationType type, QString text);
    void isSynchronising(bool val);
    void isDriveConnected(bool val);
    void updateAvailable(TVersionInfo info);
    void updateProgress(qlonglong received, qlonglong total);
    void appUpdateFailed();
    void systemDownloadProgress(qlonglong received, qlonglong total);
    void cdfsUpdateFinished(bool success);
    // The user's deletion of a book, for its owner, the library.
    void deleteBook(int id);
    void checkSystemFiles();
    // File work the manager decides itself: system files and updates that were fetched.
    void sendFileOperation(std::shared_ptr<TFileOperation> operation);
    void copyCDFSUpdate(QString path, QString md5);
    void checkVersion();
    void downloadUpdate(TVersionInfo info);
    void suspendManagers();
    // Files open for writing on the pen, as their count changes (from any worker's thread).
    void penWritesInProgress(int writes);
    // Whether the file manager has work that writes to the pen queued or under way.
    void penWorkPending(bool pending);
    // A book file's download progress, for the window's sync figures.
    void bookDataReceived(int id, qlonglong received, qlonglong total);
    // quietPen() is done: nothing is being written and the volume is flushed.
    void penQuiet();
    // On a metered connection, before more than 50 MB of large files: asked of the owner.
    void meteredQuestion(int books, qlonglong bytes);
    // The owner's answer, on to the network manager.
    void meteredAnswer(bool download);

public slots:
    void start();
    void setNetworkBusy(bool val);
    void setFileSystemBusy(bool val);
    void libraryResetComplete();
    void networkResetComplete();
    void fileManagerResetComplete();
    void outOfSpace(int id);
    void deleteBookFinished(int id, bool successful);
    // A missing system file was fetched: it goes onto the pen.
    void copySystemFile(QString path);
    // An update download ended: its MD5 is taken before anything is done with it.
    void checkUpdateDownload(QString path, TVersionInfo info);
    void checkUpdateMD5(std::shared_ptr<TFileOperation> operation);
    void parseUpdateResult(std::shared_ptr<TFileOperation> operation);
    void receiveVersionInfo(TVersionInfo info);
    void receiveCDFSInfo(TVersionInfo info);
    void updateClicked(TVersionInfo info);
    void answerMetered(bool download);

private:
    void connectWorkers();
    void removeOldInstallers();
    void resetComplete(TResetCycle::Worker worker);
    void workerQuiet();

    TGround &mGround;
    Config mConfig;
    bool mNetworkBusy = false;
    bool mFileSystemBusy = false;
    TResetCycle mReset;
    bool mDriveConnected = false;
    // The pen's volume while it is connected: another one at the next poll is a pen swapped
    // in between two polls, which counts as a pull followed by a new pen.
    quint64 mConnectedDevice = 0;
    bool mOutOfSpaceNotified = false;
    TVersionInfo mAppVersionInfo;
    TVersionInfo mCdfsVersionInfo;
    QThread *mLibraryThread = nullptr;
    TLibrary *mLibrary = nullptr;
    TNetworkManager *mNetworkManager = nullptr;
    QThread *mNetworkThread = nullptr;
    TFileManager *mFileManager = nullptr;
    QThread *mFileThread = nullptr;
    QTimer mDrivePoll;
    int mQuietWaits = 0; // workers still to answer quietPen()
};

// Registers every type that travels between the program's threads.
void registerMivoMetaTypes();
