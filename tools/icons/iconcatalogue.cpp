/*
 * Lists every icon file with the pixel size it is written at, the design grid its drawing uses and
 * the function that draws it, and turns each entry into PNG files. writeAll goes through entries()
 * once per scale in Scales. For each one it maps the path through scaledPath, creates the folder
 * and saves what render draws. render scales the painter so that the drawing function's grid fills
 * the whole image. A file that fails is collected and the run goes on, so one unwritable file does
 * not stop the rest.
 */
#include "iconcatalogue.h"

#include "bookicons.h"
#include "controlicons.h"
#include "statusicons.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

namespace
{

constexpr int BookSize = 192;    // cell width: 64 × 3
constexpr int TitleBarSize = 30; // title-bar, log and book-control labels
constexpr int LanguageSize = 50;
constexpr int StatusSize = 25;   // the connection badge's icon label
constexpr int AppIconSize = 256; // window and desktop icon; scaled down by the system
// Book pictures are designed on a 48 × 48 grid, which render stretches to BookSize 192, four
// pixels per grid unit at scale 1.
const QSizeF BookGrid(48, 48);
// At TitleBarSize 30 this grid gives 1.25 pixels per unit; at the language icon's 50 it gives
// about 2.08.
const QSizeF LineGrid(24, 24);

} // namespace

// Built anew at each call. mivo.png pairs the 48 grid with 256 pixels, a factor of 256/48. The
// logo's grid equals its pixel size, so it is drawn one to one.
QList<IconCatalogue::Entry> IconCatalogue::entries()
{
    const QSize book(BookSize, BookSize);
    const QSize small(TitleBarSize, TitleBarSize);
    const QSize status(StatusSize, StatusSize);
    return {
        {"Buch.png", book, BookGrid, BookIcons::drawBook},
        {"broken_book.png", book, BookGrid, BookIcons::drawBrokenBook},
        {"Logo_Mivo_100x51.png", QSize(100, 51), QSizeF(100, 51), BookIcons::drawLogo},
        {"mivo.png", QSize(AppIconSize, AppIconSize), BookGrid, BookIcons::drawAppIcon},
        {"penupdate30.png", small, LineGrid, ControlIcons::drawPenUpdate},
        {"download.png", small, LineGrid, ControlIcons::drawDownload},
        {"restart.png", small, LineGrid, ControlIcons::drawRestart},
        {"info_thin_30x30.png", small, LineGrid, ControlIcons::drawInfo},
        {"language_50x50.png", QSize(LanguageSize, LanguageSize), LineGrid, ControlIcons::drawLanguage},
        {"log-file-icon.png", small, LineGrid, ControlIcons::drawLogFile},
        {"bookControls/close.png", small, LineGrid, ControlIcons::drawClose},
        {"bookControls/web.png", small, LineGrid, ControlIcons::drawWeb},
        {"bookControls/delete.png", small, LineGrid, ControlIcons::drawDelete},
        {"status/online.png", status, LineGrid, StatusIcons::drawOnline},
        {"status/sync.png", status, LineGrid, StatusIcons::drawSync},
        {"status/offline.png", status, LineGrid, StatusIcons::drawOffline},
        {"status/serverbusy.png", status, LineGrid, StatusIcons::drawServerBusy},
    };
}

QImage IconCatalogue::render(const Entry &entry, int scale)
{
    // Only the pixel size grows with scale; the grid stays fixed. A 30-pixel icon at scale 2
    // becomes 60 × 60, and the painter scale becomes 60/24 = 2.5, so the same drawing code fills
    // the larger image.
    const QSize pixels = entry.size * scale;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The drawing functions paint only their strokes and fills, so everything else must start
    // transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(pixels.width() / entry.grid.width(), pixels.height() / entry.grid.height());
    entry.draw(painter);
    // The painter still uses the image as its device, so it must end before the image is converted
    // and returned.
    painter.end();
    // Painting happens in the premultiplied format, and the returned copy is converted to straight
    // ARGB32 for saving.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString IconCatalogue::scaledPath(const QString &path, int scale)
{
    if (scale == 1)
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + QStringLiteral("@%1x").arg(scale) + path.mid(dot);
}

QStringList IconCatalogue::writeAll(const QString &directory)
{
    QStringList failed;
    const QDir root(directory);
    // Each entry is written once per scale, so there are three files per icon.
    for (const Entry &entry : entries()) {
        for (int scale : Scales) {
            const QString target = root.filePath(scaledPath(entry.path, scale));
            // mkpath also succeeds when the folder already exists. If it fails, save is not tried
            // and the target is reported as failed.
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !render(entry, scale).save(target, "PNG"))
                failed << target;
        }
    }
    return failed;
}
