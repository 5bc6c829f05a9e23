// The description and cache file readers: any file is read without failing; every entry comes
// out trimmed with its key free of ":"; each field holds the last value of its key; a cache file
// written from the values read comes back with the same three values.
#include "fuzzsupport.h"
#include "library/tbook.h"

#include <QBuffer>
#include <QFile>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    const QList<std::pair<QString, QString>> entries = parseKeyValueLines(buffer);
    QHash<QString, QString> last;
    for (const auto &[key, value] : entries) {
        FUZZ_CHECK(key == key.trimmed() && value == value.trimmed());
        FUZZ_CHECK(!key.contains(QLatin1Char(':')));
        FUZZ_CHECK(!key.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\n')));
        last.insert(key, value);
    }

    // The description as read from a file: same entries, the last one of a key wins, and keys
    // the file lacks keep what the book held before.
    const QString path = FuzzSupport::writeScratch(QStringLiteral("01234_en.txt"), input);
    TBook book;
    book.name = QStringLiteral("kept");
    book.scriptMD5 = QStringLiteral("kept");
    FUZZ_CHECK(book.parseDescription(QFileInfo(path)));
    FUZZ_CHECK(book.name == last.value(QStringLiteral("Name"), QStringLiteral("kept")));
    FUZZ_CHECK(book.publisher == last.value(QStringLiteral("Publisher")));
    FUZZ_CHECK(book.bookVersion == last.value(QStringLiteral("Book Version")));
    FUZZ_CHECK(book.url == last.value(QStringLiteral("URL")));
    FUZZ_CHECK(book.areaCode == last.value(QStringLiteral("Book Area Code")));
    FUZZ_CHECK(book.scriptMD5 == last.value(QStringLiteral("ScriptMD5"), QStringLiteral("kept")));
    FUZZ_CHECK(book.files.value(TBookFileType::Thumbnail).serverMD5 == book.thumbMD5);
    FUZZ_CHECK(book.files.value(TBookFileType::Container).serverMD5 == book.fileMD5);
    FUZZ_CHECK(book.files.value(TBookFileType::Script).serverMD5 == book.scriptMD5);

    // The same bytes as a cache file.
    auto cached = std::make_shared<TBook>();
    const QString cachePath = FuzzSupport::writeScratch(QStringLiteral("01234_en.cache"), input);
    FUZZ_CHECK(readCacheFile(cached, QFileInfo(cachePath)));
    const QString container = cached->files.value(TBookFileType::Container).cachedMD5;
    const QString thumb = cached->files.value(TBookFileType::Thumbnail).cachedMD5;
    const QString script = cached->files.value(TBookFileType::Script).cachedMD5;
    FUZZ_CHECK(container == last.value(QStringLiteral("CachedContainerMD5")));
    FUZZ_CHECK(thumb == last.value(QStringLiteral("CachedThumbMD5")));
    FUZZ_CHECK(script == last.value(QStringLiteral("CachedScriptMD5")));

    // The cache file as the program writes it, from those values, reads back the same.
    QFile out(cachePath);
    FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Text));
    out.write(QStringLiteral("CachedContainerMD5: %1\nCachedThumbMD5: %2\nCachedScriptMD5: %3\n")
                  .arg(container, thumb, script)
                  .toUtf8());
    out.close();
    auto reread = std::make_shared<TBook>();
    FUZZ_CHECK(readCacheFile(reread, QFileInfo(cachePath)));
    FUZZ_CHECK(reread->files.value(TBookFileType::Container).cachedMD5 == container);
    FUZZ_CHECK(reread->files.value(TBookFileType::Thumbnail).cachedMD5 == thumb);
    FUZZ_CHECK(reread->files.value(TBookFileType::Script).cachedMD5 == script);
    return 0;
}
