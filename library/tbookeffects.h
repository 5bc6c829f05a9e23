#pragma once

#include "ground/tfileoperation.h"
#include "library/tbook.h"
#include "library/tbookcover.h"
#include "ground/tnetworkrequest.h"

#include <QList>
#include <QString>
#include <memory>

// What the book state machine asks of its driver after one event, in the order it must be
// carried out: requests and file operations to send, log lines, facts about the book that the
// views show (its title, its cover, its progress and record),
// downloads to remove, a retry to schedule, the book to strike from the wanted list or to
// forget, its downloads to drop. A plain value, built and read on one thread; every effect concerns the one book the
// machine was given.
class TBookEffects
{
public:
    enum class Kind {
        Log,             // text: a library log line for the book
        SendRequest,     // request: to the network manager
        SendOperation,   // operation: to the file manager
        SetTitle,        // text: the book's title
        SetCover,        // cover: what the book's picture is
        SetProgress,     // progress: 0 to 100
        BookUpdated,     // record: the record as it stood then, for the views
        DiscardDownload, // text: a download of ours in the temporary folder
        ScheduleRetry,   // request: the failed request, retried after the retry interval
        StrikeWanted,    // the id leaves the pen's wanted list
        RemoveBook,      // the book leaves the model
        DropRequests,    // the network manager drops the book's requests and cancels its downloads
    };

    struct Effect {
        Kind kind = Kind::Log;
        QString text;
        int progress = 0;
        std::shared_ptr<TNetworkRequest> request;
        std::shared_ptr<TFileOperation> operation;
        std::shared_ptr<TBook> record;
        TBookCover cover;
    };

    void log(const QString &line);
    void sendRequest(std::shared_ptr<TNetworkRequest> request);
    void sendOperation(std::shared_ptr<TFileOperation> operation);
    void setTitle(const QString &title);
    void setCover(const TBookCover &cover);
    void setProgress(int percent);
    void bookUpdated(std::shared_ptr<TBook> record);
    // Nothing is asked for an empty path: there is no download to remove.
    void discardDownload(const QString &path);
    void scheduleRetry(std::shared_ptr<TNetworkRequest> request);
    void strikeWanted();
    void removeBook();
    void dropRequests();

    const QList<Effect> &list() const { return mEffects; }
    // What is sent, in order.
    QList<std::shared_ptr<TNetworkRequest>> requests() const;
    QList<std::shared_ptr<TFileOperation>> operations() const;

private:
    // Appends an effect of the kind and returns it to be filled in.
    Effect &append(Kind kind);

    QList<Effect> mEffects;
};
