#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookeffects.h"

#include <QString>

class TBookOrders;

// A new edition of one book, as its state machine fetches it: beside the edition on the pen,
// which stays until every file of the new one is verified, and comes back when the new one
// cannot be had. Works on the book's record (keptEdition holds the pen's edition meanwhile)
// and adds to the machine's effects; the machine checks the book after each step that asks
// for it. Part of one TBookStateMachine, for one event, on the library's thread.
class TBookEdition
{
public:
    TBookEdition(quint64 &generation, TBook &book, TBookEffects &effects, TBookOrders &orders);

    // The server names another edition, whose description was downloaded to downloaded: its
    // files are fetched, and the pen's edition is kept. The machine checks the book next.
    void start(const TBook &edition, const QString &downloaded);
    // After the book check: once every file of the edition is verified, the cache file first
    // forgets the files about to change, then they replace the pen's; the description goes
    // last, once the files it names are in place.
    void advance();
    enum class CacheWrite {
        NotAwaited, // no file of the edition waited for this write
        Replacing,  // the held files go onto the pen now
        Abandoned,  // the write failed: the pen keeps its edition; check the book again
    };
    // A write of the book's cache file ended.
    CacheWrite cacheWritten(const TFileOperation &operation);
    // The edition cannot be had: the pen's edition comes back, files and all. The machine
    // checks its waiting files once more.
    void abandon(const QString &reason);
    // Every file of the edition is in place: the kept record goes, and what the new edition no
    // longer has leaves the pen.
    void finish();

private:
    // The held files go onto the pen, now that the cache file no longer vouches for the files
    // they replace.
    void replaceHeldFiles();
    // Files whose answer belonged to the abandoned edition start over: a file on the pen is
    // checked again, anything else fetched again.
    void restartWaitingFiles();

    quint64 &mGeneration;
    TBook &mBook;
    TBookEffects &mEffects;
    TBookOrders &mOrders;
};
