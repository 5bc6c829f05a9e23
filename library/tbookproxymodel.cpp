/*
 * Sits between the mirror's book model and the view: it hides book 0, orders rows by the id role
 * with a comparison that copes with mixed value types, and lets a drag move cells only within the
 * view. A drag carries an empty payload under a private format. canDropMimeData accepts only that
 * format as a move, and dropMimeData refuses every drop, so the source rows never change.
 * bookUpdated turns a changed source item into dataChanged for BookRole on its proxy index.
 */
#include "library/tbookproxymodel.h"

#include "library/tbookmodel.h"

#include <QMimeData>
#include <QStandardItem>

namespace
{
// Only the presence of this format matters; its data is always empty.
const QString CellDragFormat = QStringLiteral("application/x-mivo-bookcell");
}

TBookProxyModel::TBookProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Only chooses what sort() compares; nothing is reordered until sort() is called.
    setSortRole(TBookModel::BookIdRole);
}

Qt::DropActions TBookProxyModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList TBookProxyModel::mimeTypes() const
{
    return {CellDragFormat};
}

QMimeData *TBookProxyModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The caller takes ownership of the returned object, as Qt's drag handling expects.
    auto *data = new QMimeData;
    data->setData(CellDragFormat, QByteArray());
    return data;
}

bool TBookProxyModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                      const QModelIndex &) const
{
    // Only the view's own cell moves; the view places those itself.
    return data && action == Qt::MoveAction && data->hasFormat(CellDragFormat);
}

bool TBookProxyModel::dropMimeData(const QMimeData *, Qt::DropAction, int, int, const QModelIndex &)
{
    // Refusing every drop keeps the source model's rows as they are, whatever arrives.
    return false;
}

void TBookProxyModel::setSourceModel(QAbstractItemModel *sourceModel)
{
    QSortFilterProxyModel::setSourceModel(sourceModel);
}

bool TBookProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Book 0 is never a row of the book model; this is a second guard.
    bool ok = false;
    const int id = sourceModel()->index(sourceRow, 0, sourceParent).data(TBookModel::BookIdRole).toInt(&ok);
    // A row whose id role does not read as an int (ok stays false) is kept; only a readable 0 is
    // hidden.
    return !(ok && id == 0);
}

bool TBookProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    // Values of the same type compare directly, so ints 3 and 12 give 3 before 12. Mixed types go
    // through double, so int 3 against double 2.5 is false. Failing that, they compare as text
    // regardless of case.
    if (l.metaType() == r.metaType())
        return QVariant::compare(l, r) == QPartialOrdering::Less;
    const QMetaType doubleType = QMetaType::fromType<double>();
    if (l.canConvert(doubleType) && r.canConvert(doubleType))
        return l.toDouble() < r.toDouble();
    const QMetaType stringType = QMetaType::fromType<QString>();
    if (l.canConvert(stringType) && r.canConvert(stringType))
        return l.toString().compare(r.toString(), Qt::CaseInsensitive) < 0;
    qWarning("Unsupported comparison types: %s vs %s", l.typeName(), r.typeName());
    // False both ways: such rows count as equal and keep no defined order.
    return false;
}

void TBookProxyModel::bookUpdated(QStandardItem *bookItem)
{
    // An item of another model, or a call before a source is set, would map to a wrong row, so it
    // is ignored.
    if (!bookItem || !sourceModel() || bookItem->model() != sourceModel())
        return;
    const QModelIndex source = bookItem->index();
    if (!source.isValid())
        return;
    // A filtered-out row, such as book 0, has no proxy index.
    const QModelIndex proxy = mapFromSource(source);
    if (!proxy.isValid()) {
        qWarning("bookUpdated: source item mapped to invalid proxy index");
        return;
    }
    emit dataChanged(proxy, proxy, {TBookModel::BookRole});
}
