/*
 * Reads and writes the settings file as UTF-16 big-endian INI text for QSettings. read decodes the
 * bytes, drops comments after ';' and turns each key=value line into a map entry. Keys in any
 * section other than general are prefixed with the section name and a backslash. write splits keys
 * at the first '/', groups them by section and writes each section in key order, with CR LF line
 * ends and a byte-order mark. format registers the pair once, and QSettings then calls them for
 * each load and save.
 */
#include "ground/brenaini.h"

#include <QIODevice>
#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace BrenaIni
{

bool read(QIODevice &device, QSettings::SettingsMap &map)
{
    // Twelve short keys: a file over a megabyte is broken, and is not read into memory.
    constexpr qint64 MaxSize = 1048576;
    // Reading one byte past the limit tells a file of exactly MaxSize bytes, which is accepted,
    // from a bigger one, which is refused.
    const QByteArray bytes = device.read(MaxSize + 1);
    if (bytes.size() > MaxSize)
        return false;
    // A byte-order mark decides the encoding; without one the file is UTF-16 big-endian.
    const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(bom.value_or(QStringConverter::Utf16BE));
    const QString text = decoder.decode(bytes);

    static const QRegularExpression sectionRe(QStringLiteral("^\\s*\\[\\s*([^\\]]+)\\s*\\]\\s*$"));
    // The key stops at the first '='; for example, "fw = 1.0.0" gives key "fw" and value "1.0.0",
    // and "a=b=c" gives key "a" and value "b=c".
    static const QRegularExpression entryRe(QStringLiteral("^\\s*([^=]+?)\\s*=\\s*(.*?)\\s*$"));

    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Everything from the first ';' onward is dropped, so a value cannot contain ';'.
        const qsizetype comment = line.indexOf(QLatin1Char(';'));
        if (comment >= 0)
            line.truncate(comment);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QRegularExpressionMatch m = sectionRe.match(line);
        if (m.hasMatch()) {
            section = m.captured(1).trimmed();
            // A [general] header, in any case, returns later keys to the top level.
            if (section.compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        m = entryRe.match(line);
        if (!m.hasMatch())
            continue;
        QString key = m.captured(1).trimmed();
        if (!section.isEmpty())
            key = section + QLatin1Char('\\') + key;
        // QMap::insert replaces an existing entry, so a key seen twice keeps its last value.
        map.insert(key, m.captured(2).trimmed());
    }
    return true;
}

bool write(QIODevice &device, const QSettings::SettingsMap &map)
{
    // QMap orders QString keys by UTF-16 code units, as the file requires.
    QMap<QString, QMap<QString, QString>> sections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Only the first '/' splits; for example, "a/b/c" goes to section "a" as key "b/c".
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        const QString key = slash < 0 ? it.key() : it.key().mid(slash + 1);
        sections[section].insert(key, it.value().toString());
    }
    QString text;
    // The empty top-level section sorts first, so its keys come before any header.
    for (auto s = sections.cbegin(); s != sections.cend(); ++s) {
        if (!s.key().isEmpty())
            text += QLatin1Char('[') + s.key() + QLatin1String("]\r\n");
        for (auto e = s.value().cbegin(); e != s.value().cend(); ++e) {
            // Empty values are left out, so a key set to an empty string is not written.
            if (!e.value().isEmpty())
                text += e.key() + QLatin1Char('=') + e.value() + QLatin1String("\r\n");
        }
        text += QLatin1String("\r\n");
    }
    QStringEncoder encoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    const QByteArray bytes = encoder.encode(text);
    QByteArray out = bytes;
    if (text.isEmpty())
        out = QByteArray("\xFE\xFF", 2); // the encoder writes no mark for empty text
    // The write succeeds only when every byte was written.
    return device.write(out) == out.size();
}

QSettings::Format format()
{
    // A function-local static is initialised once, even when the first calls run concurrently.
    static const QSettings::Format fmt =
        QSettings::registerFormat(QStringLiteral("brena_ini"), &read, &write, Qt::CaseSensitive);
    return fmt;
}

} // namespace BrenaIni
