/*
 * Writes timestamped lines, tagged by category, to log.txt in the application data folder. It does
 * so through one process-wide logger guarded by mMutex. The file starts over empty whenever it has
 * reached SizeLimit, checked at start and before every write. While the file cannot be opened,
 * writing and showing the log do nothing. openLogLocation shows the file in the platform's file
 * manager.
 */
#include "tlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#ifdef Q_OS_LINUX
#include <QDBusConnection>
#include <QDBusMessage>
#endif

TLogger *TLogger::instance()
{
    // Function-local static: thread-safe construction, destroyed at exit.
    static TLogger logger;
    return &logger;
}

TLogger::TLogger()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    mFilePath = QDir(folder).filePath(QStringLiteral("log.txt"));
    // A log that is already at the limit starts over instead of growing.
    openFile(QFileInfo(mFilePath).size() >= SizeLimit);
}

void TLogger::openFile(bool replace)
{
    if (mFile)
        mFile->close();
    mFile = std::make_unique<QFile>(mFilePath);
    bool opened;
    if (replace) {
        // The old file is removed first, so nothing of the earlier log is kept.
        mFile->remove();
        opened = mFile->open(QIODevice::WriteOnly);
    } else {
        opened = mFile->open(QIODevice::Append);
    }
    // While mFile is null, writeLine and openLogLocation return at once.
    if (!opened)
        mFile.reset();
}

TLogger::~TLogger()
{
    QMutexLocker lock(&mMutex);
    if (mFile)
        mFile->close();
    mFile.reset();
}

QString TLogger::filePath() const
{
    return mFilePath;
}

void TLogger::core(const QString &message)
{
    writeLine(QStringLiteral("Core: ") + message);
}

void TLogger::library(const QString &message)
{
    writeLine(QStringLiteral("Library: ") + message);
}

void TLogger::library(int bookId, const QString &message)
{
    // Example: book 7 and "opened" give "Library: book 7: opened".
    writeLine(QStringLiteral("Library: ") + (QStringLiteral("book %1: ") + message).arg(bookId));
}

void TLogger::network(const QString &message)
{
    writeLine(QStringLiteral("Network: ") + message);
}

void TLogger::fileSystem(const QString &message)
{
    writeLine(QStringLiteral("FileSystem: ") + message);
}

void TLogger::writeLine(const QString &text)
{
    QMutexLocker lock(&mMutex);
    if (!mFile)
        return;
    // Day.month.year and 24-hour time, then the text, ending in CR LF.
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")) +
                         text + QStringLiteral("\r\n");
    // Written in binary mode so the CR LF reaches the file as it stands on every platform.
    // The rule of the start holds while running, so a program left running for weeks (or a
    // fault that repeats) cannot fill the disk.
    if (mFile->size() >= SizeLimit) {
        openFile(true);
        if (!mFile)
            return;
    }
    // toLatin1 turns characters outside Latin-1 into '?'.
    mFile->write(line.toLatin1());
    mFile->flush();
}

void TLogger::openLogLocation()
{
    if (!mFile)
        return;
#ifdef Q_OS_WIN
    QProcess::startDetached(QStringLiteral("explorer.exe"),
                            {QStringLiteral("/select,") + QDir::toNativeSeparators(mFilePath)});
#else
#ifdef Q_OS_LINUX
    // The freedesktop file manager selects the file; without one, open its folder.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(mFilePath).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Waits up to 2 seconds; any reply other than success falls through to opening the folder.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return;
    }
#endif
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(mFilePath).absolutePath()));
#endif
}
