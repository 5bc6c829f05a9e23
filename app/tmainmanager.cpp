#include "app/tmainmanager.h"

#include "app/core/tcore.h"
#include "app/core/tlogger.h"
#include "filesystem/tfilemanager.h"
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

void registerMivoMetaTypes()
{
    registerBookMetaTypes();
    registerNetworkMetaTypes();
    qRegisterMetaType<std::shared_ptr<TFileOperation>>("std::shared_ptr<TFileOperation>");
    qRegisterMetaType<TVersionInfo>("TVersionInfo");
    qRegisterMetaType<TServerStatus>("TServerStatus");
    qRegisterMetaType<TMainManagerNotificationType>("TMainManagerNotificationType");
}

TMainManager::TMainManager(const Config &config) : mConfig(config)
{
    mLibrary = new TLibrary;
    mLibraryThread = new QThread;
    mLibrary->moveToThread(mLibraryThread);
    mLibrary->setRetryInterval(config.libraryRetryMs);
    mNetworkManager = new TNetworkManager(config.network);
    mNetworkThread = new QThread;
    mNetworkManager->moveToThread(mNetworkThread);
    mFileManager = new TFileManager;
    mFileThread = new QThread;
    mFileManager->moveToThread(mFileThread);

    registerMivoMetaTypes();

    mDrivePoll.setSingleShot(true);
    connect(&mDrivePoll, &QTimer::timeout, this, &TMainManager::pollDrive);
    connectWorkers();
}

TMainManager::~TMainManager()
{
    // A copy, MD5 or read-back under way ends after its current chunk instead of running to
    // its end while the program waits to quit; the partial file is removed as it stops.
    mFileManager->setStopFlag(true);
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

    connect(mLibraryThread, &QThread::started, library, &TLibrary::startup);
    connect(mNetworkThread, &QThread::started, network, &TNetworkManager::init);
    connect(library, &TLibrary::sendNetworkRequest, network, &TNetworkManager::appendRequest);
    connect(library, &TLibrary::sendFileOperation, files, &TFileManager::appendOperation);
    connect(network, &TNetworkManager::sendFileOperation, files, &TFileManager::appendOperation);
    connect(network, &TNetworkManager::bookResponseReady, library, &TLibrary::parseNetworkResponse);
    connect(network, &TNetworkManager::serverStatusSignal, this, &TMainManager::connectionStatus);
    connect(network, &TNetworkManager::bookDataReceived, library, &TLibrary::updateBookProgressBar);
    connect(network, &TNetworkManager::bookDataReceived, this, &TMainManager::updateControlPanel);
    connect(files, &TFileManager::bookFileCopyProgress, library, &TLibrary::updateBookProgressBar);
    connect(files, &TFileManager::bookFileCopyProgress, this, &TMainManager::updateControlPanel);
    connect(files, &TFileManager::fileOperationReady, library, &TLibrary::parseFileOperationResult);
    connect(files, &TFileManager::fileOperationReady, this, &TMainManager::parseUpdateResult);
    connect(network, &TNetworkManager::systemFileDataReceived, this, &TMainManager::systemDownloadProgress);
    connect(this, &TMainManager::deleteBook, library, &TLibrary::deleteBook);
    connect(this, &TMainManager::deleteBook, network, &TNetworkManager::deleteBook);
    connect(this, &TMainManager::deleteBook, files, &TFileManager::deleteBook);
    connect(network, &TNetworkManager::isBusy, this, &TMainManager::setNetworkBusy);
    connect(files, &TFileManager::isBusy, this, &TMainManager::setFileSystemBusy);
    connect(this, &TMainManager::checkSystemFiles, files, &TFileManager::checkSystemFiles);
    connect(files, &TFileManager::systemFileMissing, network, &TNetworkManager::downloadSystemFile);
    connect(this, &TMainManager::checkVersion, network, &TNetworkManager::downloadVersionInfo);
    connect(this, &TMainManager::checkVersion, network, &TNetworkManager::downloadCDFSInfo);
    connect(network, &TNetworkManager::versionInfo, this, &TMainManager::receiveVersionInfo);
    connect(network, &TNetworkManager::cdfsInfo, this, &TMainManager::receiveCDFSInfo);
    connect(this, &TMainManager::downloadUpdate, network, &TNetworkManager::downloadUpdate);
    connect(network, &TNetworkManager::updateDataReceived, this, &TMainManager::updateProgress);
    connect(files, &TFileManager::updateCopyProgress, this, &TMainManager::updateProgress);
    connect(files, &TFileManager::updateMD5Ready, this, &TMainManager::checkUpdateMD5);
    connect(this, &TMainManager::copyCDFSUpdate, files, &TFileManager::copyCDFSUpdate);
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
    connect(files, &TFileManager::deleteBookOperationComplete, this, &TMainManager::deleteBookFinished);
    connect(files, &TFileManager::outOfSpace, this, &TMainManager::outOfSpace);
}

