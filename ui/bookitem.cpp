#include "ui/bookitem.h"

#include "ui/elidetotwolines.h"
#include "view/tbookmodelmirror.h"
#include "view/tstyleconstants.h"
#include "view/tthumbnailloader.h"
#include "ui_bookitem.h"

#include <QSignalBlocker>
#include <QStyle>

BookItem::BookItem(QRect cell, QWidget *parent) : QWidget(parent), mUi(std::make_unique<Ui::BookItem>())
{
    {
        const QSignalBlocker blocker(this);
        mUi->setupUi(this);
    }
    mUi->icon->setAlignment(Qt::AlignCenter);
    mUi->verticalLayout->setAlignment(mUi->icon, Qt::AlignHCenter);
    mUi->verticalLayout->setAlignment(mUi->label, Qt::AlignHCenter | Qt::AlignTop);
    mUi->verticalLayout->setAlignment(mUi->progressBar, Qt::AlignHCenter);
    // A fresh cell shows no bar until a book reports progress below 100.
    mUi->progressBar->setValue(100);
    mUi->progressBar->hide();
    setCellGeometry(cell);
}

BookItem::~BookItem() = default;

void BookItem::setCellGeometry(QRect cell)
{
    if (cell.size() != mCellSize) {
        mCellSize = cell.size();
        const int w = cell.width();
        const int h = cell.height();
        setFixedSize(w, h);
        mUi->icon->setFixedSize(w - 4, w - 4);
        mUi->progressBar->setFixedSize(w - 16, 8);
        mUi->label->setFixedWidth(w - 16);
        // All the height the container's column leaves between picture and bar: two lines of
        // the program's font need it, descenders included.
        const QMargins margins = mUi->verticalLayout->contentsMargins();
        const int gaps = 2 * mUi->verticalLayout->spacing();
        mUi->label->setMaximumHeight(h - mUi->icon->height() - mUi->progressBar->height() - margins.top() -
                                     margins.bottom() - gaps);
        // The picture and the title depend on the cell's size.
        mHasIcon = false;
        mIconKey = 0;
        if (mHasTitle) {
            mHasTitle = false;
            setTitle(mTitleSource);
        }
    }
    // Compared with where the widget is now: scrolling moves cells without telling them.
    if (geometry() != cell)
        setGeometry(cell);
}

void BookItem::setSelected(bool selected)
{
    const SelectionStyle wanted = selected ? SelectionStyle::Selected : SelectionStyle::Unselected;
    if (wanted == mSelectionStyle)
        return;
    const TStyleConstants &style = TStyleConstants::instance();
    mUi->BookItemContainer->setStyleSheet(
        selected ? QStringLiteral("QWidget#BookItemContainer { background-color: %1; border: 2px solid %2;}")
                       .arg(style.panelBackground, style.panelBorder)
                 : QStringLiteral("QWidget#BookItemContainer {background-color:white;  border-style:none;}"));
    mSelectionStyle = wanted;
}

void BookItem::setProgress(int value)
{
    BaseProgressBar *bar = mUi->progressBar;
    if (value == bar->value())
        return;
    // QProgressBar repaints at once on a new value; the cell is refreshed from inside the view's
    // paint, where that would be a nested paint. No update is scheduled either: the view paints
    // the whole cell, the bar after the cell's paint in the same pass, so it shows the new value.
    // (A scheduled update would paint the view again, whose paint would read the model's newest
    // percentage and schedule the next: a repaint at every change however the view holds them.)
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    bar->setValue(value);
    bar->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (value >= bar->maximum() && !bar->isHidden())
        bar->hide();
    else if (value < bar->maximum() && bar->isHidden())
        bar->show();
}

void BookItem::setThumbnail(const QIcon &icon)
{
    // Same icon object as shown: its pixmap for this size is already on the label.
    if (mHasIcon && icon.cacheKey() == mIconKey)
        return;
    const int w = width();
    mUi->icon->setPixmap(icon.pixmap(QSize(w, w), QIcon::Normal, QIcon::Off));
    mIconKey = icon.cacheKey();
    mHasIcon = true;
    mIconPending = false;
}

void BookItem::setThumbnailFile(const QString &path, const QIcon &icon)
{
    const qint64 key = icon.cacheKey();
    if (mHasIcon && key == mIconKey && !mIconPending)
        return;
    const int w = width();
    QPixmap picture;
    const auto result =
        TThumbnailLoader::instance()->pixmap(path, key, QSize(w, w), &picture, devicePixelRatioF());
    if (result == TThumbnailLoader::Result::Pending) {
        // A cell taken over from another book must not show that book's cover meanwhile.
        if (!mHasIcon || key != mIconKey)
            mUi->icon->setPixmap(QPixmap());
        mIconPending = true;
    } else {
        // A cover that cannot be decoded (damaged, or in a format Qt cannot read) shows the
        // picture of a book without one, never an empty cell.
        if (result == TThumbnailLoader::Result::Failed)
            picture = defaultPicture().pixmap(QSize(w, w), QIcon::Normal, QIcon::Off);
        mUi->icon->setPixmap(picture);
        mIconPending = false;
    }
    mIconKey = key;
    mHasIcon = true;
}

void BookItem::setTitle(const QString &text)
{
    if (mHasTitle && text == mTitleSource)
        return;
    mTitleSource = text;
    mHasTitle = true;
    mUi->label->setText(elideToTwoLines(text, mUi->label));
    mUi->label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A title cut to two lines can still be read whole.
    setToolTip(text);
}

QRect BookItem::pictureRect() const
{
    const QLabel *label = mUi->icon;
    const QRect area(label->mapTo(this, QPoint(0, 0)), label->size());
    const QPixmap picture = label->pixmap();
    if (picture.isNull() || area.isEmpty())
        return area;
    const QSize shown = picture.deviceIndependentSize().toSize().boundedTo(area.size());
    return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, shown, area);
}

QIcon BookItem::defaultPicture()
{
    static const QIcon picture(TBookModelMirror::coverPicture(TBookCover::pending()));
    return picture;
}

QString BookItem::title() const
{
    return mUi->label->text();
}

int BookItem::progress() const
{
    return mUi->progressBar->value();
}

bool BookItem::isProgressShown() const
{
    return !mUi->progressBar->isHidden();
}
