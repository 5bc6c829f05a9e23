/*
 * Writes a sample catalogue into a folder and reports the first failure through fail(), which
 * stores the message and returns false. generate() checks the area codes, builds the sample books,
 * puts book zero first when an area is given for it, and writes each book. It then writes the
 * system files and the two update files. writeBook() writes the cover, the container and the
 * optional script before the description, because the description lists their MD5s. Every writer
 * calls makeFolders() first, and each file goes through QSaveFile, so a failed write does not
 * replace an existing file.
 */
#include "cataloguegenerator.h"

#include "cataloguelayout.h"
#include "coverpainter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtEndian>

namespace
{

// Size of the random pattern block, which is also the write chunk in writePatterned().
constexpr qint64 kBlock = 1024 * 1024;

// A silent MPEG-1 Layer III frame (128 kbit/s, 44.1 kHz): header plus zeroed side information
// and main data, which decoders play as silence.
QByteArray silentMp3(int frames)
{
    // Every frame is the same, so 8 frames give 8 × 417 = 3336 bytes.
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x64);
    return frame.repeated(frames);
}

// One decimal in MiB: 524288 bytes give "0.5", and 2097152 give "2.0".
QString sizeInMegabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

} // namespace

CatalogueGenerator::CatalogueGenerator(const QString &catalogueDir) : mDir(catalogueDir) {}

void CatalogueGenerator::setBaseUrl(const QString &baseUrl)
{
    mBaseUrl = baseUrl;
    while (mBaseUrl.endsWith('/'))
        mBaseUrl.chop(1);
}

bool CatalogueGenerator::writeBook(const SampleBook &book, SampleBookDigests *digests)
{
    if (!makeFolders())
        return false;
    SampleBookDigests written;

    const QImage cover = CoverPainter::paint(book.id, book.area, book.name);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into the in-memory buffer, so its bytes can be both written and hashed.
    if (!cover.save(&buffer, "PNG"))
        return fail(QStringLiteral("Could not encode the cover of book %1").arg(book.id));
    if (!writeFile(CatalogueLayout::bookFilePath(mDir, book.id, book.area, "png"), png, &written.thumbMD5))
        return false;

    // Seeded with the book id, so the same id and size always give the same container bytes and
    // MD5.
    if (!writePatterned(CatalogueLayout::bookFilePath(mDir, book.id, book.area, "ouf"), book.containerSize,
                        quint32(book.id), QByteArray(), &written.fileMD5))
        return false;

    const QString scriptPath = CatalogueLayout::bookFilePath(mDir, book.id, book.area, "script");
    if (book.withScript) {
        QByteArray script = "# mivo sample script\r\nbook " + QByteArray::number(book.id) + "\r\n";
        // Page 3 gives "page 3 play 0021": 3 × 7 is padded to four digits.
        for (int page = 1; page <= 24; ++page)
            script += QStringLiteral("page %1 play %2\r\n")
                          .arg(page)
                          .arg(page * 7, 4, 10, QLatin1Char('0'))
                          .toUtf8();
        if (!writeFile(scriptPath, script, &written.scriptMD5))
            return false;
    } else if (QFile::exists(scriptPath) && !QFile::remove(scriptPath)) {
        // A stale script would be served for a book whose description names none.
        return fail(QStringLiteral("Could not remove %1").arg(scriptPath));
    }

    // Built last, because it needs the thumb, file and script MD5s collected in written.
    QString description;
    const auto line = [&description](const QString &key, const QString &value) {
        description += key + QStringLiteral(": ") + value + QStringLiteral("\r\n");
    };
    line("Name", book.name);
    line("Publisher", book.publisher);
    line("Author", book.author);
    line("Book Version", book.bookVersion);
    line("URL", book.url);
    line("Book Area Code", book.area);
    line("ThumbMD5", written.thumbMD5);
    line("FileMD5", written.fileMD5);
    // ScriptMD5 appears only when the script file was written in this call, matching the removal
    // of a stale one above.
    if (book.withScript)
        line("ScriptMD5", written.scriptMD5);
    if (!writeFile(CatalogueLayout::bookFilePath(mDir, book.id, book.area, "txt"), description.toUtf8()))
        return false;

    // The caller's digests are filled only once every file of the book is written.
    if (digests)
        *digests = written;
    return true;
}

