#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

namespace Ui
{
class BookItem;
}

// One cell of the book grid: the book's thumbnail, its title cut to two lines and a thin
// progress bar while the book is downloaded or copied. Every setter changes the widgets only
// when its value differs from what is shown, so refreshing an unchanged cell costs nothing
// and schedules no paint. GUI thread; a child of the book view's viewport.
class BookItem : public QWidget
{
    Q_OBJECT
public:
    BookItem(QRect cell, QWidget *parent);
    ~BookItem() override;

    void setCellGeometry(QRect cell);
    void setSelected(bool selected);
    void setProgress(int value);
    void setThumbnail(const QIcon &icon);
    // The picture of a cover file, decoded off the GUI thread: the cell stays blank until the
    // cover is ready and takes it at the next refresh. icon's cache key tells apart two files
    // written to the same path; an unreadable file shows defaultPicture().
    void setThumbnailFile(const QString &path, const QIcon &icon);
    void setTitle(const QString &text);

    // Where the picture shows, in the cell's coordinates: centred in its label, which it fills
    // when there is none yet. Empty before the cell is laid out.
    QRect pictureRect() const;
    // What a book without a readable cover shows.
    static QIcon defaultPicture();

    QString title() const;
    int progress() const;
    bool isProgressShown() const;

private:
    enum class SelectionStyle { None, Selected, Unselected };

    std::unique_ptr<Ui::BookItem> mUi;
    SelectionStyle mSelectionStyle = SelectionStyle::None;
    QSize mCellSize;
    qint64 mIconKey = 0;
    bool mHasIcon = false;
    bool mIconPending = false;
    QString mTitleSource;
    bool mHasTitle = false;
};
