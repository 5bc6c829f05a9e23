#pragma once

#include "library/tbook.h"

#include <QHash>
#include <QSize>
#include <QStandardItemModel>
#include <memory>

// The books as an item model: one item per book in column 0, and an index from book id to
// item. Book 0 has an item and a record like every book but is kept out of the rows.
//
// Two instances exist at run time: the library's working model, read and written only on the
// library thread, and the GUI thread's mirror of it (TBookModelMirror), which the book view
// reads. Neither is ever touched from the other thread. The model owns its items, book 0's
// included; each item holds its TBook record by shared pointer.
class TBookModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Role {
        BookIdRole = Qt::UserRole,       // int
        AreaCodeRole = Qt::UserRole + 1, // QString
        BookRole = Qt::UserRole + 2,     // std::shared_ptr<TBook>
        ProgressRole = Qt::UserRole + 3, // int 0-100, absent until first set
        // QString: file or resource path of the picture the view shows; set by the view's
        // mirror only, which picks it for the book's cover.
        IconPathRole = Qt::UserRole + 4,
        CoverRole = Qt::UserRole + 5, // TBookCover: what the book's picture is, absent until first set
    };

    explicit TBookModel(QObject *parent = nullptr);
    ~TBookModel() override;

    // Creates the book's item and an empty record. Book 0 is stored aside, every other id is
    // appended as a row. Callers look the id up first and never add an id twice.
    QStandardItem *addBook(int id, const QString &areaCode, const QString &displayText);
    QStandardItem *bookItem(int id) const;
    // Removes the book's row (deleting its item) and its index entry; unknown ids are ignored.
    void removeBook(int id);
    // Drops every book, book 0 included.
    void clearBooks();
    // Size hint given to every book added from now on (the GUI's cell size); none by default.
    void setCellSize(const QSize &size) { mCellSize = size; }

    // Item data helpers.
    static int bookId(const QStandardItem *item);
    static QString areaCode(const QStandardItem *item);
    static std::shared_ptr<TBook> book(const QStandardItem *item);

private:
    QHash<int, QStandardItem *> mIndex;
    std::unique_ptr<QStandardItem> mBookZero;
    QSize mCellSize;
};
