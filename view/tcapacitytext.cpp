#include "view/tcapacitytext.h"

namespace
{

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;
constexpr qint64 TiB = GiB * 1024;

} // namespace

QString TCapacityText::format(qint64 n, const QLocale &locale)
{
    QString text;
    if (n >= TiB)
        text = QStringLiteral("%1 TB").arg(locale.toString(double(n) / double(TiB), 'f', 3));
    else if (n >= GiB)
        text = QStringLiteral("%1 GB").arg(locale.toString(double(n) / double(GiB), 'f', 2));
    else if (n >= MiB)
        text = QStringLiteral("%1 MB").arg(locale.toString(double(n) / double(MiB), 'f', 1));
    else if (n >= KiB)
        text = QStringLiteral("%1 KB").arg(locale.toString(n / KiB));
    else
        text = QStringLiteral("%1 B").arg(locale.toString(n));
    if (locale.textDirection() != Qt::RightToLeft)
        return text;
    // Left-to-right isolate: the number stays before its unit in a right-to-left label.
    return QChar(0x2066) + text + QChar(0x2069);
}

QString TCapacityText::description(qint64 used, qint64 total, qint64 free, const QLocale &locale)
{
    // The bar tells a screen reader the figures, not only a percentage.
    return tr("&%1 used of %2, %3 free")
        .arg(format(used, locale), format(total, locale), format(free, locale));
}
