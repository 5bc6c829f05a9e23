#include "ground/tlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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
    openFile(QFileInfo(mFilePath).size() >= SizeLimit);
}

void TLogger::openFile(bool replace)
{
    if (mFile)
        mFile->close();
    mFile = std::make_unique<QFile>(mFilePath);
    bool opened;
    if (replace) {
        mFile->remove();
        opened = mFile->open(QIODevice::WriteOnly);
    } else {
        opened = mFile->open(QIODevice::Append);
    }
    if (!opened)
        mFile.reset();
    mSize = mFile ? mFile->size() : 0;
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
    // Every "%1" of the message names the book too (some messages rely on it); replaced by
    // hand, as QString::arg would scan the whole line for escapes on every call.
    const QString number = QString::number(bookId);
    QString text = message;
    for (qsizetype at = text.indexOf(QLatin1String("%1")); at >= 0;
         at = text.indexOf(QLatin1String("%1"), at)) {
        if (at + 2 < text.size() && text.at(at + 2).isDigit()) {
            at += 2;
            continue;
        }
        text.replace(at, 2, number);
        at += number.size();
    }
    writeLine(QStringLiteral("Library: book ") + number + QStringLiteral(": ") + text);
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
    // The time stamp is formatted once a second: formatting it for every line cost more than
    // writing the line.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != mStampSecond) {
        mStampSecond = second;
        mStamp =
            QDateTime::fromSecsSinceEpoch(second).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss ")).toLatin1();
    }
    const QByteArray line = mStamp + text.toLatin1() + "\r\n";
    // Written in binary mode so the CR LF reaches the file as it stands on every platform.
    // The rule of the start holds while running, so a program left running for weeks (or a
    // fault that repeats) cannot fill the disk.
    if (mSize >= SizeLimit) {
        openFile(true);
        if (!mFile)
            return;
    }
    const qint64 written = mFile->write(line);
    mFile->flush();
    if (written > 0)
        mSize += written;
}

bool TLogger::isOpen() const
{
    return mFile != nullptr;
}
