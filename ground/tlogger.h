#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <memory>

// Process-wide log "log.txt" in the per-user application-data folder. Every thread logs
// through it; one mutex makes each line whole and flushed before the call returns.
class TLogger
{
public:
    static TLogger *instance();

    void core(const QString &message);
    void library(const QString &message);
    void library(int bookId, const QString &message);
    void network(const QString &message);
    void fileSystem(const QString &message);

    void writeLine(const QString &text);
    // False when the log could not be opened: nothing is written, there is nothing to show.
    bool isOpen() const;

    QString filePath() const;

    // Size at which the log is replaced by a new one: when the logger is created, and as soon
    // as a line takes it there while the program runs.
    static constexpr qint64 SizeLimit = 10485761;

    ~TLogger();

private:
    TLogger();
    // Opens the log afresh, empty when replace is set; callers hold mMutex (or construct).
    void openFile(bool replace);
    QMutex mMutex;
    std::unique_ptr<QFile> mFile;
    QString mFilePath;
    qint64 mSize = 0; // the log's size, kept as lines are written (no stat per line)
    qint64 mStampSecond = -1;
    QByteArray mStamp;
};