bool CatalogueGenerator::writeSystemFiles()
{
    if (!makeFolders())
        return false;
    const QStringList names = systemFileNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QByteArray data;
        if (name.endsWith(".mp3"))
            data = silentMp3(8 + int(i));
        else
            data = ("mivo sample help file " + name.toUtf8() + "\r\n").repeated(40);
        if (!writeFile(CatalogueLayout::systemFilePath(mDir, name), data))
            return false;
    }
    return true;
}

bool CatalogueGenerator::writeVersionFiles(const SampleUpdate &app, const SampleUpdate &cdfs)
{
    if (!makeFolders())
        return false;
    // The update members are references to app and cdfs. The prefix makes each update file start
    // with readable text ahead of the random blocks.
    const struct {
        const SampleUpdate &update;
        QString versionFile;
        QByteArray prefix;
    } files[] = {
        // The installer is started by the program; this one does nothing.
        {app, CatalogueLayout::appVersionFileName(),
         "#!/bin/sh\n# mivo sample installer " + app.version.toUtf8() + ": installs nothing.\nexit 0\n"},
        {cdfs, CatalogueLayout::cdfsVersionFileName(),
         "MIVO SAMPLE CDFS IMAGE " + cdfs.version.toUtf8() + "\n"},
    };
    for (const auto &file : files) {
        // A name that isPlainName() rejects fails before any path is built from it.
        if (!CatalogueLayout::isPlainName(file.update.fileName))
            return fail(QStringLiteral("Not a plain file name: %1").arg(file.update.fileName));
        QString md5;
        const QString path = CatalogueLayout::updateFilePath(mDir, file.update.fileName);
        // The seed comes from the file name, so each update file gets its own block pattern.
        if (!writePatterned(path, file.update.size, quint32(qHash(file.update.fileName)), file.prefix, &md5))
            return false;
        // Size is read back from the written file: 524288 bytes gives "0.5". The Features strings
        // hold a literal backslash and "n", so each field stays on one CRLF line.
        const QString text =
            QStringLiteral("Version %1\r\nReleaseDate %2\r\nFeatures %3\r\nSize %4\r\n"
                           "DownloadLink %5\r\nMD5Checksum %6\r\n")
                .arg(file.update.version, file.update.releaseDate, file.update.features,
                     sizeInMegabytes(QFileInfo(path).size()),
                     mBaseUrl + CatalogueLayout::updateRequestPath(file.update.fileName), md5);
        if (!writeFile(CatalogueLayout::systemFilePath(mDir, file.versionFile), text.toUtf8()))
            return false;
    }
    return true;
}

bool CatalogueGenerator::generate(int bookCount, qint64 containerSize, const QStringList &areas,
                                  const QString &bookZeroArea)
{
    // Each area is checked, plus bookZeroArea, or "en" when that is empty, so an empty
    // bookZeroArea never fails this check.
    for (const QString &area : areas + QStringList(bookZeroArea.isEmpty() ? QString("en") : bookZeroArea)) {
        if (!isAreaCode(area))
            return fail(QStringLiteral("Not an area code (two lower-case letters): %1").arg(area));
    }
    // sampleBooks() returns nothing without areas, so any positive count would fail below anyway.
    // This gives the clearer message.
    if (areas.isEmpty() && bookCount > 0)
        return fail(QStringLiteral("No areas for the sample books"));
    QList<SampleBook> books = sampleBooks(bookCount, containerSize, areas);
    // sampleBooks() stops once ids pass 99999. Id 1001 + 13 × 7615 = 99996 is the last, so asking
    // for more than 7616 books fails here.
    if (books.size() != bookCount)
        return fail(QStringLiteral("Cannot make %1 sample books").arg(bookCount));
    // Prepended, so book zero is written before the numbered books.
    if (!bookZeroArea.isEmpty())
        books.prepend(bookZero(bookZeroArea, containerSize));
    for (const SampleBook &book : books) {
        if (!writeBook(book))
            return false;
    }
    // Short-circuits: the version files are not written if a system file fails.
    return writeSystemFiles() && writeVersionFiles(defaultAppUpdate(), defaultCdfsUpdate());
}

