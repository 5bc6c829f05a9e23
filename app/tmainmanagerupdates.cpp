// The program and pen updates of TMainManager: version announcements, the offer, the MD5 check
// of the download, and starting the installer or copying the pen image; and the system files
// fetched for the pen.
#include "app/tmainmanager.h"

#include "ground/tground.h"
#include "ground/tlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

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
    mAppVersionInfo = info;
    if (!isNewerVersion(TRunFolders::appVersion(), info.version))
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
    mCdfsVersionInfo = info;
    if (isNewerVersion(mGround.hardware().cdfsVersion(), info.version))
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

void TMainManager::copySystemFile(QString path)
{
    emit sendFileOperation(std::make_shared<TFileOperation>(path, TFileOperationType::CopySystemFile, 2));
}

void TMainManager::checkUpdateDownload(QString path, TVersionInfo info)
{
    auto operation = std::make_shared<TFileOperation>(path, TFileOperationType::UpdateMD5, 2);
    operation->parameters.versionInfo = info;
    TLogger::instance()->core(QStringLiteral("Sending md5 calculation request for update ") + path);
    emit sendFileOperation(operation);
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
        TPenSettings &settings = mGround.settings();
        settings.setValue(TSettingKey::ActiveCDFS, QString::number(m.captured(1).toInt()));
        settings.setValue(TSettingKey::CDFSVersion, mCdfsVersionInfo.version);
        // The update counts only once the pen records it: otherwise the pen would start the
        // old image and the program would offer the update again.
        if (settings.save()) {
            emit cdfsUpdateFinished(true);
            return;
        }
        TLogger::instance()->core(QStringLiteral("Could not record the pen update in the settings: ") +
                                  settings.filePath());
    }
    emit cdfsUpdateFinished(false);
}
