#include "ui/twindowplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace
{

const QString GeometryKey = QStringLiteral("window/geometry");
const QString ScreenKey = QStringLiteral("window/screen");
const QString MaximizedKey = QStringLiteral("window/maximized");

// The window's place is the computer's business, not the pen's: an ini file in the user's
// configuration folder, apart from the settings store on the pen.
QSettings windowSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("mivo"),
                     QStringLiteral("window"));
}

} // namespace

TWindowPlace::TWindowPlace(QWidget *window) : mWindow(window) {}

QSize TWindowPlace::initialSize(const QSize &screen)
{
    // The form's 1200 × 600 is the least; a larger screen gets 40 % of its width, 60 % of its height.
    return QSize(qMax(1200, screen.width() * 40 / 100), qMax(600, screen.height() * 60 / 100));
}

QRect TWindowPlace::defaultGeometry(const QSize &screen, const QRect &available)
{
    // On a small or scaled screen the available area wins over the least size.
    const QSize size = initialSize(screen).boundedTo(available.size());
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, available);
}

QRect TWindowPlace::fittedGeometry(const QRect &saved, const QRect &available)
{
    QRect rect(saved.topLeft(), saved.size().boundedTo(available.size()));
    rect.moveLeft(qBound(available.left(), rect.left(), available.right() - rect.width() + 1));
    rect.moveTop(qBound(available.top(), rect.top(), available.bottom() - rect.height() + 1));
    return rect;
}

QString TWindowPlace::settingsPath()
{
    return windowSettings().fileName();
}

void TWindowPlace::restore()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    QSettings settings = windowSettings();
    const QRect saved = settings.value(GeometryKey).toRect();
    const QString screenName = settings.value(ScreenKey).toString();
    QScreen *savedScreen = nullptr;
    // Some platforms name no screen: a nameless screen is not taken for another nameless one,
    // the screen that holds the saved place is.
    if (!screenName.isEmpty()) {
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->name() == screenName)
                savedScreen = screen;
        }
    } else if (saved.isValid()) {
        savedScreen = QGuiApplication::screenAt(saved.center());
    }
    // The least size is what the contents need, as the layout reckons it for the language in
    // effect: every text keeps its room, and the form's fixed 600 pixels of height do not push
    // the window past a short screen.
    mWindow->setMinimumSize(0, 0);
    const QSize least = mWindow->minimumSizeHint();
    QRect place;
    if (!saved.isValid())
        place = defaultGeometry(primary->size(), primary->availableGeometry());
    else if (savedScreen)
        place = fittedGeometry(QRect(saved.topLeft(), saved.size().expandedTo(least)),
                               savedScreen->availableGeometry());
    else // its screen is gone: the same size, centred on the primary screen
        place =
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                saved.size().expandedTo(least).boundedTo(primary->availableGeometry().size()),
                                primary->availableGeometry());
    if (!saved.isValid()) {
        // The first place is the frame's.
        mWindow->resize(place.size());
        mWindow->move(place.topLeft());
    } else {
        // A kept place is the window's inside: a maximised window knows only its inside's
        // normal place, and moving the frame there would lower the window by its title bar.
        mWindow->setGeometry(place);
    }
    if (saved.isValid() && settings.value(MaximizedKey).toBool())
        mWindow->setWindowState(mWindow->windowState() | Qt::WindowMaximized);
}

void TWindowPlace::save() const
{
    QSettings settings = windowSettings();
    // The window's inside, without the frame: the normal place of a maximised window is known
    // only that way, and both states are kept alike.
    const QRect place = mWindow->isMaximized() ? mWindow->normalGeometry() : mWindow->geometry();
    if (place.isValid())
        settings.setValue(GeometryKey, place);
    settings.setValue(ScreenKey, mWindow->screen() ? mWindow->screen()->name() : QString());
    settings.setValue(MaximizedKey, mWindow->isMaximized());
}

void TWindowPlace::keepFrameOnScreen()
{
    if (mWindow->isMaximized() || mWindow->isFullScreen() || !mWindow->screen())
        return;
    const QRect available = mWindow->screen()->availableGeometry();
    const QRect frame = mWindow->frameGeometry();
    if (available.contains(frame))
        return;
    const QSize extra = frame.size() - mWindow->size();
    const QRect fitted = fittedGeometry(frame, available);
    mWindow->resize(fitted.size() - extra);
    mWindow->move(fitted.topLeft());
}
