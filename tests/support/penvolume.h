#pragma once

#include "testenv.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport
{

// Moves this process into a private mount namespace so tests can mount their own volumes
// without touching the host. Call first thing in main(), while only one thread runs.
// Returns false when that is not possible (not root); volume tests then skip.
bool enterPrivateMountNamespace();
bool canMountVolumes();

// A real, size-limited tmpfs volume with a "$mivo" folder at its root: free space is real
// and writes past it fail with "no space". The pen's root is a bind mount of a folder on a
// backing tmpfs, so the pen can be pulled (unplug: the root disappears from the mounted
// volumes, open files die with it) and put back (replug) with its contents kept.
class PenVolume
{
public:
    PenVolume() = default;
    ~PenVolume();
    bool mount(qint64 sizeBytes, bool withBookFolder = true);
    void unmount();
    bool isMounted() const { return mMounted; }
    // Detaches the pen's root as a pulled pen would; the contents stay on the backing volume.
    bool unplug();
    bool replug();
    // Plugs the pen back in at another folder, as the desktop does when the usual one is
    // taken (or when two pens share a label): rootPath() is that folder from then on.
    bool replugAt(const QString &mountFolder);
    bool isPlugged() const { return mPlugged; }
    QString rootPath() const;
    // The pen's content on its backing volume, readable also while it is unplugged.
    QString contentPath() const;
    QString bookFolderPath() const;

private:
    std::unique_ptr<QTemporaryDir> mDir;
    QString mMountPoint; // empty: the "root" folder beside the backing volume
    bool mMounted = false;
    bool mPlugged = false;
};

} // namespace TestSupport

// Test main for tests that need real volumes: enters the mount namespace before Qt starts and
// gives the process folders of its own (isolateFolders).
#define MIVO_TEST_MAIN_WITH_VOLUMES(TestObject, AppClass)                                                    \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        TestSupport::enterPrivateMountNamespace();                                                           \
        QTemporaryDir mivoTestData;                                                                          \
        TestSupport::isolateFolders(mivoTestData.path());                                                    \
        AppClass app(argc, argv);                                                                            \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
