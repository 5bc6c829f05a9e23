#pragma once

#include <QSortFilterProxyModel>

class QStandardItem;

// The view's order of the books: sorted by id once sort() has been called, book 0 hidden,
// and the library's "this book's record changed" notice turned into dataChanged for
// BookRole. Lives on the GUI thread over the mirror's book model (TBookModelMirror).
class TBookProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TBookProxyModel(QObject *parent = nullptr);

    Qt::DropActions supportedDropActions() const override;
    // A dragged cell carries only a marker that no other program or view understands, and a
    // drop never becomes a row: the grid's drags only move cells within the view.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    void setSourceModel(QAbstractItemModel *sourceModel) override;

public slots:
    void bookUpdated(QStandardItem *bookItem);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
