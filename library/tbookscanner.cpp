/*
 * Fills the publisher's book model from the pen's book folder and the wanted list. parseBookFolder
 * and parseTbdFile look up or create a book item per id and update its record. Each item is
 * gathered once, in first-touch order, and every gathered record is published at the end of the
 * call, so the views get one update per book. addBookById creates a book with every file marked
 * absent and publishes it at once. removeFromTbdFile reads the list into memory, drops the lines
 * equal to the id as numbers, and commits the rest over the old file through a partial file.
 */
#include "library/tbookscanner.h"

#include "library/tbook.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "ground/tlanguages.h"
#include "ground/tpenlocation.h"
#include "ground/tpensettings.h"
#include "ground/tlogger.h"
#include "ground/tpartialfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardItem>
#include <QTextStream>

namespace
{
const QString TbdName = QStringLiteral("tbd.txt");
const QString TbdNameUpper = QStringLiteral("TBD.TXT");
const QString TbdAreaCode = QStringLiteral("en");

// A book known only by its id has none of these four files on the pen. Marking them Abscent has
// the state machine request each one; Cache and Unknown are left alone.
void markAbscent(TBook &book)
{
    for (TBookFileType type : {TBookFileType::Description, TBookFileType::Container, TBookFileType::Thumbnail,
                               TBookFileType::Script})
        book.files[type].state = TBookState::Abscent;
}
} // namespace

TBookScanner::TBookScanner(TBookModelPublisher &books, TLogger *logger, const TPenLocation &pen,
                           TLanguages &languages)
    : mBooks(books), mLogger(logger), mPen(pen), mLanguages(languages)
{
}

void TBookScanner::touch(QStandardItem *item)
{
    // The set answers membership quickly, and the list keeps the order of first touch. A second
    // touch of the same item adds nothing.
    if (!mTouchedSet.contains(item)) {
        mTouchedSet.insert(item);
        mTouched.append(item);
    }
}

void TBookScanner::publishTouched()
{
    for (QStandardItem *item : std::as_const(mTouched))
        mBooks.publishRecord(item);
    // Both are cleared so the next call starts with nothing to publish.
    mTouched.clear();
    mTouchedSet.clear();
}

void TBookScanner::parseBookFolder(const QString &bookFolderPath)
{
    // An empty path would make QDir list the working folder: no book folder, no books.
    if (bookFolderPath.isEmpty()) {
        mLogger->library(QStringLiteral("Parsing mivo folder "));
        return;
    }
    const QDir folder(bookFolderPath);
    // Only plain files, never symlinks, in the file system's own order.
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    mLogger->library(QStringLiteral("Parsing mivo folder ") + folder.absolutePath());
    const QRegularExpression &pattern = bookFileNamePattern();
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = pattern.match(entry.fileName());
        if (!match.hasMatch())
            continue;
        // Capture 1 is read as a decimal number; should it have leading zeros, "0042" becomes id
        // 42.
        const int id = match.captured(1).toInt(nullptr, 10);
        QStandardItem *item = mBooks.bookItem(id);
        if (!item) {
            // The new book's area is capture 2, and its name joins both captures with an
            // underscore, so "42" and "en" give "42_en".
            item = mBooks.addBook(id, match.captured(2),
                                  match.captured(1) + QLatin1Char('_') + match.captured(2));
            mLogger->library(id, QStringLiteral("Adding book from Mivo"));
        }
        // A book that already existed is touched too, so a record this scan changed is still
        // published.
        touch(item);
        const std::shared_ptr<TBook> book = TBookModel::book(item);
        const TBookFileType type = bookFileType(match.captured(3));
        mLogger->library(id, QStringLiteral("Adding file ") + entry.fileName());
        switch (type) {
        case TBookFileType::Description:
            book->parseDescription(entry);
            // After the description is parsed, it takes the same file info and New state as the
            // other files, so the state machine checks every file found.
            [[fallthrough]];
        case TBookFileType::Thumbnail:
        case TBookFileType::Container:
        case TBookFileType::Script:
            book->files[type].fileInfo = entry;
            book->files[type].state = TBookState::New;
            break;
        case TBookFileType::Cache:
            // The cache file gets no state of its own; only its contents go into the book's
            // record.
            readCacheFile(book, entry);
            break;
        // A name the pattern matched but whose kind is unknown still creates and touches its book.
        case TBookFileType::Unknown:
            break;
        }
    }
    publishTouched();
}

QString TBookScanner::tbdFilePath(const QString &bookFolderPath)
{
    if (bookFolderPath.isEmpty())
        return QString();
    const QDir folder(bookFolderPath);
    // The lower-case name is tried first. On a file system that ignores case, both checks find the
    // same file.
    if (QFileInfo::exists(folder.filePath(TbdName)))
        return folder.filePath(TbdName);
    if (QFileInfo::exists(folder.filePath(TbdNameUpper)))
        return folder.filePath(TbdNameUpper);
    return QString();
}

