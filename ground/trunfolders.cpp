/*
 * Creates this run's temporary folder with a lock file inside it, answers the program folder and
 * version, and sweeps earlier runs' folders by testing their locks. The constructor takes the lock
 * once; if the folder could not be made there is no lock, and tempFolderPath reports the failure.
 * The mutex guards only the program folder set by tests.
 */
#include "ground/trunfolders.h"

#include "ground/tlogger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

TRunFolders::TRunFolders()
{
    mTempFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mivo-XXXXXX"));
    if (mTempFolder->isValid()) {
        mRunLock = std::make_unique<QLockFile>(mTempFolder->filePath(QLatin1String(RunLockName)));
        // With a stale time of 0, age never makes this lock stale, only the death of the process
        // that holds it; tryLock(0) does not wait.
        mRunLock->setStaleLockTime(0);
        mRunLock->tryLock(0);
    }
}

TRunFolders::~TRunFolders()
{
    // The lock is released, removing its file, before the folder is removed with its contents.
    mRunLock.reset();
    mTempFolder.reset();
}

QString TRunFolders::appDirPath() const
{
    {
        // The lock is dropped before QCoreApplication is asked, which gives an empty path when no
        // application object exists.
        QMutexLocker lock(&mMutex);
        if (!mAppDirPath.isEmpty())
            return mAppDirPath;
    }
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void TRunFolders::setAppDirPath(const QString &path)
{
    QMutexLocker lock(&mMutex);
    mAppDirPath = path;
}

QString TRunFolders::appVersion()
{
    return QStringLiteral("3.0.0");
}

QStringList TRunFolders::removeAbandonedTempFolders() const
{
    QStringList removed;
    const QDir temp(QDir::tempPath());
    const QString own = mTempFolder ? QFileInfo(mTempFolder->path()).absoluteFilePath() : QString();
    // Exactly what QTemporaryDir makes of "mivo-XXXXXX": six random letters.
    static const QRegularExpression name(QStringLiteral("^mivo-[A-Za-z]{6}$"));
    const QFileInfoList entries =
        temp.entryInfoList({QStringLiteral("mivo-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!name.match(entry.fileName()).hasMatch() || entry.absoluteFilePath() == own)
            continue;
#ifndef Q_OS_WIN
        // Folders owned by another user are left alone.
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        // Ours only when it holds our run lock, and abandoned only when no live process holds
        // that lock. A folder without it is someone else's (or a run in its first moment).
        const QString lockPath = QDir(entry.absoluteFilePath()).filePath(QLatin1String(RunLockName));
        if (!QFileInfo(lockPath).isFile())
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        // tryLock succeeds only when no live process holds the lock. It is released at once, so
        // the removal below takes the lock file with the folder.
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        if (QDir(entry.absoluteFilePath()).removeRecursively()) {
            removed.append(entry.absoluteFilePath());
            TLogger::instance()->core(QStringLiteral("Removed temporary folder of an earlier run: ") +
                                      entry.absoluteFilePath());
        }
    }
    return removed;
}

QString TRunFolders::tempFolderPath() const
{
    if (!mTempFolder || !mTempFolder->isValid()) {
        TLogger::instance()->core(QStringLiteral("Could not access temp folder!"));
        return QString();
    }
    return mTempFolder->path();
}
