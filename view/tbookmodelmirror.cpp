/*
 * Keeps the GUI thread's book model in step with the publisher: attach wires each announcement to
 * a slot, and most slots look the book up by id and write one role, doing nothing for an id the
 * model no longer holds. A cover becomes a picture path and a QIcon; resource pictures share one
 * cached icon each, while a thumbnail file gets an icon engine of its own. The proxy is given the
 * model as its source at construction and released from it on destruction.
 */
#include "view/tbookmodelmirror.h"

#include "library/tbookmodelpublisher.h"
#include "view/tstyleconstants.h"
#include "view/tthumbnailiconengine.h"

#include <QStandardItem>

TBookModelMirror::TBookModelMirror(QObject *parent) : QObject(parent)
{
    registerBookMetaTypes();
    const TStyleConstants &style = TStyleConstants::instance();
    mModel.setCellSize(QSize(style.cellWidth(), style.cellHeight()));
    mProxy.setSourceModel(&mModel);
}

TBookModelMirror::~TBookModelMirror()
{
    mProxy.setSourceModel(nullptr);
}

void TBookModelMirror::attach(const TBookModelPublisher *publisher)
{
    connect(publisher, &TBookModelPublisher::bookAdded, this, &TBookModelMirror::addBook);
    connect(publisher, &TBookModelPublisher::bookTitleChanged, this, &TBookModelMirror::setBookTitle);
    connect(publisher, &TBookModelPublisher::bookCoverChanged, this, &TBookModelMirror::setBookCover);
    connect(publisher, &TBookModelPublisher::bookProgressChanged, this, &TBookModelMirror::setBookProgress);
    connect(publisher, &TBookModelPublisher::bookRecordChanged, this, &TBookModelMirror::setBookRecord);
    connect(publisher, &TBookModelPublisher::bookRemoved, this, &TBookModelMirror::removeBook);
    connect(publisher, &TBookModelPublisher::booksCleared, this, &TBookModelMirror::clearBooks);
    connect(publisher, &TBookModelPublisher::bookUpdated, this, &TBookModelMirror::bookUpdated);
}

void TBookModelMirror::addBook(int id, const QString &areaCode, const QString &displayText)
{
    mModel.addBook(id, areaCode, displayText);
}

void TBookModelMirror::setBookTitle(int id, const QString &title)
{
    if (QStandardItem *item = mModel.bookItem(id))
        item->setData(title, Qt::DisplayRole);
}

QString TBookModelMirror::coverPicture(const TBookCover &cover)
{
    // Pending, and any value not listed, falls out of the switch to the default book picture.
    switch (cover.kind) {
    case TBookCover::Kind::Broken:
        return QStringLiteral(":/data/icons/broken_book.png");
    case TBookCover::Kind::Thumbnail:
        return cover.thumbnailPath;
    case TBookCover::Kind::Pending:
        break;
    }
    return QStringLiteral(":/data/icons/Buch.png");
}

void TBookModelMirror::setBookCover(int id, const TBookCover &cover)
{
    QStandardItem *item = mModel.bookItem(id);
    if (!item)
        return;
    const QString path = coverPicture(cover);
    item->setData(QVariant::fromValue(cover), TBookModel::CoverRole);
    // The path first, so a view reacting to the icon's change already sees both.
    item->setData(path, TBookModel::IconPathRole);
    item->setData(icon(path), Qt::DecorationRole);
}

void TBookModelMirror::setBookProgress(int id, int percent)
{
    if (QStandardItem *item = mModel.bookItem(id))
        item->setData(percent, TBookModel::ProgressRole);
}

void TBookModelMirror::setBookRecord(int id, std::shared_ptr<TBook> record)
{
    // A null record is ignored, so the item keeps the last snapshot it was given.
    if (QStandardItem *item = mModel.bookItem(id); item && record)
        item->setData(QVariant::fromValue(std::move(record)), TBookModel::BookRole);
}

void TBookModelMirror::removeBook(int id)
{
    mModel.removeBook(id);
}

void TBookModelMirror::clearBooks()
{
    mModel.clearBooks();
}

void TBookModelMirror::bookUpdated(int id)
{
    // The item is looked up only now, so an id already removed hands the proxy a null item.
    mProxy.bookUpdated(mModel.bookItem(id));
}

QIcon TBookModelMirror::icon(const QString &path)
{
    if (path.isEmpty())
        return QIcon();
    // A cover file is decoded only when a cell shows it, so the mirror does not hold a decoded
    // picture for every book.
    if (!path.startsWith(QLatin1Char(':')))
        return QIcon(new TThumbnailIconEngine(path));
    // Resource paths start with ':'. The first request for one builds the QIcon, and later
    // requests reuse it; entries are never removed.
    auto it = mResourceIcons.find(path);
    if (it == mResourceIcons.end())
        it = mResourceIcons.insert(path, QIcon(path));
    return it.value();
}
