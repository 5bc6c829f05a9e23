#pragma once

// What the book grid's tests share: the grid over the real GUI-side model mirror, books to fill
// it, ways to click where a user would, a catcher of the web addresses handed to the desktop and
// a counter of paints. A test class derives from it and gets a fresh grid in every test function.
#include "view/tbookmodelmirror.h"
#include "ui/tbookview.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class BookItem;
class PopupDialog;

// Records which http(s)/file/javascript/mailto addresses reach the desktop.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Counts paint events of a widget and everything inside it, while installed on the application.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *root) : mRoot(root) {}
    int count = 0;
    QStringList painted;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *mRoot;
};

// The grid with its cell positions open to the test.
class PlaceableView : public TBookView
{
public:
    using TBookView::setPositionForIndex;
};

class BookViewFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

protected:
    // Presses on whatever widget is at pos (a cell's label, the card, ...), the way a real click
    // travels; pos is in viewport coordinates.
    static void clickAt(TBookView &view, QPoint pos);
    // The cell a user sees at pos: the topmost cell widget there.
    static BookItem *cellSeenAt(TBookView &view, QPoint pos);
    static QModelIndex indexOfBook(const QAbstractItemModel *model, int id);

    // Books firstId, firstId + 1, ...: titled, with the default picture, complete and with a
    // web address.
    void addBooks(int count, int firstId = 1);
    void showView(int width, int height);
    // Every row in sight has one cell on top at its place, showing its own title.
    void checkVisibleCells();
    // The question before deleting, while it is shown.
    PopupDialog *deleteQuestion();
    // Where the open card is, in the viewport's coordinates (those of the cells' visualRect).
    QRect cardInViewport() const;

    QTemporaryDir mHome;
    std::unique_ptr<TBookModelMirror> mMirror;
    std::unique_ptr<PlaceableView> mView;
    UrlCatcher mCatcher;
};
