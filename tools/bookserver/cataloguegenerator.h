#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One book of a sample catalogue.
struct SampleBook {
    int id = 0;
    QString area; // two lower-case letters
    QString name;
    QString publisher;
    QString author;
    QString bookVersion = QStringLiteral("1.0");
    QString url;
    qint64 containerSize = 0; // bytes
    bool withScript = false;
};

// The MD5s (32 lower-case hexadecimal digits) of the files written for one book.
struct SampleBookDigests {
    QString thumbMD5;
    QString fileMD5;
    QString scriptMD5; // empty without a script
};

// One update announced by a version file.
struct SampleUpdate {
    QString version;
    QString fileName; // served as /updates/<fileName>
    qint64 size = 0;  // bytes of the update file
    QString releaseDate;
    QString features; // written as is; "\n" (backslash, n) is the version file's line break
};

// Writes a sample catalogue folder for the BookServer (layout in cataloguelayout.h): books with
// drawn covers, containers of chosen sizes and optional scripts, descriptions carrying the true
// MD5s of those files, the pen's 40 system files, and the two version files with the update
// files they link to.
//
// Plain class, used on one thread at a time; blocking. Covers are drawn with QPainter on a QImage
// (title text only when a QGuiApplication exists; the offscreen platform is enough). Large files
// are written in 1 MiB chunks and hashed while written, so memory stays flat. Every file goes
// through QSaveFile; existing files of the same names are replaced, nothing else is removed.
class CatalogueGenerator
{
public:
    explicit CatalogueGenerator(const QString &catalogueDir);

    // Server base used in the version files' DownloadLink, e.g. "http://127.0.0.1:8080".
    void setBaseUrl(const QString &baseUrl);
    QString baseUrl() const { return mBaseUrl; }

    // Writes the book's description, thumbnail, container and (withScript) script.
    bool writeBook(const SampleBook &book, SampleBookDigests *digests = nullptr);
    // Writes the 40 system files (small silent MP3s and stand-in help files).
    bool writeSystemFiles();
    // Writes both update files into updates/ and the two version files into system/.
    bool writeVersionFiles(const SampleUpdate &app, const SampleUpdate &cdfs);
    // All of the above: sampleBooks(bookCount, containerSize, areas), book 0 in bookZeroArea
    // (none when empty), the system files and the default updates. Areas are two lower-case
    // letters, as in the pen's file names.
    bool generate(int bookCount, qint64 containerSize, const QStringList &areas = defaultAreas(),
                  const QString &bookZeroArea = QString());

    QString errorString() const { return mError; }

    // count books (at most 7616) with distinct five-digit ids from 1001 in steps of 13, areas
    // cycling through `areas` (de, en, fr, es, it, nl by default), and titles; the first and
    // every third after it have a script.
    static QList<SampleBook> sampleBooks(int count, qint64 containerSize,
                                         const QStringList &areas = defaultAreas());
    static QStringList defaultAreas();
    // Book 0, which the program keeps on every pen in the area of the pen's language.
    static SampleBook bookZero(const QString &area, qint64 containerSize);
    static bool isAreaCode(const QString &area);
    static SampleUpdate defaultAppUpdate();
    static SampleUpdate defaultCdfsUpdate();
    // The pen's system files, in the order the program checks them.
    static QStringList systemFileNames();

private:
    bool writeFile(const QString &path, const QByteArray &data, QString *md5 = nullptr);
    bool writePatterned(const QString &path, qint64 size, quint32 seed, const QByteArray &prefix,
                        QString *md5);
    bool makeFolders();
    bool fail(const QString &message);

    QString mDir;
    QString mBaseUrl = QStringLiteral("http://127.0.0.1:8080");
    QString mError;
};
