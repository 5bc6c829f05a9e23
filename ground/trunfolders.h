#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;
class QTemporaryDir;

// The run's folders: the program's own folder (where MivoHWA and the catalogues are looked
// for) and this run's temporary folder in TMPDIR, which holds a lock naming its process so that
// later runs can tell an abandoned folder from a live one. Any thread.
class TRunFolders
{
public:
    TRunFolders();
    ~TRunFolders();

    // The program's folder; a path set with setAppDirPath() replaces it (tests).
    QString appDirPath() const;
    void setAppDirPath(const QString &path);
    // This run's temporary folder; empty (and logged) when it could not be made.
    QString tempFolderPath() const;
    // Removes the temporary folders ("mivo-XXXXXX") that earlier runs left in the system's
    // temporary folder when they were killed or crashed: those whose run lock no live process
    // holds. Returns the folders removed.
    QStringList removeAbandonedTempFolders() const;
    static QString appVersion();
    static constexpr const char *RunLockName = "run.lock";

private:
    std::unique_ptr<QTemporaryDir> mTempFolder;
    // Held for the whole run inside the temporary folder: its owner's pid tells later runs
    // whether the folder is still in use.
    std::unique_ptr<QLockFile> mRunLock;
    mutable QMutex mMutex;
    QString mAppDirPath; // set by tests only
};
