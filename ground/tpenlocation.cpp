#include "ground/tpenlocation.h"
#include "ground/tground_p.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <sys/statvfs.h>
#endif

using namespace TGroundPrivate;

quint64 TGroundPrivate::deviceId(const QString &path)
{
    // The nearest entry that exists: a file about to be created lies on its folder's volume.
    QFileInfo info(path);
    QString existing = info.absoluteFilePath();
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QString parent = QFileInfo(existing).absolutePath();
        if (parent == existing)
            return 0;
        existing = parent;
    }
    if (existing.isEmpty())
        return 0;
#ifdef Q_OS_WIN
    const QByteArray device = QStorageInfo(existing).device();
    return device.isEmpty() ? 0 : qHash(device) | 1;
#else
    struct stat st;
    if (::stat(QFile::encodeName(existing).constData(), &st) != 0)
        return 0;
    return quint64(st.st_dev) + 1; // + 1: 0 stands for "no device"
#endif
}

TPenLocation::TPenLocation(VolumeProvider provider)
    : mProvider(std::move(provider))
{
}

void TPenLocation::setVolumeProvider(VolumeProvider provider)
{
    QMutexLocker lock(&mMutex);
    mProvider = std::move(provider);
}

QList<TVolume> TPenLocation::mountedVolumes() const
{
    VolumeProvider provider;
    {
        QMutexLocker lock(&mMutex);
        provider = mProvider;
    }
    if (provider)
        return provider();
    QList<TVolume> volumes;
    const QList<QStorageInfo> infos = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : infos)
        volumes.append({info.rootPath(), info.name(), info.isValid()});
    return volumes;
}

QString TPenLocation::findPenRoot() const
{
    const QList<TVolume> volumes = mountedVolumes();
    for (const TVolume &volume : volumes) {
        if (!volume.valid)
            continue;
        const bool byLabel = volume.label.contains(PenLabel) && !volume.label.contains(CdfsLabel);
        if (byLabel || QFileInfo::exists(QDir(volume.rootPath).filePath(BookFolderName)))
            return volume.rootPath;
    }
    return QString();
}

bool TPenLocation::detectPen()
{
    const QString root = findPenRoot();
    if (root.isEmpty()) {
        QMutexLocker lock(&mMutex);
        mPenRootPath.clear();
        mPenDevice = 0;
        return false;
    }
    QDir rootDir(root);
    const QFileInfo folderInfo(rootDir.filePath(BookFolderName));
    // A file of that name is no book folder, and nothing may replace it: the pen is unusable.
    const bool usable = folderInfo.exists() ? folderInfo.isDir() : rootDir.mkdir(BookFolderName);
    const quint64 device = usable ? deviceId(root) : 0;
    QString folder;
    if (usable) {
        folder = root;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        folder = QDir(folder + BookFolderName).absolutePath();
    }
    QMutexLocker lock(&mMutex);
    mPenRootPath = root;
    mPenDevice = device;
    // The book folder of the last usable pen stays known while an unusable one is in.
    if (usable)
        mBookFolderPath = folder;
    return usable;
}

bool TPenLocation::isOnPen(const QString &path) const
{
    if (path.isEmpty())
        return false;
    const quint64 pen = penDevice();
    return pen != 0 && deviceId(path) == pen;
}

QString TPenLocation::penRootPath() const
{
    QMutexLocker lock(&mMutex);
    return mPenRootPath;
}

QString TPenLocation::bookFolderPath() const
{
    QMutexLocker lock(&mMutex);
    return mBookFolderPath;
}

quint64 TPenLocation::penDevice() const
{
    QMutexLocker lock(&mMutex);
    return mPenDevice;
}

namespace
{

struct VolumeFigures {
    qint64 total = -1;
    qint64 free = -1; // available to the user
};

VolumeFigures volumeFigures(const QString &path)
{
    VolumeFigures figures;
    if (path.isEmpty())
        return figures;
#ifdef Q_OS_WIN
    const QStorageInfo volume(path);
    if (volume.isValid()) {
        figures.total = volume.bytesTotal();
        figures.free = volume.bytesAvailable();
    }
#else
    // statvfs answers in one call; QStorageInfo reads the whole mount table first.
    struct statvfs st;
    if (::statvfs(QFile::encodeName(path).constData(), &st) == 0) {
        figures.total = qint64(st.f_blocks) * qint64(st.f_frsize);
        figures.free = qint64(st.f_bavail) * qint64(st.f_frsize);
    }
#endif
    return figures;
}

} // namespace

qint64 TPenLocation::totalBytes(const QString &path)
{
    return volumeFigures(path).total;
}

qint64 TPenLocation::freeBytes(const QString &path)
{
    return volumeFigures(path).free;
}

qint64 TPenLocation::availableBytes(const QString &path)
{
    const qint64 available = volumeFigures(path).free;
    return available < PenReserveBytes ? 0 : available - PenReserveBytes;
}

qint64 TPenLocation::usedBytes(const QString &path)
{
    // The reserve counts as used: used and available bytes add up to the total size.
    const VolumeFigures volume = volumeFigures(path);
    return volume.total - volume.free + PenReserveBytes;
}

QString TPenLocation::volumeIdentity(const QString &rootPath)
{
#ifdef Q_OS_WIN
    // The volume's GUID path names the volume, wherever it is mounted.
    return QString::fromUtf8(QStorageInfo(rootPath).device());
#else
    // The file system's UUID (a FAT volume's serial number) stays with the stick; the device
    // number is reused by the next stick plugged into the same port.
    const QString device = QFileInfo(QString::fromLocal8Bit(QStorageInfo(rootPath).device())).canonicalFilePath();
    if (!device.isEmpty()) {
        const QFileInfoList links = QDir(QStringLiteral("/dev/disk/by-uuid")).entryInfoList(QDir::System | QDir::Files);
        for (const QFileInfo &link : links) {
            if (link.canonicalFilePath() == device)
                return QStringLiteral("uuid:") + link.fileName();
        }
    }
    const quint64 id = deviceId(rootPath);
    return id == 0 ? QString() : QStringLiteral("device:") + QString::number(id);
#endif
}
