/*
 * Parses a small line-based version announcement into a TVersionInfo, checking the file's
 * existence, openability and size before reading. Each failure leaves the record empty, and only
 * the last two are logged.
 */
#include "ground/tversioninfo.h"

#include "ground/tlogger.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

TVersionInfo readVersionFile(const QString &filePath)
{
    TVersionInfo info;
    QFile file(filePath);
    if (filePath.isEmpty() || !file.exists())
        return info;
    // A version file is a few lines; anything over a megabyte is no announcement.
    constexpr qint64 MaxSize = 1048576;
    if (!file.open(QIODevice::ReadOnly)) {
        TLogger::instance()->network(QStringLiteral("Failed to open version file ") +
                                     QFileInfo(file).absoluteFilePath());
        return info;
    }
    // One byte more than the limit is read, so a file of exactly MaxSize bytes passes and a larger
    // one is caught without being read whole.
    QByteArray bytes = file.read(MaxSize + 1);
    if (bytes.size() > MaxSize) {
        TLogger::instance()->network(QStringLiteral("Version file too large ") +
                                     QFileInfo(file).absoluteFilePath());
        return info;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    // The key is the first run of non-space characters and the value is everything after the white
    // space: "Version  3.1" gives key Version and value "3.1", while a lone "Version" does not
    // match.
    static const QRegularExpression entry(QStringLiteral("^(\\S+)\\s+(.*)$"));
    QTextStream stream(&buffer);
    QString line;
    while (stream.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = entry.match(line);
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        // Keys compare case-sensitively, so "version" is skipped like any unknown key.
        if (key == QLatin1String("Version"))
            info.version = value;
        else if (key == QLatin1String("ReleaseDate"))
            info.releaseDate = value;
        else if (key == QLatin1String("Features"))
            info.features = QString(value).replace(QLatin1String("\\n"), QLatin1String("\n"));
        else if (key == QLatin1String("Size"))
            info.size = value;
        else if (key == QLatin1String("DownloadLink"))
            info.downloadLink = value;
        else if (key == QLatin1String("MD5Checksum"))
            info.md5Checksum = value;
    }
    file.close();
    return info;
}
