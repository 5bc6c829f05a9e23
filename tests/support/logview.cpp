/*
 * Reads a log file from a remembered byte offset. mark() stores the current file size, and each
 * read reopens the file and seeks there, so only text written later is returned.
 */
#include "logview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport
{

namespace
{

// "dd.MM.yyyy hh:mm:ss " before every message.
constexpr int StampLength = 20;

QByteArray readFrom(const QString &path, qint64 offset)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A log cut down at a start is read from its new end, as nothing was written since the mark.
    if (!file.seek(qBound<qint64>(0, offset, file.size())))
        return QByteArray();
    return file.readAll();
}

} // namespace

LogView::LogView(const QString &path, From from) : mPath(path)
{
    if (from == From::Now)
        mark();
}

LogView LogView::ofRun(const QString &home, const QString &program)
{
    return LogView(QDir(home).filePath(QStringLiteral("data/%1/log.txt").arg(program)), From::Start);
}

void LogView::mark()
{
    mOffset = size();
}

qint64 LogView::size() const
{
    return mPath.isEmpty() ? 0 : QFileInfo(mPath).size();
}

QByteArray LogView::bytes() const
{
    return readFrom(mPath, mOffset);
}

QString LogView::text() const
{
    return QString::fromLatin1(bytes());
}

QStringList LogView::lines() const
{
    QStringList result;
    // Splits on CR LF only and drops empty pieces. Each line then loses its first 20 characters,
    // the time stamp, so a stamped line keeps only "Category: message".
    const QStringList raw = text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString &line : raw)
        result.append(line.mid(StampLength));
    return result;
}

QString LogView::lastLine() const
{
    const QStringList all = lines();
    return all.isEmpty() ? QString() : all.last();
}

QByteArray LogView::tail(qint64 maxBytes) const
{
    // With a 100-byte file and maxBytes 300 the offset is -200, which readFrom clamps to 0, giving
    // the whole file.
    return readFrom(mPath, size() - maxBytes);
}

} // namespace TestSupport
