#pragma once

#include "library/tbook.h"
#include "library/tbookcover.h"

#include <QObject>
#include <memory>

class QStandardItem;
class TBookModel;

// The library's side of the book models. It owns the working TBookModel that the library
// reads and writes on its own thread, and announces every change of it as a signal that the
// GUI thread's TBookModelMirror replays on its own copy, in the same order. Nothing the GUI
// reads is ever changed from the library thread.
//
// Lives on the library thread: create it as a child of TLibrary (or move it along), so it
// and the working model (its child) have the library thread's affinity. Every change of a
// book's item data goes through the setters below, never through QStandardItem::setData.
// What the library knows of a book's picture travels as a TBookCover; the view picks the
// picture (QIcon and QPixmap belong to the GUI thread).
class TBookModelPublisher : public QObject
{
    Q_OBJECT
public:
    explicit TBookModelPublisher(QObject *parent = nullptr);
    ~TBookModelPublisher() override;

    TBookModel &model() const { return *mModel; }

    QStandardItem *addBook(int id, const QString &areaCode, const QString &displayText);
    QStandardItem *bookItem(int id) const;
    void removeBook(int id);
    void clearBooks();

    // The book's title, which its item shows as its text.
    void setBookTitle(QStandardItem *item, const QString &title);
    void setBookCover(QStandardItem *item, const TBookCover &cover);
    void setBookProgress(QStandardItem *item, int percent);
    // Sends a copy of the book's record; the library keeps writing its own.
    // False when the item holds no record (nothing was sent).
    bool publishRecord(QStandardItem *item);
    // The library's "book changed" notice: publishes the record (the mirror's item tells the
    // view); only an item without a record asks the GUI's proxy to repaint the book instead.
    void notifyBookUpdated(QStandardItem *item);
    // The same notice with the record as it stood when the change was made (a snapshot taken
    // then); without one it is the notice above.
    void notifyBookUpdated(QStandardItem *item, std::shared_ptr<TBook> snapshot);

    // An independent copy of a record that shares nothing mutable with the original.
    static std::shared_ptr<TBook> snapshot(const TBook &book);

signals:
    void bookAdded(int id, const QString &areaCode, const QString &displayText);
    void bookTitleChanged(int id, const QString &title);
    void bookCoverChanged(int id, const TBookCover &cover);
    void bookProgressChanged(int id, int percent);
    void bookRecordChanged(int id, std::shared_ptr<TBook> record);
    void bookRemoved(int id);
    void booksCleared();
    void bookUpdated(int id);

private:
    TBookModel *mModel;
};
