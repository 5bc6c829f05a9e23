/*
 * Every 250 ms the probe writes one line per named widget below each visible top-level window to a
 * file, replacing the file whole each time. WidgetProbePlugin::create builds a probe only for the
 * key mivoprobe and only when MIVO_PROBE_FILE is set. The probe's timer then calls dump, which
 * walks each window through writeWidget. writeWidget takes the text of each widget from shownText.
 */
#include "widgetprobe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSaveFile>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

namespace
{

QString shownText(const QWidget *widget)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(widget))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = button->text();
    else if (auto *edit = qobject_cast<const QTextEdit *>(widget))
        text = edit->toPlainText();
    else if (widget->isWindow())
        text = widget->windowTitle();
    // A tab or a newline would break the tab-separated, one-line-per-widget format. Tabs therefore
    // become spaces, and newlines become the two characters backslash and n.
    return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}

void writeWidget(QTextStream &out, const QWidget *widget)
{
    // An unnamed widget writes no line, but its children are still visited, so a named widget
    // inside an unnamed container is found.
    if (!widget->objectName().isEmpty()) {
        const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
        out << widget->objectName() << '\t' << widget->metaObject()->className() << '\t'
            << (widget->isVisible() ? 1 : 0) << '\t' << topLeft.x() << ' ' << topLeft.y() << ' '
            << widget->width() << ' ' << widget->height() << '\t' << shownText(widget) << '\n';
    }
    for (const QObject *child : widget->children()) {
        if (child->isWidgetType())
            writeWidget(out, static_cast<const QWidget *>(child));
    }
}

} // namespace

WidgetProbe::WidgetProbe(const QString &filePath) : mFilePath(filePath)
{
    mTimer.setInterval(250);
    connect(&mTimer, &QTimer::timeout, this, &WidgetProbe::dump);
    mTimer.start();
}

void WidgetProbe::dump()
{
    // QSaveFile replaces the target only on commit, so a reader never sees half a dump. If the
    // file cannot be opened, this round is skipped and the next tick tries again.
    QSaveFile file(mFilePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&file);
    out << "pid " << QCoreApplication::applicationPid() << '\n';
    for (const QWidget *window : QApplication::topLevelWidgets()) {
        // Child dialogs are windows too, reached here through their parents.
        if (window->parentWidget() == nullptr && window->isVisible())
            writeWidget(out, window);
    }
    out.flush();
    file.commit();
}

QObject *WidgetProbePlugin::create(const QString &key, const QString &)
{
    const QString path = qEnvironmentVariable("MIVO_PROBE_FILE");
    // The key is compared without regard to case. An unset or empty variable returns nullptr, so
    // no probe is made.
    if (key.compare(QStringLiteral("mivoprobe"), Qt::CaseInsensitive) != 0 || path.isEmpty())
        return nullptr;
    return new WidgetProbe(path);
}
