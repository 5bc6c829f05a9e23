/*
 * Gives a test process, or a program it starts, folders of its own below one home, with HOME, the
 * XDG data, cache and config variables and TMPDIR pointing inside it. isolateFolders changes this
 * process's environment and current folder. isolatedEnvironment builds the same variables for a
 * child, and prepareMivoRun adds an offscreen display and the server to run the program with.
 * Small file helpers follow.
 */
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestSupport
{

namespace
{

// The variables that point a program at its folders, and the folder each names below home.
const QList<QPair<const char *, const char *>> &folderVariables()
{
    // Each pair maps a variable to its folder below home, such as XDG_DATA_HOME to home/data.
    static const QList<QPair<const char *, const char *>> variables = {
        {"XDG_DATA_HOME", "data"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_CONFIG_HOME", "config"},
        {"TMPDIR", "tmp"},
    };
    return variables;
}

bool makeFolders(const QDir &home)
{
    for (const auto &[variable, folder] : folderVariables()) {
        if (!home.mkpath(QLatin1String(folder)))
            return false;
    }
    // Doubles as the runtime folder of started programs, which Qt wants private.
    return QFile::setPermissions(home.filePath(QStringLiteral("tmp")),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString writeScript(const QString &path, const QString &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // A #!/bin/sh line goes before body, so the file runs as a shell script.
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    // Mode 0755: everyone can read and run it, only the owner can write it.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    return path;
}

bool isolateFolders(const QString &home)
{
    const QDir dir(home);
    if (!makeFolders(dir))
        return false;
    // Absolute paths are used, so a relative home still names the same folders after the current
    // folder changes below.
    qputenv("HOME", QFile::encodeName(dir.absolutePath()));
    for (const auto &[variable, folder] : folderVariables())
        qputenv(variable, QFile::encodeName(dir.absoluteFilePath(QLatin1String(folder))));
    return QDir::setCurrent(dir.absolutePath());
}

QProcessEnvironment isolatedEnvironment(const QString &home)
{
    const QDir dir(home);
    makeFolders(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.absolutePath());
    for (const auto &[variable, folder] : folderVariables())
        env.insert(QLatin1String(variable), dir.absoluteFilePath(QLatin1String(folder)));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.absoluteFilePath(QStringLiteral("tmp")));
    return env;
}

bool prepareMivoRun(QProcess &process, const QString &home, const QString &server, const QString &workFolder)
{
    const QDir dir(home);
    if (!makeFolders(dir) || !dir.mkpath(workFolder))
        return false;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MIVO_SERVER"), server);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.filePath(workFolder));
    // The binary is MIVO_BIN_DIR plus "/mivo"; with that variable unset the path is "/mivo".
    process.setProgram(qEnvironmentVariable("MIVO_BIN_DIR") + QStringLiteral("/mivo"));
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are made first, so a path in a new folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // True only when every byte was written.
    return file.write(data) == data.size();
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    // Lowercase hex of 32 characters; empty when the file cannot be opened.
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace TestSupport
