#pragma once

#include <QProcess>
#include <QRect>
#include <QString>

namespace TestSupport
{

// One widget as the probe last saw it.
struct ProbedWidget {
    QString className;
    bool visible = false;
    QRect geometry; // in screen coordinates
    QString text;   // a label's or button's text, a window's title
};

// The file the widget probe plugin (tools/widgetprobe, built into MIVO_PROBE_DIR) writes from
// inside a started program, a few times a second: its process id and every named widget of
// its windows. Read afresh on every call; empty while the program has written none.
class WidgetProbeFile
{
public:
    explicit WidgetProbeFile(const QString &path) : mPath(path) {}

    // Has Qt load the probe into the program process starts, writing to this file. Call after
    // the process's environment is set.
    void attachTo(QProcess &process) const;
    // The program's process id; 0 while unknown.
    qint64 pid() const;
    // The last line about the widget of that object name; a default (invisible, empty) one
    // while there is none.
    ProbedWidget widget(const QString &name) const;

private:
    QString mPath;
};

} // namespace TestSupport
