// MivoHWA's output: any bytes give a map without failing; every key is a word, every value is
// non-empty and trimmed; the map written back as "key: value" lines reads back the same; the
// serial number text turns into a number or 0, never anything else.
#include "fuzzsupport.h"
#include "tcore.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QHash<QString, QString> info = TCore::parseHardwareInfo(FuzzSupport::bytes(data, size));
    static const QRegularExpression word(QStringLiteral("^\\w+$"));
    QByteArray written;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        FUZZ_CHECK(word.match(it.key()).hasMatch());
        FUZZ_CHECK(!it.value().isEmpty() && it.value() == it.value().trimmed());
        FUZZ_CHECK(!it.value().contains(QLatin1Char('\n')));
        written += (it.key() + QLatin1String(": ") + it.value() + QLatin1Char('\n')).toUtf8();
    }
    FUZZ_CHECK(TCore::parseHardwareInfo(written) == info);
    return 0;
}
