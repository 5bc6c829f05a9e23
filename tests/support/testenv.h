#pragma once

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

} // namespace TestSupport
