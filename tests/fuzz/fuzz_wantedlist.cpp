// The wanted list "tbd.txt": any file is read without failing; every line that reads as an id
// makes a wanted book and nothing else does; striking one id rewrites the list without that id
// and with every other id still there, and striking it again changes nothing.
#include "fuzzsupport.h"
#include "library/tbookmodel.h"
#include "library/tbookmodelpublisher.h"
#include "library/tbookscanner.h"
#include "testground.h"
#include "ground/tlogger.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardItem>
#include <QTextStream>
#include <algorithm>

namespace
{
// The ids a list holds, read line by line as the program does.
QList<int> idsIn(const QString &path)
{
    QList<int> ids;
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream stream(&file);
    QString line;
    while (stream.readLineInto(&line)) {
        bool ok = false;
        const int id = line.trimmed().toInt(&ok, 10);
        if (ok && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Qt 6.4's QList<int>::operator== hands memcmp a null pointer for two empty lists.
bool sameIds(const QList<int> &a, const QList<int> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    const QString folder = FuzzSupport::scratchPath(QStringLiteral("books"));
    QDir().mkpath(folder);
    // The list is rewritten only on the pen's volume: the scratch folder's volume is the pen.
    TestSupport::setVolumes([folder] { return QList<TVolume>{{folder, QStringLiteral("MIVO"), true}}; });
    FUZZ_CHECK(TestSupport::ground().pen().detectPen());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString folder = FuzzSupport::scratchPath(QStringLiteral("books"));
    const QString list =
        FuzzSupport::writeScratch(QStringLiteral("books/tbd.txt"), FuzzSupport::bytes(data, size));
    // A list over the size limit is not read at all.
    const QList<int> ids = qint64(size) > MaxTextFileSize ? QList<int>() : idsIn(list);

    TBookModelPublisher books;
    TBookScanner scanner(books, TLogger::instance(), TestSupport::ground().pen(), TestSupport::ground().languages());
    scanner.parseTbdFile(folder);
    // Book 0 is kept off the grid's rows; every other id is a row, in the list's order.
    TBookModel &model = books.model();
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        rows << TBookModel::bookId(model.item(row));
    QList<int> shown = ids;
    shown.removeAll(0);
    FUZZ_CHECK(sameIds(rows, shown));
    for (int id : ids) {
        QStandardItem *item = books.bookItem(id);
        FUZZ_CHECK(item && TBookModel::bookId(item) == id);
        const std::shared_ptr<TBook> book = TBookModel::book(item);
        FUZZ_CHECK(book && book->wanted);
        for (TBookFileType type : {TBookFileType::Description, TBookFileType::Thumbnail,
                                   TBookFileType::Container, TBookFileType::Script})
            FUZZ_CHECK(book->files.value(type).state == TBookState::Abscent);
    }
    if (ids.isEmpty())
        return 0;

    // Strike the id in the middle: the others stay, in their order.
    const int struck = ids.at(ids.size() / 2);
    FUZZ_CHECK(scanner.removeFromTbdFile(struck, folder));
    QList<int> rest = ids;
    rest.removeAll(struck);
    FUZZ_CHECK(sameIds(idsIn(list), rest));
    const QByteArray once = contents(list);
    FUZZ_CHECK(once.isEmpty() || once.endsWith('\n'));
    FUZZ_CHECK(scanner.removeFromTbdFile(struck, folder));
    FUZZ_CHECK(contents(list) == once);
    return 0;
}
