// mivo-icons: draws the program's icons into resources/data/icons. The PNGs are committed, so
// the build never runs this; run it again after changing a drawing.
#include "iconcatalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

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
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(list)) {
        for (const IconCatalogue::Entry &entry : IconCatalogue::entries())
            out << entry.path << ' ' << entry.size.width() << 'x' << entry.size.height() << '\n';
        return 0;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        err << "mivo-icons: at most one output folder\n";
        return 2;
    }
    const QString directory =
        positional.isEmpty() ? QStringLiteral(MIVO_ICONS_DIR) : QDir(positional.first()).absolutePath();

    const QStringList failed = IconCatalogue::writeAll(directory);
    for (const QString &path : failed)
        err << "mivo-icons: could not write " << path << '\n';
    if (!failed.isEmpty())
        return 1;
    out << "Wrote " << IconCatalogue::entries().size() << " icons to " << directory << '\n';
    return 0;
}
