// The book server's request head parser: any bytes give Incomplete, Bad or a request without
// failing; a request's path is absolute without query or fragment; the head length stays inside
// the input; and reading the same input as it trickles in changes nothing: every prefix that
// stops before the head's end is Incomplete, and every longer one gives the same answer.
#include "fuzzsupport.h"
#include "httprequesthead.h"

namespace
{
bool same(const HttpRequestHead &a, const HttpRequestHead &b)
{
    return a.result == b.result && a.headLength == b.headLength && a.method == b.method && a.path == b.path &&
           a.keepAlive == b.keepAlive && a.bodyLength == b.bodyLength;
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
    const HttpRequestHead head = parseRequestHead(input);
    if (head.result == HttpRequestHead::Incomplete) {
        FUZZ_CHECK(head.headLength == 0);
        FUZZ_CHECK(!input.contains("\n\n") && !input.contains("\r\n\r\n"));
        return 0;
    }
    FUZZ_CHECK(head.headLength >= 2 && head.headLength <= input.size());
    FUZZ_CHECK(input.left(head.headLength).endsWith("\n\n") ||
               input.left(head.headLength).endsWith("\r\n\r\n"));
    if (head.result == HttpRequestHead::Complete) {
        FUZZ_CHECK(head.path.startsWith(QLatin1Char('/')));
        FUZZ_CHECK(!head.path.contains(QLatin1Char('?')) && !head.path.contains(QLatin1Char('#')));
        FUZZ_CHECK(!head.method.isEmpty() && !head.method.contains(' '));
        FUZZ_CHECK(head.bodyLength >= 0);
    }
    // Trickled in: a few cut points before and after the head's end.
    for (qsizetype cut : {qsizetype(0), head.headLength / 2, head.headLength - 1, head.headLength,
                          (head.headLength + input.size()) / 2}) {
        const HttpRequestHead part = parseRequestHead(input.left(cut));
        if (cut < head.headLength)
            FUZZ_CHECK(part.result == HttpRequestHead::Incomplete);
        else
            FUZZ_CHECK(same(part, head));
    }
    // What follows the head does not change it.
    FUZZ_CHECK(same(parseRequestHead(input + "GET / HTTP/1.1\r\n\r\n"), head));
    return 0;
}
