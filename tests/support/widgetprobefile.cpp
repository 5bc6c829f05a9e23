/*
 * Reads the text file that a widget probe writes inside a started program, and prepares a
 * QProcess's environment so that program loads the probe. Every query reads the file anew and
 * scans its non-empty lines.
 */
#include "widgetprobefile.h"

#include <QFile>
#include <QProcessEnvironment>

namespace TestSupport
{

namespace
{

QStringList probeLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void WidgetProbeFile::attachTo(QProcess &process) const
{
    QProcessEnvironment env = process.processEnvironment();
    // An unset environment reads as empty; starting from the system one keeps the variables the
    // child would have inherited, instead of giving it none.
    if (env.isEmpty())
        env = QProcessEnvironment::systemEnvironment();
    // Replaces any QT_PLUGIN_PATH already set, so plugins are looked for in the probe's folder.
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), qEnvironmentVariable("MIVO_PROBE_DIR"));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("mivoprobe"));
    env.insert(QStringLiteral("MIVO_PROBE_FILE"), mPath);
    process.setProcessEnvironment(env);
}

qint64 WidgetProbeFile::pid() const
{
    // The first line starting with "pid " wins; text after it that is not a number yields 0.
    for (const QString &line : probeLines(mPath)) {
        if (line.startsWith(QLatin1String("pid ")))
            return line.mid(4).toLongLong();
    }
    return 0;
}

ProbedWidget WidgetProbeFile::widget(const QString &name) const
{
    // "name TAB class TAB visible TAB x y w h TAB text"
    ProbedWidget found;
    // The loop keeps going, so the last matching line wins; lines with fewer than five
    // tab-separated fields are skipped. Example: "ok\tQPushButton\t1\t10 20 80 30\tOK" gives a
    // visible QPushButton at QRect(10, 20, 80, 30) with text OK.
    for (const QString &line : probeLines(mPath)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5 || fields.at(0) != name)
            continue;
        found.className = fields.at(1);
        found.visible = fields.at(2) == QLatin1String("1");
        const QStringList g = fields.at(3).split(QLatin1Char(' '));
        // Anything other than four space-separated numbers leaves a null QRect.
        found.geometry =
            g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
        found.text = fields.at(4);
    }
    return found;
}

} // namespace TestSupport
