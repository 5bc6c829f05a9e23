#include "ui/bookinfocard.h"

#include "ui/bookcontrols.h"
#include "ui/elidetotwolines.h"
#include "library/tbook.h"
#include "library/tbookmodel.h"
#include "view/tstyleconstants.h"
#include "ui_bookinfocard.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>

namespace
{
// Size on disk now of the file an entry names; a missing entry or file counts 0 bytes.
qint64 entrySize(const TBook &book, TBookFileType type, bool onlyWhenReady)
{
    const auto it = book.files.constFind(type);
    if (it == book.files.constEnd())
        return 0;
    if (onlyWhenReady && it->state != TBookState::Ready)
        return 0;
    const QString path = it->fileInfo.filePath();
    if (path.isEmpty())
        return 0;
    const QFileInfo fresh(path);
    return fresh.isFile() ? fresh.size() : 0;
}

// A value shortened to its label's room; the whole of it in a tooltip and for screen readers.
void showValue(QLabel *label, const QString &value, const QString &shown)
{
    label->setText(shown);
    label->setToolTip(shown == value ? QString() : value);
    label->setAccessibleName(shown == value ? QString() : value);
}

} // namespace

BookInfocard::BookInfocard(QPoint position, QWidget *parent)
    : QFrame(parent), mUi(std::make_unique<Ui::BookInfocard>())
{
    const TStyleConstants &style = TStyleConstants::instance();
    {
        const QSignalBlocker blocker(this);
        mUi->setupUi(this);
        setGeometry(QRect(position, size()));
        setFixedHeight(style.cellHeight());
        setStyleSheet(QStringLiteral("QFrame#BookInfocard { background-color: %1; border: 2px solid %2;}")
                          .arg(style.panelBackground, style.panelBorder));
    }
    // The values take the room the captions and the controls leave, whatever their length: they
    // are cut to it, never widen their column at the controls' cost.
    for (QLabel *value : {mUi->TitleStr, mUi->AuthorStr, mUi->PublisherStr, mUi->VersionStr, mUi->SizeStr}) {
        QSizePolicy policy = value->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        value->setSizePolicy(policy);
    }
    mUi->gridLayout->setColumnStretch(1, 1);
    alignValues();
    connect(mUi->bookControls, &BookControls::closeSignal, this, &BookInfocard::closeSignal);
    connect(mUi->bookControls, &BookControls::deleteSignal, this, &BookInfocard::deleteSignal);
}

BookInfocard::~BookInfocard() = default;

BookControls *BookInfocard::controls() const
{
    return mUi->bookControls;
}

QString BookInfocard::sizeText(qint64 bytes, const QLocale &locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = numbers.toString(double(bytes) / double(1 << 20), 'f', 1) + QStringLiteral(" MB");
    if (locale.textDirection() != Qt::RightToLeft)
        return text;
    // Left-to-right isolate: the number stays before its unit in a right-to-left label.
    return QChar(0x2066) + text + QChar(0x2069);
}

QUrl BookInfocard::webPage(const QString &address)
{
    // The address comes from a book description fetched over plain HTTP: only web pages are
    // handed to the desktop, never files, programs or other schemes.
    const QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QUrl();
    return url;
}

void BookInfocard::setBook(const QMap<int, QVariant> &itemData)
{
    const std::shared_ptr<TBook> record =
        itemData.value(TBookModel::BookRole).value<std::shared_ptr<TBook>>();
    // The library may hand the view a newer record at any time; the card reads its own copy.
    const TBook book = record ? *record : TBook();
    const qint64 bytes = entrySize(book, TBookFileType::Container, false) +
                         entrySize(book, TBookFileType::Thumbnail, false) +
                         entrySize(book, TBookFileType::Script, true);
    mUi->SizeStr->setText(sizeText(bytes, locale()));

    // A row that would do nothing when pressed is not offered.
    if (!webPage(book.url).isValid()) {
        mWebAddress.clear();
        mUi->bookControls->row(QStringLiteral("Web"))->hide();
    } else {
        mWebAddress = book.url;
        connect(mUi->bookControls, &BookControls::openWebSignal, this, &BookInfocard::openWeb,
                Qt::UniqueConnection);
    }
    mUi->retranslateUi(this);
    mTitle = book.name;
    mAuthor = book.author;
    mPublisher = book.publisher;
    mVersion = book.bookVersion;
    showValues();
}

void BookInfocard::showValues()
{
    // Cut to the width their column really gets, once the captions (which take what they need)
    // and the controls are in place, and the style sheets have drawn the card's border: both
    // layouts at work now, even before the card is shown.
    ensurePolished();
    for (QLayout *l : {layout(), mUi->InfoContainer->layout()}) {
        l->invalidate();
        l->activate();
    }
    mUi->TitleStr->setText(elideToTwoLines(mTitle, mUi->TitleStr));
    mUi->TitleStr->setToolTip(mTitle);
    showValue(mUi->AuthorStr, mAuthor, elideToTwoLines(mAuthor, mUi->AuthorStr));
    showValue(mUi->PublisherStr, mPublisher, elideToTwoLines(mPublisher, mUi->PublisherStr));
    showValue(mUi->VersionStr, mVersion, elideToOneLine(mVersion, mUi->VersionStr));
    // A screen reader reads what the book says, not what room left of it; the card is named
    // after its book.
    mUi->TitleStr->setAccessibleName(mTitle);
    setAccessibleName(mTitle);
}

void BookInfocard::alignValues()
{
    // A label aligns plain text by the text's own direction; a Latin title in a right-to-left
    // card would sit at the far side, away from its caption.
    const Qt::Alignment side = isRightToLeft() ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft;
    for (QLabel *value : {mUi->TitleStr, mUi->AuthorStr, mUi->PublisherStr, mUi->VersionStr, mUi->SizeStr})
        value->setAlignment(side | Qt::AlignVCenter);
}

void BookInfocard::openWeb()
{
    emit openWebSignal(mWebAddress);
}

void BookInfocard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        mUi->retranslateUi(this);
        // Captions of another length leave the values another width.
        showValues();
        return;
    }
    if (event->type() == QEvent::LayoutDirectionChange)
        alignValues();
    QFrame::changeEvent(event);
}
