/*
 * Gives tests a pen they can pull and put back: a size-limited tmpfs in a temporary folder holds
 * the pen's content, and a bind mount of that content is the pen's root. mount() builds both once
 * the process is in its private mount namespace. unplug() and replug() only remove and restore the
 * bind mount, and unmount(), also run by the destructor, undoes both. mMounted and mPlugged keep
 * each step from being repeated.
 */
#include "penvolume.h"

#include <QDir>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport
{

namespace
{
// A process-wide flag, set once the namespace has been entered, so a second call returns true at
// once.
bool &namespaceReady()
{
    static bool ready = false;
    return ready;
}
} // namespace

bool enterPrivateMountNamespace()
{
    if (namespaceReady())
        return true;
    if (geteuid() != 0)
        return false;
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Keep our mounts from propagating back to the host.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    namespaceReady() = true;
    return true;
}

bool canMountVolumes()
{
    return namespaceReady();
}

PenVolume::~PenVolume()
{
    unmount();
}

// Layout inside the temporary folder: "backing" holds the tmpfs, "backing/pen" is the pen's
// content, and "root" is where that content is bind-mounted as the pen's root.
bool PenVolume::mount(qint64 sizeBytes, bool withBookFolder)
{
    // A second mount() first tears down the earlier volume and makes a new temporary folder, so
    // the pen starts empty.
    unmount();
    if (!canMountVolumes())
        return false;
    mDir = std::make_unique<QTemporaryDir>();
    mMountPoint.clear();
    if (!mDir->isValid())
        return false;
    QDir dir(mDir->path());
    dir.mkdir(QStringLiteral("backing"));
    dir.mkdir(QStringLiteral("root"));
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    const QByteArray backing = QFile::encodeName(dir.filePath(QStringLiteral("backing")));
    // sizeBytes becomes tmpfs's size= option, so writes beyond it fail.
    if (::mount("tmpfs", backing.constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    // Set before the bind mount, so a failing replug still leaves the backing tmpfs for unmount()
    // to remove.
    mMounted = true;
    QDir(dir.filePath(QStringLiteral("backing"))).mkdir(QStringLiteral("pen"));
    if (!replug())
        return false;
    if (withBookFolder)
        QDir(rootPath()).mkdir(QStringLiteral("$mivo"));
    return true;
}

bool PenVolume::unplug()
{
    if (!mPlugged)
        return false;
    const QByteArray target = QFile::encodeName(rootPath());
    // MNT_DETACH removes the root at once, even while files on it are open.
    if (::umount2(target.constData(), MNT_DETACH) != 0)
        return false;
    mPlugged = false;
    return true;
}

bool PenVolume::replug()
{
    if (!mMounted || mPlugged)
        return false;
    const QByteArray source = QFile::encodeName(QDir(mDir->path()).filePath(QStringLiteral("backing/pen")));
    const QByteArray target = QFile::encodeName(rootPath());
    if (::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return false;
    mPlugged = true;
    return true;
}

void PenVolume::unmount()
{
    if (mPlugged)
        unplug();
    if (mMounted) {
        const QByteArray backing = QFile::encodeName(QDir(mDir->path()).filePath(QStringLiteral("backing")));
        ::umount2(backing.constData(), MNT_DETACH);
        mMounted = false;
    }
}

bool PenVolume::replugAt(const QString &mountFolder)
{
    if (!mMounted || mPlugged)
        return false;
    // Kept even if the bind mount then fails, so rootPath() names the new folder from here on.
    mMountPoint = mountFolder;
    return replug();
}

QString PenVolume::rootPath() const
{
    if (!mMountPoint.isEmpty())
        return mMountPoint;
    return mDir ? QDir(mDir->path()).filePath(QStringLiteral("root")) : QString();
}

QString PenVolume::contentPath() const
{
    return mDir ? QDir(mDir->path()).filePath(QStringLiteral("backing/pen")) : QString();
}

QString PenVolume::bookFolderPath() const
{
    return mDir ? QDir(rootPath()).filePath(QStringLiteral("$mivo")) : QString();
}

} // namespace TestSupport
