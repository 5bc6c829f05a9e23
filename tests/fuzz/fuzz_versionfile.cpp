// The version file reader: any file gives a record without failing; no text ends in white
// space or starts with a blank, and only Features has line breaks (with no "\n" escape left in
// it); the record written back in the file's own format reads back the same.
#include "fuzzsupport.h"
#include "ground/tversioninfo.h"

#include <QFile>

namespace
{
bool isAsciiSpace(QChar c)
{
    return c.unicode() < 128 && c.isSpace();
}

QByteArray format(const TVersionInfo &info)
{
    QString text;
    auto line = [&text](const char *key, const QString &value) {
        if (!value.isEmpty())
            text += QLatin1String(key) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    line("Version", info.version);
    line("ReleaseDate", info.releaseDate);
    line("Features", QString(info.features).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    line("Size", info.size);
    line("DownloadLink", info.downloadLink);
    line("MD5Checksum", info.md5Checksum);
    return text.toUtf8();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path =
        FuzzSupport::writeScratch(QStringLiteral("mivo_version_win.txt"), FuzzSupport::bytes(data, size));
    const TVersionInfo info = readVersionFile(path);
    FUZZ_CHECK(info.kind == TVersionKind::None);
    for (const QString &text :
         {info.version, info.releaseDate, info.size, info.downloadLink, info.md5Checksum}) {
        // The line is trimmed and the key's blanks (ASCII white space) are taken with the key.
        FUZZ_CHECK(text.isEmpty() || (!text.back().isSpace() && !isAsciiSpace(text.front())));
        FUZZ_CHECK(!text.contains(QLatin1Char('\n')));
    }
    FUZZ_CHECK(!info.features.contains(QLatin1String("\\n")));

    FuzzSupport::writeScratch(QStringLiteral("mivo_version_win.txt"), format(info));
    FUZZ_CHECK(readVersionFile(path) == info);
    return 0;
}
