// mivo-icons: draws the program's icons into resources/data/icons. The PNGs are committed, so
// the build never runs this; run it again after changing a drawing.
#include "appicon.h"
#include "iconcatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

// Exit codes are 0 on success, 1 when any file could not be written and 2 for more than one output
// folder. parser.process ends the program by itself on --help or on an unknown option.
int main(int argc, char *argv[])
{
    // Only raster painting without text, so no GUI platform is needed.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mivo-icons"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws the program's icons as PNG files."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("directory"),
        QStringLiteral("Output folder (default: the source tree's resources/data/icons)."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Only list the icons and sizes."));
    parser.addOption(list);
    const QCommandLineOption theme(
        QStringLiteral("theme-icons"),
        QStringLiteral("Only draw the program's desktop icon into DIR/hicolor/<N>x<N>/apps/mivo.png."),
        QStringLiteral("DIR"));
    parser.addOption(theme);
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // --list takes precedence over the other options and writes nothing. It prints one "path WxH"
    // line per entry, with sizes at scale 1.
    if (parser.isSet(list)) {
        for (const IconCatalogue::Entry &entry : IconCatalogue::entries())
            out << entry.path << ' ' << entry.size.width() << 'x' << entry.size.height() << '\n';
        return 0;
    }

    // --theme-icons skips the catalogue and writes only the desktop icon through AppIcon, with the
    // same failure reporting.
    if (parser.isSet(theme)) {
        const QStringList failed = AppIcon::writeThemeIcons(parser.value(theme));
        for (const QString &path : failed)
            err << "mivo-icons: could not write " << path << '\n';
        return failed.isEmpty() ? 0 : 1;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        err << "mivo-icons: at most one output folder\n";
        return 2;
    }
    // A folder given on the command line is made absolute against the working directory. Otherwise
    // the MIVO_ICONS_DIR definition set at build time is used.
    const QString directory =
        positional.isEmpty() ? QStringLiteral(MIVO_ICONS_DIR) : QDir(positional.first()).absolutePath();

    const QStringList failed = IconCatalogue::writeAll(directory);
    for (const QString &path : failed)
        err << "mivo-icons: could not write " << path << '\n';
    if (!failed.isEmpty())
        return 1;
    // The count is of entries, not files; each entry produced one file per scale.
    out << "Wrote " << IconCatalogue::entries().size() << " icons to " << directory << '\n';
    return 0;
}
