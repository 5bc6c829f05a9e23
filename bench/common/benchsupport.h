#pragma once

// Helpers the benchmarks share: memory figures of this process and large test files.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace BenchSupport
{

// A "/proc/self/status" figure in KiB (VmRSS, VmHWM, ...), or -1.
inline qint64 statusKiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Writes size bytes of pseudo-random data in 1 MiB blocks; every block differs, so no layer
// can shortcut repeated content.
inline bool writeRandomFile(const QString &path, qint64 size, quint32 seed)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    for (qint64 written = 0, round = 0; written < size; ++round) {
        *reinterpret_cast<qint64 *>(block.data()) = round;
        const qint64 n = qMin<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

// Runs a program to its end; its wall time in seconds, or -1 (with its error output printed)
// when it fails. output, when given, receives its standard output.
inline double timeProcess(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return seconds;
}

// Starts the book server tool on a free port of 127.0.0.1 serving catalogue; the address it
// serves at ("127.0.0.1:port"), or empty when it did not start within 10 s.
inline QString startBookServer(QProcess &server, const QString &program, const QString &catalogue,
                               const QStringList &extraArguments = {})
{
    server.start(program, QStringList{QStringLiteral("--catalogue"), catalogue, QStringLiteral("--port"),
                                      QStringLiteral("0")} +
                              extraArguments);
    QString authority;
    static const QRegularExpression serving(QStringLiteral("Serving .* at http://(\\S+)"));
    while (authority.isEmpty() && server.waitForReadyRead(10000)) {
        const QRegularExpressionMatch m = serving.match(QString::fromUtf8(server.readAllStandardOutput()));
        if (m.hasMatch())
            authority = m.captured(1);
    }
    return authority;
}

} // namespace BenchSupport
