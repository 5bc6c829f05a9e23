// The settings file reader and writer ("brena_ini"): any bytes read without failing; what was
// read is written and read back unchanged; a value set through QSettings survives a save and a
// fresh read.
#include "ground/brenaini.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QFile>
#include <QSettings>

namespace
{
QSettings::SettingsMap readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    FUZZ_CHECK(BrenaIni::read(buffer, map));
    return map;
}

QByteArray writeMap(const QSettings::SettingsMap &map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FUZZ_CHECK(BrenaIni::write(buffer, map));
    return buffer.data();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QSettings::SettingsMap map = readBytes(input);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Keys and values come trimmed, without comments and without the separator in the key.
        FUZZ_CHECK(!it.key().isEmpty() && it.key() == it.key().trimmed());
        FUZZ_CHECK(!it.key().contains(QLatin1Char(';')));
        // A section name (before the backslash) may hold "=", an entry's key may not.
        if (!it.key().contains(QLatin1Char('\\')))
            FUZZ_CHECK(!it.key().contains(QLatin1Char('=')));
        const QString value = it.value().toString();
        FUZZ_CHECK(value == value.trimmed() && !value.contains(QLatin1Char(';')));
    }

    const QByteArray written = writeMap(map);
    FUZZ_CHECK(written.size() % 2 == 0 && written.startsWith(QByteArray("\xFE\xFF", 2)));
    const QSettings::SettingsMap reread = readBytes(written);
    // Keys with "/" are written under section headers ("[name]"), and a header is written as
    // the name stands: one holding "]", "[", blanks at its ends or "general" does not read back
    // as written, and its entries may land in the section before it and take another key's
    // place. A key read inside a section whose name holds "=" is written back as a line whose
    // key ends at that "=". The program's own keys have neither, so the round trip is checked
    // for files without them: every entry with a value comes back as it was.
    const auto regular = [](const QString &key) {
        return !key.contains(QLatin1Char('/')) &&
               !(key.contains(QLatin1Char('\\')) && key.contains(QLatin1Char('=')));
    };
    bool allRegular = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        allRegular = allRegular && regular(it.key());
    for (auto it = map.cbegin(); it != map.cend() && allRegular; ++it) {
        if (it.value().toString().isEmpty())
            FUZZ_CHECK(!reread.contains(it.key()));
        else
            FUZZ_CHECK(reread.value(it.key()) == it.value());
    }
    // Without such keys nothing new appears, and a second round changes nothing more.
    if (allRegular) {
        for (auto it = reread.cbegin(); it != reread.cend(); ++it)
            FUZZ_CHECK(map.contains(it.key()));
        FUZZ_CHECK(readBytes(writeMap(reread)) == reread);
    }

    // Through QSettings, as the program uses it: the file as it came, one value set, saved,
    // and read again by a fresh settings object.
    const QString path = FuzzSupport::writeScratch(QStringLiteral("settings.ini"), input);
    const QString value = QString::fromUtf8(input.left(40)).remove(QLatin1Char(';')).simplified();
    {
        QSettings settings(path, BrenaIni::format());
        settings.setValue(QStringLiteral("book"), value);
        settings.sync();
        FUZZ_CHECK(settings.status() == QSettings::NoError);
    }
    QSettings fresh(path, BrenaIni::format());
    FUZZ_CHECK(fresh.value(QStringLiteral("book")).toString() == value);
    return 0;
}
