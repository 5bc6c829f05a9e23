#pragma once

#include <QListView>

// The grid of book covers. GUI thread; reads only the GUI-side book model it is given.
// Emits deleteBook with a book's id when the user asks to remove it from the pen.
class TBookView : public QListView
{
    Q_OBJECT
public:
    explicit TBookView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

signals:
    void deleteBook(int bookId);
};
