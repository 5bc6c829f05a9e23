#pragma once

#include <QGenericPlugin>
#include <QObject>
#include <QString>
#include <QTimer>

// Writes the widget tree of the program it is loaded into to a file, four times a second, so
// that tests and the screenshot script can read what the real program shows and where. Loaded
// through Qt's generic-plugin mechanism (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS=mivoprobe); the
// program itself knows nothing of it. GUI thread.
//
// File format (MIVO_PROBE_FILE), replaced whole at every write:
//   pid <process id>
//   <object name> TAB <class> TAB <visible 0/1> TAB <x> <y> <width> <height> TAB <text>
// one line per named widget of every top-level window; geometry in global coordinates; text is
// a label's or button's text, a text edit's plain text or a window's title, with line breaks
// written as "\n".
class WidgetProbe : public QObject
{
    Q_OBJECT
public:
    explicit WidgetProbe(const QString &filePath);

private:
    void dump();

    QString mFilePath;
    QTimer mTimer;
};

class WidgetProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widgetprobe.json")
public:
    QObject *create(const QString &key, const QString &parameters) override;
};
