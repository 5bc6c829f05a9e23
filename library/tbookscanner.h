#pragma once

#include <QList>
#include <QSet>
#include <QString>

class QStandardItem;
class TBookModelPublisher;
class TLanguages;
class TLogger;
class TPenLocation;

// Builds the books from the pen: the folder scan, the wanted list "tbd.txt", books added by
// id, and striking a completed book from the wanted list.
//
// Used by TLibrary on the library thread, which owns one scanner next to its publisher:
//     TBookScanner scanner(publisher, logger, pen, languages);
//     const QString folder = pen.bookFolderPath();
//     scanner.parseBookFolder(folder);          // startup, step 1
//     scanner.parseTbdFile(folder);             // startup, step 2
//     scanner.addBookById(0);                   // then lastBookId when it is not -1
//     scanner.removeFromTbdFile(id, folder);    // book check: a wanted book completed
// Books are created through the publisher, so the GUI's mirror sees them, and each book the
// scan or the wanted list touched has its record published once at the end of the call.
// Logs in the library category. Not a QObject; holds references only.
class TBookScanner
{
public:
    // pen guards the wanted list's writes; languages give a book added by id its area code.
    TBookScanner(TBookModelPublisher &books, TLogger *logger, const TPenLocation &pen, TLanguages &languages);

    void parseBookFolder(const QString &bookFolderPath);
    void parseTbdFile(const QString &bookFolderPath);
    // The area code of a book added by id is the current interface language's code.
    void addBookById(int id);
    void addBookById(int id, const QString &areaCode);
    // Rewrites the wanted list without every line that reads as the id; the old list stays
    // as it was whenever anything fails. True when the list was rewritten.
    bool removeFromTbdFile(int id, const QString &bookFolderPath);

    // The wanted list in the folder: "tbd.txt", else "TBD.TXT", else the empty text.
    static QString tbdFilePath(const QString &bookFolderPath);

private:
    void touch(QStandardItem *item);
    void publishTouched();

    TBookModelPublisher &mBooks;
    TLogger *mLogger;
    const TPenLocation &mPen;
    TLanguages &mLanguages;
    QList<QStandardItem *> mTouched;
    QSet<QStandardItem *> mTouchedSet; // thousands of files: membership without a list walk
};
