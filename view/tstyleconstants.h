/*
 * Holds the shared colours, the style-sheet colour strings and the book-cell sizes in one
 * immutable object, reached only through instance(), since the constructor is private.
 */
#pragma once

#include <QColor>
#include <QString>

// Colours and book-cell geometry shared by every widget. Immutable, created on first use
// from any thread.
struct TStyleConstants {
    static const TStyleConstants &instance();

    const QColor shadowColor{63, 63, 63, 35};
    const QColor onlineColor{234, 250, 236};
    const QColor offlineColor{243, 185, 185};
    const QColor barBackgroundColor{242, 241, 246};
    const QColor barFillColor{163, 162, 202};
    const QString panelBackground = QStringLiteral("rgb(250,249,255)");
    const QString panelBorder = QStringLiteral("rgb(163,162,202)");
    const QString controlsColor = QStringLiteral("rgb(103,102,142)");
    const int cellUnit = 64;
    const int cellScale = 3;
    const int captionHeight = 64;
    const int gridSpacing = 20;

    // 64 × 3 gives a 192-pixel-wide cell.
    int cellWidth() const { return cellUnit * cellScale; }
    // 192 + 64 gives a 256-pixel-tall cell, caption included.
    int cellHeight() const { return cellWidth() + captionHeight; }

private:
    TStyleConstants() = default;
};