QStringList CatalogueGenerator::defaultAreas()
{
    return {"de", "en", "fr", "es", "it", "nl"};
}

bool CatalogueGenerator::isAreaCode(const QString &area)
{
    // Compiled once and shared by every call. Only exactly two lower-case ASCII letters match.
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{2}$"));
    return pattern.match(area).hasMatch();
}

SampleBook CatalogueGenerator::bookZero(const QString &area, qint64 containerSize)
{
    SampleBook book;
    book.id = 0;
    book.area = area;
    book.name = QStringLiteral("Hello, mivo");
    book.publisher = QStringLiteral("mivo");
    book.author = QStringLiteral("mivo");
    book.url = QStringLiteral("https://example.org/books/0?lang=%1").arg(area);
    // The pen's own introduction: small, so it never holds up the books a user asked for.
    book.containerSize = qMin<qint64>(containerSize, 256 * 1024);
    return book;
}

QList<SampleBook> CatalogueGenerator::sampleBooks(int count, qint64 containerSize, const QStringList &areas)
{
    static const QStringList titles = {
        QStringLiteral("Der Mond und die Maus"),
        QStringLiteral("The Clockwork Fox"),
        QStringLiteral("Le petit jardin d'Élise"),
        QStringLiteral("El faro de las ballenas"),
        QStringLiteral("Il treno delle stelle"),
        QStringLiteral("De brave draak"),
        QStringLiteral("Ein sehr langer Buchtitel über Bären, Bienen und den Honig im tiefen Wald"),
        QStringLiteral("Numbers in the Garden"),
        QStringLiteral("Unter dem Regenbogen"),
        QStringLiteral("Atlas of Tiny Islands"),
    };
    static const QStringList publishers = {"Blauer Vogel Verlag", "Lantern House", "Éditions du Pré"};
    static const QStringList authors = {"Mara Lind", "Tom Ashby", "Inès Roux", "Pablo Vera"};

    QList<SampleBook> books;
    if (areas.isEmpty())
        return books;
    // Areas, titles, publishers and authors cycle by index. With 10 titles, i = 10 gives the first
    // title plus " 2" and i = 25 gives the sixth plus " 3". Versions run 1.0 to 1.3, and books 0,
    // 3, 6… get a script.
    for (int i = 0; i < count; ++i) {
        SampleBook book;
        book.id = 1001 + i * 13;
        if (book.id > 99999)
            break;
        book.area = areas.at(i % areas.size());
        book.name = titles.at(i % titles.size());
        if (i >= titles.size())
            book.name += QStringLiteral(" %1").arg(i / titles.size() + 1);
        book.publisher = publishers.at(i % publishers.size());
        book.author = authors.at(i % authors.size());
        book.bookVersion = QStringLiteral("1.%1").arg(i % 4);
        book.url = QStringLiteral("https://example.org/books/%1?lang=%2").arg(book.id).arg(book.area);
        book.containerSize = containerSize;
        book.withScript = i % 3 == 0;
        books.append(book);
    }
    return books;
}

