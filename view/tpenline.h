#pragma once

#include "view/tpenstate.h"
#include "view/tsyncprogress.h"

#include <QLocale>
#include <QObject>
#include <functional>

// The info bar's pen line: the sync's figures around the usage bar (books done of books
// wanted, the bytes and the time still to go), what the pen is doing (writing, ejecting, safe
// to unplug), whether its eject control is shown and may be pressed, and when a sync that
// completed is due to be announced on the desktop. Fed with the pen's state, the sync's figures
// and the eject's course; the window copies what it decides onto its widgets. GUI thread.
class TPenLine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString booksText READ booksText NOTIFY figuresChanged)
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY figuresChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY figuresChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY penChanged)
    Q_PROPERTY(bool ejectShown READ ejectShown NOTIFY penChanged)
    Q_PROPERTY(bool ejectEnabled READ ejectEnabled NOTIFY penChanged)
public:
    explicit TPenLine(QObject *parent = nullptr);

    // Asked when the pen turns safe: the books ready on it, and whether the owner is looking
    // at the window (who then sees it there, and no desktop notification is due).
    void setBooksOnPen(std::function<int()> count) { mBooksOnPen = std::move(count); }
    void setWatched(std::function<bool()> watched) { mWatched = std::move(watched); }

    // The texts of a sync in progress, in the given locale's numbers.
    static QString syncBooksText(const TSyncProgress::Figures &figures, const QLocale &locale);
    static QString syncBytesText(const TSyncProgress::Figures &figures, const QLocale &locale);
    static QString syncTimeText(const TSyncProgress::Figures &figures, const QLocale &locale);
    // The eject control's name, for its tooltip and screen readers.
    static QString ejectName();

    // Empty while no sync is under way.
    QString booksText() const { return mBooksText; }
    QString bytesText() const { return mBytesText; }
    QString timeText() const { return mTimeText; }
    // Writing, ejecting, safe to unplug; empty otherwise.
    QString stateText() const { return mStateText; }
    bool ejectShown() const { return mEjectShown; }
    bool ejectEnabled() const { return mEjectEnabled; }
    bool ejecting() const { return mEjecting; }

    // The owner asks to eject the pen: true when the eject starts (a pen is there and no eject
    // is under way). The line says so until ejectFinished().
    bool startEject(bool penConnected);
    // The ejector's answer. An ejected pen is gone as intended: the suspension that follows its
    // going says that it may be unplugged. The line is shown anew by refresh(), once the window
    // has acted on the answer (an ejected pen is seen gone at once).
    void ejectFinished(bool ejected);
    // The program suspends (on: the pen went) or resumes. The suspension's words (title and
    // message) are replaced with the words that a pen gone by its eject may be unplugged.
    void suspended(bool on, QString &title, QString &message);

public slots:
    void setSyncFigures(const TSyncProgress::Figures &figures);
    void setPenState(TPenState::State state);
    // The language changed: its words, its locale's numbers.
    void retranslate(const QLocale &locale);
    void refresh();

signals:
    void figuresChanged();
    void penChanged();
    // A sync completed out of the owner's sight: the desktop tells it.
    void notificationDue(QString summary, QString body);

private:
    void announceSyncComplete();

    QLocale mLocale;
    std::function<int()> mBooksOnPen = [] { return 0; };
    std::function<bool()> mWatched = [] { return false; };
    TSyncProgress::Figures mFigures;
    TPenState::State mState = TPenState::State::Idle;
    QString mBooksText;
    QString mBytesText;
    QString mTimeText;
    QString mStateText;
    bool mEjectShown = true;
    bool mEjectEnabled = true;
    bool mEjecting = false;
    bool mPenEjected = false;     // the pen went because it was ejected
    bool mSyncToAnnounce = false; // a sync was seen under way since the last "safe to unplug"
    int mBooksWhenSafe = -1;      // books on the pen when it was last safe; -1: not yet
};
