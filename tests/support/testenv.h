#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport
{

// Writes an executable shell script (a fake outside program) and returns its path.
QString writeScript(const QString &path, const QString &body);
// Reads a whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes bytes to a file, creating folders; false on failure.
bool writeFile(const QString &path, const QByteArray &data);
// MD5 of a file as 32 lower-case hex digits; empty when it cannot be read.
QString md5Of(const QString &path);

// Gives this process folders of its own below home: HOME is home; the data (where the log
// goes), cache and configuration folders are home/data, home/cache and home/config; the
// temporary folder is home/tmp; home is the working folder. Call before anything reads them
// (TCore, TLogger, QTemporaryDir). False when a folder cannot be made or entered.
bool isolateFolders(const QString &home);
// The same folders for a program started from this one (its runtime folder too, home/tmp,
// private as Qt expects), on top of this process's environment. The folders are made here.
QProcessEnvironment isolatedEnvironment(const QString &home);

// Readies process to run the real program (MIVO_BIN_DIR/mivo) in a home of its own
// (isolatedEnvironment), on the offscreen platform, with the given book server and
// home/workFolder as working folder. The caller sets channels, may change the environment or
// the program (an installed copy), and starts it. False when a folder cannot be made.
bool prepareMivoRun(QProcess &process, const QString &home, const QString &server,
                    const QString &workFolder = QStringLiteral("work"));

} // namespace TestSupport
