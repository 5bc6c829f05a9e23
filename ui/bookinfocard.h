#pragma once

#include <QFrame>
#include <QLocale>
#include <QMap>
#include <QUrl>
#include <QVariant>
#include <memory>

namespace Ui
{
class BookInfocard;
}
class BookControls;

// The panel the book view opens beside a clicked cell: the book's title, author, publisher,
// version and size on the left, its controls on the right. It only signals; the view closes or
// deletes, the desktop opens the web page. Filled once from a copy of the row's item data.
// GUI thread; a child of the book view.
class BookInfocard : public QFrame
{
    Q_OBJECT
public:
    BookInfocard(QPoint position, QWidget *parent);
    ~BookInfocard() override;

    void setBook(const QMap<int, QVariant> &itemData);
    BookControls *controls() const;
    QString webAddress() const { return mWebAddress; }

    // "242.5 MB": bytes in mebibytes with one decimal, in the given locale's digits and
    // decimal mark; kept left to right inside a right-to-left text.
    static QString sizeText(qint64 bytes, const QLocale &locale);
    // The page a book's address names when the program will open it: http or https with a
    // host. Anything else gives an invalid QUrl.
    static QUrl webPage(const QString &address);

signals:
    void closeSignal();
    void deleteSignal();
    void openWebSignal(QString url);

public slots:
    void openWeb();

protected:
    void changeEvent(QEvent *event) override;

private:
    // The book's own texts start where the language's lines start, whatever their script.
    void alignValues();
    // Shows the book's texts, each cut to the room of its label.
    void showValues();

    std::unique_ptr<Ui::BookInfocard> mUi;
    QString mWebAddress;
    QString mTitle;
    QString mAuthor;
    QString mPublisher;
    QString mVersion;
};
