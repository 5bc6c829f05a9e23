#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace TestSupport {

// Moves this process into a private mount namespace so tests can mount their own volumes
// without touching the host. Call first thing in main(), while only one thread runs.
// Returns false when that is not possible (not root); volume tests then skip.
bool enterPrivateMountNamespace();
bool canMountVolumes();

// A real, size-limited tmpfs volume with a "$mivo" folder at its root: free space is real
// and writes past it fail with "no space".
class PenVolume
{
public:
    PenVolume() = default;
    ~PenVolume();
    bool mount(qint64 sizeBytes, bool withBookFolder = true);
    void unmount();
    bool isMounted() const { return mMounted; }
    QString rootPath() const;
    QString bookFolderPath() const;

private:
    std::unique_ptr<QTemporaryDir> mDir;
    bool mMounted = false;
};

} // namespace TestSupport

// Test main for tests that need real volumes: enters the mount namespace before Qt starts.
#define MIVO_TEST_MAIN_WITH_VOLUMES(TestObject, AppClass)                                                 \
    int main(int argc, char *argv[])                                                                     \
    {                                                                                                    \
        TestSupport::enterPrivateMountNamespace();                                                       \
        AppClass app(argc, argv);                                                                        \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                         \
        TestObject tc;                                                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                                                       \
        return QTest::qExec(&tc, argc, argv);                                                            \
    }
