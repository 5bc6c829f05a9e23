#include "tbookview.h"

#include "tstyleconstants.h"

TBookView::TBookView(QWidget *parent) : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TBookView::setModel(QAbstractItemModel *model)
{
    QListView::setModel(model);
    const TStyleConstants &style = TStyleConstants::instance();
    setSpacing(style.gridSpacing / 2);
    setIconSize(QSize(style.cellWidth() - 16, style.cellWidth() - 16));
}
