#pragma once

#include <QStyledItemDelegate>

// Keeps the book view's cell widgets in step with the model: each paint of a row places the
// row's BookItem on the row's rectangle and hands it the row's thumbnail, title, progress and
// selection. The delegate draws nothing itself on the viewport. GUI thread; its parent is the
// TBookView it serves.
class BookItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BookItemDelegate(QObject *parent = nullptr);
    ~BookItemDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
};
