/*
 * Provides the shared base for the file manager tests: init in the fixture source creates the
 * manager and moves it to a thread that has not started yet. Tests queue calls with post and
 * append, then call start, so every queued call runs on the manager thread in the order it was
 * posted. Results come back through Probe, whose queued connections deliver them on the test
 * thread, where waitReady, events and the spies read them. cleanup stops the thread before
 * deleting the manager and resets the partial-file seams so one test's state does not leak into
 * the next.
 */
#pragma once

// Shared fixture of the file manager tests: a fresh tmpfs pen volume per test, the manager on
// its own thread, and a probe that relays its signals to the test thread.
#include "ground/tlogger.h"
#include "filesystem/tfilemanager.h"
#include "ground/tpartialfile.h"
#include "isolatedprocess.h"
#include "penvolume.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

using OperationPtr = std::shared_ptr<TFileOperation>;
// Lets TFileOperationType travel in QVariant, which QTest data columns and QFETCH need.
Q_DECLARE_METATYPE(TFileOperationType)

// Lives on the test thread and relays the manager's signals there, so QSignalSpy and the
// event list are only ever touched by one thread.
class Probe : public QObject
{
    Q_OBJECT
public:
    explicit Probe(TFileManager *manager)
    {
        // Recorded first: connections run in the order made, so the event list is up to date
        // by the time a spy sees the relayed signal.
        const auto record = [this](const QString &event) { return [this, event] { events << event; }; };
        connect(manager, &TFileManager::stopped, this, record("stopped"));
        connect(manager, &TFileManager::resumed, this, record("resumed"));
        connect(manager, &TFileManager::resetComplete, this, record("resetComplete"));
        connect(manager, &TFileManager::isBusy, this,
                [this](bool busy) { events << (busy ? "busy" : "idle"); });
        connect(manager, &TFileManager::updateMD5Ready, this, record("updateMD5Ready"));
        connect(manager, &TFileManager::fileOperationReady, this,
                [this](const OperationPtr &op) { events << "ready:" + QFileInfo(op->path).fileName(); });
        connect(manager, &TFileManager::fileOperationReady, this, &Probe::fileOperationReady);
        connect(manager, &TFileManager::updateMD5Ready, this, &Probe::updateMD5Ready);
        connect(manager, &TFileManager::systemFileMissing, this, &Probe::systemFileMissing);
        connect(manager, &TFileManager::outOfSpace, this, &Probe::outOfSpace);
        connect(manager, &TFileManager::bookFileCopyProgress, this, &Probe::bookFileCopyProgress);
        connect(manager, &TFileManager::systemFileCopyProgress, this, &Probe::systemFileCopyProgress);
        connect(manager, &TFileManager::updateCopyProgress, this, &Probe::updateCopyProgress);
        connect(manager, &TFileManager::resetComplete, this, &Probe::resetComplete);
    }
    // Written only by the lambdas above, which run on the test thread because the manager emits
    // from its own thread, so no lock is needed; entries are "stopped", "resumed",
    // "resetComplete", "busy", "idle", "updateMD5Ready" or "ready:" plus the operation's file
    // name.
    QStringList events;

signals:
    void fileOperationReady(OperationPtr operation);
    void updateMD5Ready(OperationPtr operation);
    void systemFileMissing(QString filePath);
    void outOfSpace(int id);
    void bookFileCopyProgress(int id, qlonglong copied, qlonglong total);
    void systemFileCopyProgress(qlonglong copied, qlonglong total);
    void updateCopyProgress(qlonglong copied, qlonglong total);
    void resetComplete();
};

