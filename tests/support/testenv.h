#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport
{

// Writes an executable shell script (a fake outside program) and returns its path.
QString writeScript(const QString &path, const QString &body);
// Reads the whole log file the logger writes in this process's environment.
QByteArray readFile(const QString &path);
// Writes bytes to a file, creating folders; false on failure.
bool writeFile(const QString &path, const QByteArray &data);
// MD5 of a file as 32 lower-case hex digits; empty when it cannot be read.
QString md5Of(const QString &path);

// Readies process to run the real program (MIVO_BIN_DIR/mivo) in a home of its own: HOME, its
// data, cache and runtime folders (made here; the runtime folder private, as Qt expects) and
// TMPDIR all under home, the offscreen platform, the given book server, and home/workFolder as
// working folder. The caller sets channels and starts it. False when a folder cannot be made.
bool prepareMivoRun(QProcess &process, const QString &home, const QString &server,
                    const QString &workFolder = QStringLiteral("work"));

} // namespace TestSupport
