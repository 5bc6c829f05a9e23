#pragma once

// Shared by the network tests: an isolated process environment and a view of the log.
#include "app/core/tcore.h"
#include "app/core/tlogger.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace NetworkTest
{

// Gives the process its own log folder, temporary folder and settings file, and a TCore
// without a pen. Call before TCore or TLogger is first used.
inline void isolate(const QTemporaryDir &dir)
{
    qputenv("XDG_DATA_HOME", QDir(dir.path()).filePath("data").toUtf8());
    qputenv("HOME", dir.path().toUtf8());
    QDir(dir.path()).mkpath("tmp");
    qputenv("TMPDIR", QDir(dir.path()).filePath("tmp").toUtf8());
    QDir::setCurrent(dir.path());
    TCore::setVolumeProvider([] { return QList<TVolume>(); });
    TCore *core = TCore::instance();
    core->setAppDirPath(dir.path()); // no MivoHWA here
    core->openSettings(QDir(dir.path()).filePath("settings.ini"));
}

// The log lines written since it was made (or since the last mark()).
class LogView
{
public:
    LogView() { mark(); }
    void mark() { mOffset = QFileInfo(TLogger::instance()->filePath()).size(); }
    QString text() const
    {
        QFile file(TLogger::instance()->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        file.seek(mOffset);
        return QString::fromUtf8(file.readAll());
    }
    bool contains(const QString &message) const { return text().contains(message); }
    int count(const QString &message) const { return text().count(message); }
    // The messages, without the time stamp ("dd.MM.yyyy hh:mm:ss ") and the line end.
    QStringList lines() const
    {
        QStringList result;
        const QStringList raw = text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : raw)
            result.append(line.mid(20));
        return result;
    }
    bool hasLine(const QString &message) const { return lines().contains(message); }
    QString dump() const { return lines().join(QLatin1Char('\n')); }

private:
    qint64 mOffset = 0;
};

} // namespace NetworkTest
