#pragma once

#include "ground/tnetworkrequest.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Large downloads on a metered connection. Up to a budget (50 MB) of containers and updates go in a
// run without a word; before more would, the owner is asked once (how many books, how many
// bytes) and large downloads wait for the answer: "download" lets them go, "not now" holds them
// until the connection changes. Small files are never held. The sizes of the waiting large
// files are asked of the server with HEAD requests, so the question can name them.
//
// Thread: a child of the network manager, on its thread. Owns its HEAD replies.
class TMeteredGate : public QObject
{
    Q_OBJECT
public:
    using QueuedLarge = std::function<QList<std::shared_ptr<TNetworkRequest>>()>;
    using RequestUrl = std::function<QUrl(const TNetworkRequest &request)>;

    TMeteredGate(bool metered, qint64 budgetBytes, QueuedLarge queuedLarge, RequestUrl requestUrl,
                 QObject *parent);

    void setAccess(QNetworkAccessManager *access) { mAccess = access; }
    // Whether this large request may start now; may start a size survey or ask the question.
    bool mayStart(const TNetworkRequest &request);
    // A large request started: its size counts against the budget.
    void started(const TNetworkRequest &request);
    bool isMetered() const { return mMetered; }

public slots:
    void connectionChanged(bool metered);
    void answer(bool download);

signals:
    // The owner is asked whether books more books of bytes bytes in all may be downloaded.
    void question(int books, qint64 bytes);
    // Large requests may have become startable (a size came back, an answer, a new connection).
    void changed();

private:
    enum class Answer { None, Asking, Download, NotNow };
    void survey(const std::shared_ptr<TNetworkRequest> &request);
    void ask();

    bool mMetered;
    qint64 mBudgetBytes;
    Answer mAnswer = Answer::None;
    qint64 mCommitted = 0; // bytes of large downloads started this run
    QueuedLarge mQueuedLarge;
    RequestUrl mRequestUrl;
    QNetworkAccessManager *mAccess = nullptr;
    QHash<const TNetworkRequest *, qint64> mSizes; // known sizes of waiting requests (-1: asked)
    int mSurveying = 0;                            // HEAD requests under way
    bool mAsked = false;                           // the question is out for this connection
};
