// MivoHWA's output: any bytes give a map without failing; every key is a word, every value is
// non-empty, on one line and without blanks at its ends; the map written back as "key: value"
// lines reads back the same.
#include "fuzzsupport.h"
#include "testground.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QHash<QString, QString> info = THardwareFacts::parseHardwareInfo(FuzzSupport::bytes(data, size));
    static const QRegularExpression word(QStringLiteral("^\\w+$"));
    QByteArray written;
    for (auto it = info.cbegin(); it != info.cend(); ++it) {
        FUZZ_CHECK(word.match(it.key()).hasMatch());
        // The line is trimmed, and the blanks after the colon (ASCII white space) are skipped.
        const QString &value = it.value();
        FUZZ_CHECK(!value.isEmpty() && !value.back().isSpace());
        FUZZ_CHECK(!(value.front().unicode() < 128 && value.front().isSpace()));
        FUZZ_CHECK(!it.value().contains(QLatin1Char('\n')));
        written += (it.key() + QLatin1String(": ") + it.value() + QLatin1Char('\n')).toUtf8();
    }
    FUZZ_CHECK(THardwareFacts::parseHardwareInfo(written) == info);
    return 0;
}
