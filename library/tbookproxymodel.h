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
    void setSourceModel(QAbstractItemModel *sourceModel) override;

public slots:
    void bookUpdated(QStandardItem *bookItem);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
