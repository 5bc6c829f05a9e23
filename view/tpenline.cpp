/*
 * Turns sync figures and pen state into the pen line's texts and eject button state, in the locale
 * in effect. setSyncFigures rebuilds the book, byte and time texts and emits figuresChanged;
 * refresh rebuilds the state text and emits penChanged, and on a safe pen may raise a
 * notification. retranslate runs both with the new locale. An eject goes startEject, then
 * ejectFinished, whose success suspended reports when the system suspends.
 */
#include "view/tpenline.h"

#include "view/tcapacitytext.h"

#include <cmath>

TPenLine::TPenLine(QObject *parent) : QObject(parent) {}

QString TPenLine::syncBooksText(const TSyncProgress::Figures &figures, const QLocale &locale)
{
    // The count passed to tr chooses the plural form from the wanted total.
    return tr("&%1 of %2 books", nullptr, figures.wanted)
        .arg(locale.toString(figures.done), locale.toString(figures.wanted));
}

QString TPenLine::syncBytesText(const TSyncProgress::Figures &figures, const QLocale &locale)
{
    if (figures.bytesLeft <= 0)
        return QString();
    return tr("&%1 to fetch").arg(TCapacityText::format(figures.bytesLeft, locale));
}

QString TPenLine::syncTimeText(const TSyncProgress::Figures &figures, const QLocale &locale)
{
    // Rounded up to whole minutes (and to hours past an hour and a half): a figure that
    // changes seldom, and never less than what is left.
    const qint64 seconds = figures.secondsLeft;
    if (seconds <= 0)
        return QString();
    if (seconds < 60)
        return tr("&less than a minute left");
    if (seconds < 90 * 60) {
        // Rounded up: 61 s gives 2 min, 5399 s gives 90 min.
        const int minutes = int((seconds + 59) / 60);
        return tr("&about %1 min left", nullptr, minutes).arg(locale.toString(minutes));
    }
    // Rounded to the nearest hour: 5400 s is 1.5 h, which lround makes 2.
    const int hours = int(std::lround(double(seconds) / 3600.0));
    return tr("&about %1 h left", nullptr, hours).arg(locale.toString(hours));
}

QString TPenLine::ejectName()
{
    return tr("&Eject the pen");
}

void TPenLine::setSyncFigures(const TSyncProgress::Figures &figures)
{
    mFigures = figures;
    // Set only here and cleared only in announceSyncComplete, so a sync seen once stays pending
    // until the pen is next safe.
    if (figures.active())
        mSyncToAnnounce = true;
    mBooksText = figures.active() ? syncBooksText(figures, mLocale) : QString();
    mBytesText = figures.active() ? syncBytesText(figures, mLocale) : QString();
    mTimeText = figures.active() ? syncTimeText(figures, mLocale) : QString();
    emit figuresChanged();
}

void TPenLine::setPenState(TPenState::State state)
{
    mState = state;
    refresh();
}

void TPenLine::retranslate(const QLocale &locale)
{
    mLocale = locale;
    // Rebuilds the sync texts from the kept figures in the new locale, which also emits
    // figuresChanged.
    setSyncFigures(mFigures);
    refresh();
}

void TPenLine::refresh()
{
    if (mEjecting)
        mStateText = tr("&Ejecting the pen…");
    else if (mState == TPenState::State::Writing)
        mStateText = tr("&Writing to the pen…");
    else if (mState == TPenState::State::Safe)
        mStateText = tr("&Safe to unplug");
    else
        mStateText.clear();
    if (mState == TPenState::State::Gone)
        mBooksWhenSafe = -1; // another pen may come
    mEjectShown = mState != TPenState::State::Gone;
    mEjectEnabled = !mEjecting;
    emit penChanged();
    // Every refresh while safe comes here; the cleared flag and the updated count keep a repeated
    // Safe silent unless books were added.
    if (mState == TPenState::State::Safe && !mEjecting)
        announceSyncComplete();
}

void TPenLine::announceSyncComplete()
{
    // A sync ran since the pen was last safe: seen under way, or books arrived between two
    // looks at the figures.
    const int books = mBooksOnPen();
    // Example: safe with 10 books, then safe with 12 without active figures seen in between:
    // synced is still true.
    const bool synced = mSyncToAnnounce || (mBooksWhenSafe >= 0 && books > mBooksWhenSafe);
    mSyncToAnnounce = false;
    mBooksWhenSafe = books;
    if (!synced || mWatched())
        return;
    emit notificationDue(tr("&Safe to unplug"),
                         tr("&%1 books are on the pen.", nullptr, books).arg(mLocale.toString(books)));
}

bool TPenLine::startEject(bool penConnected)
{
    if (mEjecting || !penConnected)
        return false;
    mEjecting = true;
    refresh();
    return true;
}

void TPenLine::ejectFinished(bool ejected)
{
    mEjecting = false;
    if (ejected)
        mPenEjected = true;
}

void TPenLine::suspended(bool on, QString &title, QString &message)
{
    // A suspend after a successful eject fills the texts; a resume clears the flag; otherwise the
    // out-parameters are left untouched.
    if (on && mPenEjected) {
        title = tr("&Safe to unplug");
        message = tr("&The pen can be unplugged now.");
    } else if (!on) {
        mPenEjected = false;
    }
}
