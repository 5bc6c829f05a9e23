/*
 * Gives the book grid an accessibility tree. The view becomes a list whose children are one
 * element per model row, followed by the info card while it is open, and each book still in
 * progress has one progress-bar child. installAccessibleBookView registers a factory once, and Qt
 * then asks it for the interfaces of TBookView and BookInfocard. Book and progress elements are
 * registered with Qt by id, created on first request and cached in BookViewAccessible and
 * BookAccessible. When the model's rows change, the cached books and their progress children are
 * deleted and made again on demand. announceBookProgress sends a value-change event for a book's
 * bar.
 */
#include "ui/accessiblebookview.h"

#include "library/tbookmodel.h"
#include "ui/bookinfocard.h"
#include "ui/tbookview.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace
{

// A book's progress bar, there while the book is under way (below 100 %).
class BookProgressAccessible : public QAccessibleInterface, public QAccessibleValueInterface
{
public:
    // Holds a row rather than a persistent index, so it reads whatever the model has at that row
    // now. The grid deletes it when rows change.
    BookProgressAccessible(TBookView *view, int row) : mView(view), mRow(row) {}

    // Returns an invalid index when the view is gone or has no model, which makes isValid false
    // and the data empty.
    QModelIndex index() const { return mView && mView->model() ? mView->model()->index(mRow, 0) : QModelIndex(); }
    int percent() const { return index().data(TBookModel::ProgressRole).toInt(); }

    bool isValid() const override { return index().isValid(); }
    // No QObject stands behind a single bar, so there is none to report.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mView ? mView->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return index().data(Qt::DisplayRole).toString();
        if (t == QAccessible::Value)
            return QLocale().toString(percent()) + QLocale().percent();
        return QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!mView)
            return QRect();
        // The bar's place at the foot of the cell.
        const QRect cell = mView->visualRect(index());
        // The bar sits 8 pixels in from each side, is 8 high, and its top is 10 pixels above the
        // cell's bottom. A cell from (0, 0) to (191, 191) gives a bar at (8, 181), 176 × 8.
        const QRect bar(cell.left() + 8, cell.bottom() - 10, cell.width() - 16, 8);
        // Accessibility wants screen coordinates, so the rectangle, which is relative to the
        // viewport, is mapped to global.
        return QRect(mView->viewport()->mapToGlobal(bar.topLeft()), bar.size());
    }
    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        if (!mView || !mView->isVisible())
            state.invisible = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the value interface is offered, so tools read the percent through currentValue
        // within 0 to 100.
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this) : nullptr;
    }

    QVariant currentValue() const override { return percent(); }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QPointer<TBookView> mView;
    int mRow;
};

// One book of the grid: its row in the sorted model.
class BookAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    BookAccessible(TBookView *view, int row) : mView(view), mRow(row) {}
    // The progress child is registered with Qt by id, and the book deletes it with itself.
    ~BookAccessible() override
    {
        if (mProgress)
            QAccessible::deleteAccessibleInterface(mProgress);
    }

    QModelIndex index() const { return mView && mView->model() ? mView->model()->index(mRow, 0) : QModelIndex(); }
    // Below 100 counts as in progress. A row with no progress value converts to 0, so it counts as
    // in progress too.
    bool inProgress() const { return index().data(TBookModel::ProgressRole).toInt() < 100; }
    QAccessibleInterface *progress() const
    {
        // Created on first request and kept. mProgress is mutable because this getter is const.
        if (!mProgress)
            mProgress = QAccessible::registerAccessibleInterface(new BookProgressAccessible(mView, mRow));
        return QAccessible::accessibleInterface(mProgress);
    }

    bool isValid() const override { return index().isValid(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return mView ? mView->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(mView); }
    // At most one child, index 0, and only while the book is in progress.
    QAccessibleInterface *child(int i) const override { return i == 0 && inProgress() ? progress() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return inProgress() && progress()->rect().contains(x, y) ? progress() : nullptr;
    }
    int childCount() const override { return inProgress() ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Returns 0 only for this book's own progress interface, and only while that child is
        // listed.
        return mProgress && inProgress() && child == QAccessible::accessibleInterface(mProgress) ? 0 : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? index().data(Qt::DisplayRole).toString() : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!mView)
            return QRect();
        const QRect cell = mView->visualRect(index());
        return QRect(mView->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // A hidden or deleted view marks the book invisible and reports no other state.
        if (!mView || !mView->isVisible()) {
            state.invisible = true;
            return state;
        }
        const QModelIndex here = index();
        state.selectable = true;
        state.focusable = true;
        state.selected = mView->selectionModel() && mView->selectionModel()->isSelected(here);
        state.focused = mView->hasFocus() && mView->currentIndex() == here;
        // Offscreen when the cell does not meet the viewport's visible rectangle, for example
        // after scrolling.
        state.offscreen = !mView->viewport()->rect().intersects(mView->visualRect(here));
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Pressing a book opens its card, as Enter does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !mView || !isValid())
            return;
        mView->setCurrentIndex(index());
        // The action does not open the card itself. It makes the row current and sends Return to
        // the view, so the view's own key handling decides what happens.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(mView, &enter);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TBookView> mView;
    int mRow;
    mutable QAccessible::Id mProgress = 0;
};

