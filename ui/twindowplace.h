#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// The main window's place on the screens: where it opens the first time, where it was when it
// last closed (kept per user on this computer, never on the pen), and its frame kept inside the
// screen it is on. Works on the window it is given, which outlives it. GUI thread.
class TWindowPlace
{
public:
    explicit TWindowPlace(QWidget *window);

    // The initial window size on a screen of the given size.
    static QSize initialSize(const QSize &screen);
    // The window's first place on a screen of the given size and available area: the initial
    // size, cut down to the available area where the screen is smaller, centred in it.
    static QRect defaultGeometry(const QSize &screen, const QRect &available);
    // A remembered place pulled into an available area: no larger than the area, moved inside it.
    static QRect fittedGeometry(const QRect &saved, const QRect &available);
    // Where the window's place is kept.
    static QString settingsPath();

    // Sizes and moves the window to its remembered place, or to its first one.
    void restore();
    // Remembers the window's place, its screen and whether it is maximised.
    void save() const;
    // Pulls the window, frame included, inside its screen's available area.
    void keepFrameOnScreen();

private:
    QWidget *mWindow;
};
