#include "ui/bookitemdelegate.h"

#include "ui/bookitem.h"
#include "library/tbookmodel.h"
#include "ui/tbookview.h"

#include <QPainter>

BookItemDelegate::BookItemDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

BookItemDelegate::~BookItemDelegate() = default;

void BookItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    auto *view = qobject_cast<TBookView *>(parent());
    if (!view)
        return;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    BookItem *cell = view->cellWidget(index);
    const bool onViewport = painter->device() == view->viewport();
    if (!onViewport || (view->isDraggingCells() && cell && cell->geometry() != option.rect)) {
        // A drag picture or a dragged copy: draw the cover where asked, leave the cell in place.
        QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        if (icon.isNull())
            icon = BookItem::defaultPicture();
        const int w = option.rect.width();
        icon.paint(painter, QRect(option.rect.topLeft(), QSize(w, w)));
        painter->restore();
        return;
    }
    cell = view->cellFor(index, option.rect);
    cell->setSelected(option.state.testFlag(QStyle::State_Selected));
    cell->setProgress(index.data(TBookModel::ProgressRole).toInt());
    const QVariant decoration = index.data(Qt::DecorationRole);
    if (decoration.userType() == QMetaType::QIcon) {
        // Cover files are decoded in the background; shared resource pictures are at hand.
        const QString path = index.data(TBookModel::IconPathRole).toString();
        if (!path.isEmpty() && !path.startsWith(QLatin1Char(':')))
            cell->setThumbnailFile(path, qvariant_cast<QIcon>(decoration));
        else
            cell->setThumbnail(qvariant_cast<QIcon>(decoration));
    } else {
        // Cells serve one row after another: a row without a picture yet must not keep the
        // cover of the book the cell showed before.
        cell->setThumbnail(BookItem::defaultPicture());
    }
    cell->setTitle(index.data(Qt::DisplayRole).toString());
    painter->restore();
}

void BookItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &,
                                            const QModelIndex &) const
{
    if (editor)
        editor->update();
}