class FileManagerFixture : public QObject
{
    Q_OBJECT

protected:
    enum Setup {
        None,
        ExistingFile,
        MissingSource,
        ReadOnlyVolume,
        DestinationIsFolder,
        NoBookFolder,
        NoPen
    };
    // Marks an outOfSpace column that expects no outOfSpace emission at all, as opposed to an
    // expected book id.
    static constexpr int NoSignal = -100;
    // Size sentinels that a test resolves against the volume's free space at run time: FitsExactly
    // becomes bytesAvailable and OneByteTooMany becomes bytesAvailable + 1.
    static constexpr qint64 FitsExactly = -1;
    static constexpr qint64 OneByteTooMany = -2;
    // 4 * 1024 * 1024 = 4194304 bytes, the tmpfs size handed to mountDetectedPen in init.
    static constexpr qint64 VolumeSize = 4 * 1024 * 1024;

private slots:
    void initTestCase();
    void init();
    void cleanup();

protected:
    // Calls posted before this wait in the thread's event queue and run in posting order once its
    // event loop starts.
    void start() { mThread->start(); }

    template <typename F> void post(F function)
    {
        // Using mManager as the context object makes the functor run on the manager's thread,
        // never on the caller's.
        QMetaObject::invokeMethod(mManager, function, Qt::QueuedConnection);
    }

    void append(const OperationPtr &op)
    {
        // Capturing op by value keeps the shared operation alive until the queued call has run.
        post([m = mManager, op] { m->appendOperation(op); });
    }

    OperationPtr waitReady()
    {
        // The spy is created at call time, but the probe's signals arrive through queued
        // connections, so a ready the manager emitted earlier is still caught if the test thread
        // has not run its event loop since.
        QSignalSpy ready(mProbe.get(), &Probe::fileOperationReady);
        if (!ready.wait(5000))
            return {};
        // Returns the first operation reported; any later ones during the wait are ignored, and a
        // 5 second timeout yields a null pointer.
        return qvariant_cast<OperationPtr>(ready.at(0).at(0));
    }

    static OperationPtr md5Operation(const QString &path, int priority)
    {
        return std::make_shared<TFileOperation>(path, TFileOperationType::BookFileMD5, priority);
    }

    // The library's deletion of a book: it raises the book's mark, then sends this.
    OperationPtr deletion(int id, quint64 generation) const
    {
        auto operation =
            std::make_shared<TFileOperation>(mVolume->bookFolderPath(), TFileOperationType::DeleteBook, 2);
        operation->parameters.bookId = id;
        operation->parameters.generation = generation;
        return operation;
    }

    QString writeSource(const QString &name, const QByteArray &data)
    {
        const QString path = mSources->filePath(name);
        // An empty path signals that the write failed, so a later QVERIFY on the result fails.
        return writeFile(path, data) ? path : QString();
    }

    static bool writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        // The marker makes a missing or unreadable file differ from any expected content,
        // including an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    static QByteArray randomData(qint64 size)
    {
        QByteArray data(size, Qt::Uninitialized);
        // Seeding with the size makes the data repeat exactly for the same size, so a failing run
        // can be reproduced.
        QRandomGenerator generator(size);
        for (qint64 i = 0; i + 4 <= size; i += 4)
            *reinterpret_cast<quint32 *>(data.data() + i) = generator.generate();
        return data;
    }

    QStringList partialFiles() const
    {
        QStringList found;
        for (const QString &folder : {mVolume->bookFolderPath(), mVolume->rootPath()}) {
            const QStringList names =
                QDir(folder).entryList({TPartialFile::PartialFilePrefix + "*"}, QDir::Files | QDir::Hidden);
            for (const QString &name : names)
                found << QDir(folder).filePath(name);
        }
        return found;
    }

    static bool logContains(const QString &text)
    {
        // Scans the log from the start of the process, so a match can also come from an earlier
        // test.
        return TestSupport::processLog(TestSupport::LogView::From::Start).contains(text);
    }

    // Lives for the whole test case and holds the isolated folders, so the settings file never
    // lands on a pen volume.
    QTemporaryDir mWork;
    std::unique_ptr<TestSupport::PenVolume> mVolume;
    std::unique_ptr<QTemporaryDir> mSources;
    // The thread and manager are plain pointers, deleted in cleanup only after the thread has
    // stopped.
    QThread *mThread = nullptr;
    TFileManager *mManager = nullptr;
    std::unique_ptr<Probe> mProbe;
};
