// UTF-8 to wide strings and back for the Linux backend, and ASCII widened.
#include "penlinuxutf8.h"

namespace penlinux
{

// Each pass decodes one sequence: the lead byte fixes the length and its own payload bits, and
// each continuation byte adds six more. For example C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
bool decodeUtf8(const std::string &text, std::wstring &wide)
{
    wide.clear();
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut short by the end of the text fails.
        if (i + length > text.size())
            return false;
        for (unsigned k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: C0 80 decodes to 0, below 0x80.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        wide.push_back(static_cast<wchar_t>(code));
        i += length;
    }
    return true;
}

// Surrogates and values beyond U+10FFFF cannot be encoded, and NUL would end a path, so all three
// fail. U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
bool encodeUtf8(const std::wstring &wide, std::string &text)
{
    text.clear();
    for (const wchar_t c : wide) {
        const char32_t code = static_cast<char32_t>(c);
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | code >> 6));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | code >> 12));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | code >> 18));
            text.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return true;
}

std::wstring widen(const std::string &ascii)
{
    // Each char becomes one wchar_t unchanged, without any decoding.
    return std::wstring(ascii.begin(), ascii.end());
}

} // namespace penlinux