void TMainManager::start()
{
    TCore *core = TCore::instance();
    QString message;
    if (core->penRootPath().isEmpty()) {
        driveConnected = false;
        message = QObject::tr("&Could not find Mivo pen. \nIf it is already connected, try to reconnect.");
    } else if (core->bookFolderPath().isEmpty()) {
        driveConnected = false;
        message =
            QStringLiteral("Could not find or create book folder. \n Try to reconnect. \n If the problem "
                           "persists, the pen may be broken");
    } else {
        driveConnected = true;
    }
    if (!driveConnected)
        emit suspendApp(true, QObject::tr("&Error"), message);

    mLibrary->driveConnected = driveConnected;
    mLibraryThread->start();
    mNetworkThread->start();
    mFileThread->start();

    mDrivePoll.start(mConfig.drivePollMs);
    emit checkVersion();
    if (driveConnected)
        emit checkSystemFiles();
    removeOldInstallers();
}

void TMainManager::removeOldInstallers()
{
    // Installers kept for an earlier update have done their work by the time the program runs
    // again (on Windows a folder still in use simply stays).
    static const QRegularExpression name(QStringLiteral("^mivo-update-[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    const QStringList folders =
        temp.entryList({QStringLiteral("mivo-update-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders) {
        if (!name.match(folder).hasMatch())
            continue;
        if (QDir(temp.filePath(folder)).removeRecursively())
            TLogger::instance()->core(QStringLiteral("Removed old update folder ") + temp.filePath(folder));
    }
}

void TMainManager::pollDrive()
{
    TCore *core = TCore::instance();
    core->detectPen();
    const bool absent = core->penRootPath().isEmpty() || core->bookFolderPath().isEmpty();
    if (absent && driveConnected) {
        driveConnected = false;
        emit isDriveConnected(false);
        mFileManager->setStopFlag(true);
        emit suspendManagers();
        emit suspendApp(true, QObject::tr("&Error"),
                        QObject::tr("&Mivo pen has been disconnected, reconnect it to continue."));
    } else if (!absent && !driveConnected) {
        driveConnected = true;
        // The store follows the pen: a pen plugged in after the start (or another pen) brings
        // its own settings, its serial number and language with them. The same pen back gets
        // what was changed while it was away, kept in memory until now.
        if (core->adoptPenSettings()) {
            core->buildLanguageList();
            core->setLanguage(core->currentLanguage());
        }
        emit isDriveConnected(true);
        if (!libraryResetPending && !fileManagerResetPending && !networkResetPending)
            resetManagers();
        emit suspendApp(false, QString(), QString());
    }
    mDrivePoll.start(mConfig.drivePollMs);
}

void TMainManager::resetManagers()
{
    if (libraryResetPending || fileManagerResetPending || networkResetPending)
        return;
    mFileManager->setStopFlag(true);
    fileManagerResetPending = true;
    networkResetPending = true;
    libraryResetPending = true;
    emit resetSignal();
}

void TMainManager::finishResetIfDone()
{
    if (libraryResetPending || fileManagerResetPending || networkResetPending)
        return;
    mFileManager->setStopFlag(false);
    emit restartSignal();
    emit checkSystemFiles();
}

void TMainManager::libraryResetComplete()
{
    if (!libraryResetPending)
        return;
    libraryResetPending = false;
    finishResetIfDone();
}

void TMainManager::networkResetComplete()
{
    if (!networkResetPending)
        return;
    networkResetPending = false;
    finishResetIfDone();
}

void TMainManager::fileManagerResetComplete()
{
    if (!fileManagerResetPending)
        return;
    fileManagerResetPending = false;
    finishResetIfDone();
}

void TMainManager::setNetworkBusy(bool val)
{
    networkBusy = val;
    emit isSynchronising(val && fileSystemBusy);
}

void TMainManager::setFileSystemBusy(bool val)
{
    fileSystemBusy = val;
    emit isSynchronising(networkBusy && val);
}

void TMainManager::outOfSpace(int id)
{
    if (id == -1 || outOfSpaceNotified)
        return;
    outOfSpaceNotified = true;
    emit notification(TMainManagerNotificationType::OutOfSpace, QString::number(id));
}

void TMainManager::deleteBookFinished(int id, bool successful)
{
    if (successful)
        outOfSpaceNotified = false;
    else
        emit notification(TMainManagerNotificationType::DeleteFailed, QString::number(id));
    emit updateControlPanel();
}

// ---- program and pen updates ------------------------------------------------------------

namespace
{
const QRegularExpression &versionPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\d+(\\.\\d+)*$"));
    return re;
}
#ifdef Q_OS_WIN
// The per-run temporary folder goes when the program quits, which may be before the
// installer has even opened its own file: the verified installer moves to a folder of its own
// in the system's temporary folder first, which outlives this run.
QString keepInstaller(const QString &path)
{
    QTemporaryDir folder(QDir(QDir::tempPath()).filePath(QStringLiteral("mivo-update-XXXXXX")));
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false);
    const QString target = QDir(folder.path()).filePath(QFileInfo(path).fileName());
    if (!QFile::rename(path, target) && !QFile::copy(path, target))
        return QString();
    return target;
}
#endif

const QRegularExpression &penImagePattern()
{
    static const QRegularExpression re(QStringLiteral(".*(0[01])\\.iso$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}
} // namespace

bool TMainManager::isNewerVersion(const QString &local, const QString &server)
{
    TLogger *log = TLogger::instance();
    if (!versionPattern().match(local).hasMatch()) {
        log->core(QStringLiteral("Local version has invalid format") + local);
        return true;
    }
    if (!versionPattern().match(server).hasMatch()) {
        log->core(QStringLiteral("Server version has invalid format") + server);
        return false;
    }
    const QStringList localParts = local.split(QLatin1Char('.'));
    const QStringList serverParts = server.split(QLatin1Char('.'));
    const qsizetype count = qMax(localParts.size(), serverParts.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Parts are compared as numbers; very long digit runs compare by length first.
        QString l = i < localParts.size() ? localParts.at(i) : QStringLiteral("0");
        QString s = i < serverParts.size() ? serverParts.at(i) : QStringLiteral("0");
        while (l.size() > 1 && l.startsWith(QLatin1Char('0')))
            l.remove(0, 1);
        while (s.size() > 1 && s.startsWith(QLatin1Char('0')))
            s.remove(0, 1);
        if (l.size() != s.size())
            return l.size() < s.size();
        if (l != s)
            return l < s;
    }
    return false;
}

void TMainManager::receiveVersionInfo(TVersionInfo info)
{
    appVersionInfo = info;
    if (!isNewerVersion(TCore::appVersion(), info.version))
        return;
#ifdef Q_OS_WIN
    emit updateAvailable(info);
#else
    // The server offers a Windows installer; elsewhere the program is updated by its package.
    TLogger::instance()->core(
        QStringLiteral("Program update %1 is a Windows installer; not offered on this platform")
            .arg(info.version));
#endif
}

void TMainManager::receiveCDFSInfo(TVersionInfo info)
{
    cdfsVersionInfo = info;
    if (isNewerVersion(TCore::instance()->cdfsVersion(), info.version))
        emit updateAvailable(info);
}

void TMainManager::updateClicked(TVersionInfo info)
{
#ifndef Q_OS_WIN
    // Nothing downloaded here is ever started: a program offer is not followed at all.
    if (info.kind == TVersionKind::Program) {
        TLogger::instance()->core(
            QStringLiteral("Program update %1 is a Windows installer; not offered on this platform")
                .arg(info.version));
        return;
    }
#endif
    emit downloadUpdate(info);
}

void TMainManager::checkUpdateMD5(std::shared_ptr<TFileOperation> operation)
{
    if (!operation)
        return;
    TLogger *log = TLogger::instance();
    const QString computed = operation->parameters.md5.value_or(QString());
    const TVersionInfo info = operation->parameters.versionInfo;
    const QString path = operation->path;

    // An empty result means the file could not be read: it never counts as verified.
    if (!computed.isEmpty() && computed == info.md5Checksum) {
        if (info.kind == TVersionKind::Program) {
#ifdef Q_OS_WIN
            const QFileInfo file(path);
            if (file.exists() && file.isFile() &&
                file.fileName().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
                const QString installer = keepInstaller(path);
                if (!installer.isEmpty() && QProcess::startDetached(installer, {})) {
                    log->core(QStringLiteral("Update process started, closing instance"));
                    QCoreApplication::quit();
                } else {
                    log->core(QStringLiteral("Could not launch update process"));
                    emit appUpdateFailed();
                }
            } else {
                log->core(QStringLiteral("Downloaded update file is not an executable"));
                emit appUpdateFailed();
            }
#else
            log->core(QStringLiteral("Program update %1 is a Windows installer; not offered on this platform")
                          .arg(info.version));
            emit appUpdateFailed();
#endif
        } else if (penImagePattern().match(path).hasMatch()) {
            emit copyCDFSUpdate(path, info.md5Checksum);
        } else {
            log->core(QStringLiteral("Invalid file type for cdfs update: ") + path);
            emit cdfsUpdateFinished(false);
        }
        return;
    }
    if (info.kind == TVersionKind::CDFSImage) {
        log->core(QStringLiteral("CDFS update file md5 does not coincide with version_info: ") + computed +
                  QStringLiteral("  ") + info.md5Checksum);
        emit cdfsUpdateFinished(false);
    } else if (info.kind == TVersionKind::Program) {
        log->core(QStringLiteral("App update file md5 does not coincide with version_info: ") + computed +
                  QStringLiteral("  ") + info.md5Checksum);
        emit appUpdateFailed();
    }
}

void TMainManager::parseUpdateResult(std::shared_ptr<TFileOperation> operation)
{
    if (!operation || operation->kind != TFileOperationType::CopyCDFSUpdate)
        return;
    const QRegularExpressionMatch m = penImagePattern().match(operation->path);
    if (operation->success && m.hasMatch()) {
        TCore *core = TCore::instance();
        core->setSetting(TSettingKey::ActiveCDFS, QString::number(m.captured(1).toInt()));
        core->setSetting(TSettingKey::CDFSVersion, cdfsVersionInfo.version);
        emit cdfsUpdateFinished(true);
        return;
    }
    emit cdfsUpdateFinished(false);
}
