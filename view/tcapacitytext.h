#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// The info bar's byte figures: a size in the units the pen's capacity is shown in, and the
// usage bar's figures in words for a screen reader. Any thread.
class TCapacityText
{
    Q_DECLARE_TR_FUNCTIONS(TCapacityText)
public:
    // A byte count in the given locale (the window's is the one of the language in effect);
    // kept left to right inside a right-to-left text.
    static QString format(qint64 bytes, const QLocale &locale = QLocale());
    static QString description(qint64 used, qint64 total, qint64 free, const QLocale &locale);
};