SampleUpdate CatalogueGenerator::defaultAppUpdate()
{
    return {QStringLiteral("3.1.0"), QStringLiteral("mivo_setup_3.1.0.exe"), 512 * 1024,
            QStringLiteral("2024-06-01"),
            QStringLiteral("Faster downloads\\nTwo new languages\\nFixes for very large books")};
}

SampleUpdate CatalogueGenerator::defaultCdfsUpdate()
{
    return {QStringLiteral("3.6"), QStringLiteral("MIVO_CDFS_3_6_01.ISO"), 2 * 1024 * 1024,
            QStringLiteral("2024-05-15"), QStringLiteral("New system sounds\\nLonger battery life")};
}

QStringList CatalogueGenerator::systemFileNames()
{
    // The order is fixed: 10 digit sounds, 8 named sounds, 11 "tbd_" sounds and 11 help files, 40
    // names in all. writeSystemFiles() uses each index for the frame count.
    QStringList names;
    for (int digit = 0; digit <= 9; ++digit)
        names << QStringLiteral("%1.mp3").arg(digit);
    names << "beep.mp3"
          << "bf.mp3"
          << "corrupt.mp3"
          << "fw0.mp3"
          << "max.mp3"
          << "off.mp3"
          << "on.mp3"
          << "tbd.mp3";
    const QStringList codes = {"20", "33", "34", "35", "44", "48", "49", "55", "86", "90", "99"};
    for (const QString &code : codes)
        names << "tbd_" + code + ".mp3";
    for (const QString &code : codes)
        names << "mivo_" + code + ".chm";
    return names;
}

bool CatalogueGenerator::writeFile(const QString &path, const QByteArray &data, QString *md5)
{
    QSaveFile file(path);
    // The file appears under its name only after commit(), so a short write or failed commit
    // leaves no partial file at path.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    // The MD5 is taken over the bytes in memory, and only after a successful commit.
    if (md5)
        *md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
    return true;
}

bool CatalogueGenerator::writePatterned(const QString &path, qint64 size, quint32 seed,
                                        const QByteArray &prefix, QString *md5)
{
    // One random block per file, stamped with its position each time it is written, so every
    // block of a file differs and a reordered or repeated block changes the MD5.
    QByteArray block(kBlock, Qt::Uninitialized);
    // Fills the block as 32-bit words, 262144 of them for 1 MiB.
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A prefix longer than size is cut to size, so the file never exceeds size bytes.
    const QByteArray head = prefix.left(size);
    qint64 written = 0;
    if (!head.isEmpty()) {
        if (file.write(head) != head.size())
            return fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        hash.addData(head);
        written = head.size();
    }
    // Blocks start after the prefix. Each block's first 8 bytes are overwritten with its index in
    // little-endian. With no prefix, 2.5 MiB gives full blocks 0 and 1, then 0.5 MiB of block 2.
    for (quint64 index = 0; written < size; ++index) {
        qToLittleEndian<quint64>(index, block.data());
        // The last block is shortened to what is left, and the hash covers exactly the bytes
        // written.
        const qint64 length = qMin(kBlock, size - written);
        if (file.write(block.constData(), length) != length)
            return fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
        hash.addData(QByteArrayView(block.constData(), length));
        written += length;
    }
    if (!file.commit())
        return fail(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    *md5 = QString::fromLatin1(hash.result().toHex());
    return true;
}

bool CatalogueGenerator::makeFolders()
{
    QDir dir(mDir);
    for (const QString &folder : {CatalogueLayout::booksFolder(), CatalogueLayout::systemFolder(),
                                  CatalogueLayout::updatesFolder()}) {
        // mkpath() also succeeds for folders that already exist, so every writer can call this
        // before writing.
        if (!dir.mkpath(folder))
            return fail(QStringLiteral("Could not create %1").arg(dir.filePath(folder)));
    }
    return true;
}

bool CatalogueGenerator::fail(const QString &message)
{
    // Only the latest message is kept, and it is overwritten by each later failure.
    mError = message;
    return false;
}