void TBookScanner::parseTbdFile(const QString &bookFolderPath)
{
    const QString path = tbdFilePath(bookFolderPath);
    if (path.isEmpty()) {
        mLogger->library(QStringLiteral("TBD file not found"));
        return;
    }
    mLogger->library(QStringLiteral("Parsing ") + QFileInfo(path).fileName());
    QByteArray bytes;
    if (!readSmallFile(path, bytes)) {
        mLogger->library(QStringLiteral("Could not open tbd file for reading"));
        return;
    }
    QBuffer file(&bytes);
    // Text mode turns CR LF line ends into plain line ends while reading.
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int id = text.toInt(&ok, 10);
        // A line that is not a whole decimal number is skipped; " 42 " trims to "42" and counts.
        if (!ok)
            continue;
        QStandardItem *item = mBooks.bookItem(id);
        if (item) {
            // A known book only becomes wanted; its file states stay as the folder scan left them.
            TBookModel::book(item)->wanted = true;
        } else {
            // The name is the line's own text, so "0042" gives book 42 named "0042".
            item = mBooks.addBook(id, TbdAreaCode, text);
            const std::shared_ptr<TBook> book = TBookModel::book(item);
            book->wanted = true;
            mLogger->library(id, QStringLiteral("Adding book from TBD"));
            markAbscent(*book);
        }
        touch(item);
    }
    file.close();
    publishTouched();
}

void TBookScanner::addBookById(int id)
{
    // Returns early so that an existing book keeps its area code.
    if (mBooks.bookItem(id))
        return;
    // Without a language setting nothing matches yet, and English is in effect.
    const QString language = mLanguages.currentLanguage().language;
    addBookById(id, language.isEmpty() ? TPenSettings::defaultValue(TSettingKey::Area) : language);
}

void TBookScanner::addBookById(int id, const QString &areaCode)
{
    // The same guard is needed here because this overload can be called directly; a duplicate id
    // changes nothing.
    if (mBooks.bookItem(id))
        return;
    QStandardItem *item = mBooks.addBook(id, areaCode, QString::number(id));
    mLogger->library(id, QStringLiteral("Adding book by ID"));
    markAbscent(*TBookModel::book(item));
    // Published at once rather than batched, since this creates only one book.
    mBooks.publishRecord(item);
}

bool TBookScanner::removeFromTbdFile(int id, const QString &bookFolderPath)
{
    // "%1" stands in the message on purpose: the logger fills it with the id as well.
    mLogger->library(id, QStringLiteral("Removing from TBD id %1"));
    const QString path = tbdFilePath(bookFolderPath);
    if (path.isEmpty()) {
        mLogger->library(id, QStringLiteral("TBD file not found for removal"));
        return false;
    }
    QByteArray bytes;
    if (!readSmallFile(path, bytes)) {
        mLogger->library(id, QStringLiteral("Could not open tbd file for reading during id removal"));
        return false;
    }
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly | QIODevice::Text);
    // Lines are compared as numbers, so "123" and "00123" are both struck for book 123.
    QStringList kept;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        const QString text = line.trimmed();
        bool ok = false;
        const int value = text.toInt(&ok, 10);
        if (ok && value == id)
            continue;
        // Every other line is kept, blank or not a number, but trimmed of surrounding spaces.
        kept.append(text);
    }
    file.close();

    // The new list replaces the old one only once it is completely written, and only on the
    // pen: a pulled pen's mount folder on the computer's disk is never written to.
    TPartialFile out;
    const QString folder = QFileInfo(path).absolutePath();
    if (!mPen.isOnPen(folder) || !out.open(folder)) {
        mLogger->library(id, QStringLiteral("Could not open tbd file for writing during id removal"));
        return false;
    }
    // CR LF on every platform, as a Windows computer writes the list.
    QByteArray list;
    // Every kept line ends with CR LF, the last one too; striking the only line leaves an empty
    // file.
    for (const QString &text : std::as_const(kept))
        list += text.toUtf8() + "\r\n";
    // A write that returns fewer bytes than the list holds counts as a failure, just like a failed
    // commit.
    if (out.file().write(list) != list.size() || !out.commit(path)) {
        mLogger->library(id, QStringLiteral("Could not write tbd file during id removal: ") +
                                 out.file().errorString());
        return false;
    }
    mLogger->library(id, QStringLiteral("Successfully removed from TBD id %1"));
    // Also true when no line matched: the list is then written back with the same lines, only
    // trimmed.
    return true;
}
