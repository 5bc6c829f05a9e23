#pragma once

#include "library/tbook.h"
#include "library/tbookcover.h"
#include "library/tbookmodel.h"
#include "library/tbookproxymodel.h"

#include <QHash>
#include <QIcon>
#include <QObject>

class TBookModelPublisher;

// The GUI thread's copy of the library's books. It owns a TBookModel and the sorted
// TBookProxyModel over it that the book view shows, and replays, in order, the changes that
// the library's TBookModelPublisher announces from the library thread. Records arrive as
// snapshots the library no longer writes. What a book shows is decided here: its title is its
// text, and its cover becomes a picture (the default or broken book, or its thumbnail file)
// and a QIcon.
//
// Lives on the GUI thread; it must be created there (QIcon is a GUI-thread object).
class TBookModelMirror : public QObject
{
    Q_OBJECT
public:
    explicit TBookModelMirror(QObject *parent = nullptr);
    ~TBookModelMirror() override;

    TBookModel &model() { return mModel; }
    TBookProxyModel &proxyModel() { return mProxy; }

    // Connects every announcement of the publisher to this mirror. The connections are
    // queued whenever the publisher emits from another thread, which keeps their order.
    void attach(const TBookModelPublisher *publisher);

    // File or resource path of the picture shown for a cover.
    static QString coverPicture(const TBookCover &cover);

public slots:
    void addBook(int id, const QString &areaCode, const QString &displayText);
    void setBookTitle(int id, const QString &title);
    void setBookCover(int id, const TBookCover &cover);
    void setBookProgress(int id, int percent);
    void setBookRecord(int id, std::shared_ptr<TBook> record);
    void removeBook(int id);
    void clearBooks();
    void bookUpdated(int id);

private:
    QIcon icon(const QString &path);

    TBookModel mModel;
    TBookProxyModel mProxy;
    // Resource pictures are shared by many books; one QIcon each is enough.
    QHash<QString, QIcon> mResourceIcons;
};
