#include "penvolume.h"

#include <QDir>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestSupport {

namespace {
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

bool PenVolume::mount(qint64 sizeBytes, bool withBookFolder)
{
    unmount();
    if (!canMountVolumes())
        return false;
    mDir = std::make_unique<QTemporaryDir>();
    if (!mDir->isValid())
        return false;
    const QByteArray options = "size=" + QByteArray::number(sizeBytes);
    const QByteArray target = QFile::encodeName(mDir->path());
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, options.constData()) != 0)
        return false;
    mMounted = true;
    if (withBookFolder)
        QDir(mDir->path()).mkdir(QStringLiteral("$mivo"));
    return true;
}

void PenVolume::unmount()
{
    if (mMounted) {
        const QByteArray target = QFile::encodeName(mDir->path());
        ::umount2(target.constData(), MNT_DETACH);
        mMounted = false;
    }
}

QString PenVolume::rootPath() const
{
    return mDir ? mDir->path() : QString();
}

QString PenVolume::bookFolderPath() const
{
    return mDir ? QDir(mDir->path()).filePath(QStringLiteral("$mivo")) : QString();
}

} // namespace TestSupport