// The grid: the books in their order, then the open card. A book's element stands for a row;
// when rows come, go or move, the elements are made anew.
class BookViewAccessible : public QAccessibleWidget
{
public:
    explicit BookViewAccessible(TBookView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~BookViewAccessible() override
    {
        // The stored lambdas capture this interface, so they are cut before it goes away.
        // Otherwise a later row change would call forgetBooks on a deleted object.
        for (const QMetaObject::Connection &watch : std::as_const(mWatches))
            QObject::disconnect(watch);
        forgetBooks();
    }

    TBookView *view() const { return static_cast<TBookView *>(widget()); }

    BookAccessible *book(int row) const
    {
        // Every lookup first checks whether the view's model has changed, which drops the elements
        // cached for the old model.
        watchModel();
        if (row < 0 || !view()->model() || row >= view()->model()->rowCount())
            return nullptr;
        // Ids are cached per row, and the list grows padded with zeros. Asking for row 5 with an
        // empty cache makes six slots, with only the last one filled.
        if (mBooks.size() <= row)
            mBooks.resize(row + 1, 0);
        if (!mBooks[row])
            mBooks[row] = QAccessible::registerAccessibleInterface(new BookAccessible(view(), row));
        return static_cast<BookAccessible *>(QAccessible::accessibleInterface(mBooks[row]));
    }
    int rowCount() const { return view()->model() ? view()->model()->rowCount() : 0; }
    QAccessibleInterface *card() const
    {
        BookInfocard *card = view()->infocard();
        return card && card->isVisible() ? QAccessible::queryAccessibleInterface(card) : nullptr;
    }

    int childCount() const override { return rowCount() + (card() ? 1 : 0); }
    // Indexes 0 to rowCount − 1 are books, and rowCount is the card when it is open. Any larger
    // index reaches book(), which returns null.
    QAccessibleInterface *child(int i) const override { return i == rowCount() ? card() : book(i); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // The card is recognised by its widget, and it has an index only while it is visible.
        if (child->object() && child->object() == view()->infocard())
            return card() ? rowCount() : -1;
        // Only elements already created can match; a row never handed out has no id.
        for (int row = 0; row < mBooks.size(); ++row) {
            if (mBooks[row] && QAccessible::accessibleInterface(mBooks[row]) == child)
                return row;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The open card takes precedence over a book beneath the same point.
        if (QAccessibleInterface *open = card(); open && open->rect().contains(x, y))
            return open;
        // The screen point is mapped into the viewport's coordinates before asking the view which
        // cell is there.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? book(index.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // When focus lies inside the open card, the focused widget's own interface is returned
        // rather than the card's.
        if (BookInfocard *open = view()->infocard(); open && open->isAncestorOf(QApplication::focusWidget()))
            return QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        if (view()->hasFocus() && view()->currentIndex().isValid())
            return book(view()->currentIndex().row());
        return nullptr;
    }

private:
    void watchModel() const
    {
        QAbstractItemModel *model = view()->model();
        if (model == mModel)
            return;
        for (const QMetaObject::Connection &watch : std::as_const(mWatches))
            QObject::disconnect(watch);
        mWatches.clear();
        // Elements made for the old model's rows would read the rows of the new one, so they are
        // dropped.
        forgetBooks();
        mModel = model;
        if (!model)
            return;
        // Rows that come, go or move make every book element anew.
        auto *self = const_cast<BookViewAccessible *>(this);
        // The lambda needs a non-const pointer because the connections are made from a const
        // getter.
        const auto forget = [self] { self->forgetBooks(); };
        // The view is the context object, so these connections also end when the view is
        // destroyed.
        mWatches = {
            QObject::connect(model, &QAbstractItemModel::rowsInserted, view(), forget),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, view(), forget),
            QObject::connect(model, &QAbstractItemModel::rowsMoved, view(), forget),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, view(), forget),
            QObject::connect(model, &QAbstractItemModel::modelReset, view(), forget),
        };
    }
    void forgetBooks() const
    {
        // mBooks is swapped empty before the deletes, so the loop runs over a copy that nothing
        // else changes.
        const QList<QAccessible::Id> books = std::exchange(mBooks, {});
        for (QAccessible::Id id : books) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    mutable QList<QAccessible::Id> mBooks;
    mutable QPointer<QAbstractItemModel> mModel;
    mutable QList<QMetaObject::Connection> mWatches;
};

QAccessibleInterface *BookProgressAccessible::parent() const
{
    // The parent is looked up through the grid, so it is the same registered book element that
    // lists this bar as its child.
    auto *grid = dynamic_cast<BookViewAccessible *>(QAccessible::queryAccessibleInterface(mView));
    return grid ? grid->book(mRow) : nullptr;
}

QAccessibleInterface *bookViewFactory(const QString &className, QObject *object)
{
    // Qt passes the class name, and qobject_cast confirms the object's type before it is wrapped.
    if (className == QLatin1String("TBookView")) {
        if (auto *view = qobject_cast<TBookView *>(object))
            return new BookViewAccessible(view);
    }
    // The card, a group named by its book's title.
    if (className == QLatin1String("BookInfocard")) {
        if (auto *card = qobject_cast<BookInfocard *>(object))
            return new QAccessibleWidget(card, QAccessible::Grouping);
    }
    return nullptr;
}

} // namespace

void installAccessibleBookView()
{
    // A static flag makes every call after the first return at once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(bookViewFactory);
}

void announceBookProgress(TBookView *view, const QModelIndex &index)
{
    // Nothing is built or sent when no assistive tool is active or the index is invalid.
    if (!QAccessible::isActive() || !index.isValid())
        return;
    auto *grid = dynamic_cast<BookViewAccessible *>(QAccessible::queryAccessibleInterface(view));
    BookAccessible *book = grid ? grid->book(index.row()) : nullptr;
    // A finished book has no bar element, so no event is sent for it.
    if (!book || !book->inProgress())
        return;
    // The event carries the percent read fresh from the model, for example 42.
    QAccessibleValueChangeEvent event(book->progress(), index.data(TBookModel::ProgressRole).toInt());
    QAccessible::updateAccessibility(&event);
}
