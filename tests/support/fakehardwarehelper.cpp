/*
 * Builds the pen report of a fake MivoHWA, as bytes and as a shell script that echoes it. Both
 * draw on reportLines, so they agree on line order and on which lines are left out.
 */
#include "fakehardwarehelper.h"

#include <QStringList>

namespace TestSupport
{

namespace
{

QStringList reportLines(const QString &version, const QString &serial)
{
    QStringList lines;
    if (!version.isEmpty())
        lines << QStringLiteral("FWVersion: ") + version;
    if (!serial.isEmpty())
        lines << QStringLiteral("SN: ") + serial;
    return lines;
}

} // namespace

QByteArray hardwareReport(const QString &version, const QString &serial)
{
    QByteArray report;
    for (const QString &line : reportLines(version, serial))
        report += line.toLatin1() + '\n';
    return report;
}

QString hardwareHelperScript(const QString &version, const QString &serial, int delaySeconds)
{
    QString script;
    // A delay of 0 or less adds no sleep line.
    if (delaySeconds > 0)
        script += QStringLiteral("sleep %1\n").arg(delaySeconds);
    for (const QString &line : reportLines(version, serial))
        script += QStringLiteral("echo '%1'\n").arg(line);
    return script;
}

} // namespace TestSupport
