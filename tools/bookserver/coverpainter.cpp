/*
 * Draws the same cover for the same id on every run onto a fixed-size RGB image. It paints a
 * vertical gradient in one hue, six translucent circles, a rounded white title band and a darker
 * frame, then adds text when a GUI application exists. All randomness comes from a generator
 * seeded by the id alone.
 */
#include "coverpainter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

QImage CoverPainter::paint(int id, const QString &area, const QString &title)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    // Every random draw below comes from this generator in a fixed order, so adding or reordering
    // a draw changes every existing cover.
    QRandomGenerator random(quint32(id) * 2654435761u + 17);
    const int hue = random.bounded(360);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, Height);
    background.setColorAt(0, QColor::fromHsv(hue, 150, 235));
    background.setColorAt(1, QColor::fromHsv(hue, 200, 120));
    painter.fillRect(image.rect(), background);

    // A few soft circles so covers differ at a glance.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // Radius is 12 to 51 pixels; the circle's hue lies 120 to 239 degrees away from the
        // background hue.
        const int radius = 12 + random.bounded(40);
        QColor colour = QColor::fromHsv((hue + 120 + random.bounded(120)) % 360, 120, 255);
        colour.setAlpha(90);
        painter.setBrush(colour);
        painter.drawEllipse(QPoint(random.bounded(Width), random.bounded(Height)), radius, radius);
    }

    // Title band and frame.
    const QRect band(12, 70, Width - 24, 100);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawRoundedRect(band, 8, 8);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromHsv(hue, 220, 70), 4));
    // The 4-pixel pen is centred on a rectangle inset by 2, so the frame ends exactly at the image
    // edge.
    painter.drawRect(QRectF(2, 2, Width - 4, Height - 4));

    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = painter.font();
        font.setPixelSize(18);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(band.adjusted(8, 6, -8, -6), Qt::AlignCenter | Qt::TextWordWrap, title);
        font.setPixelSize(13);
        font.setBold(false);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The footer reads, for example, "00042 · de".
        painter.drawText(QRect(0, Height - 36, Width, 24), Qt::AlignCenter,
                         QStringLiteral("%1 · %2").arg(id, 5, 10, QLatin1Char('0')).arg(area));
    }
    painter.end();
    return image;
}
