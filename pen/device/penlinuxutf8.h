// Text helpers of the Linux backend: paths are UTF-8, sysfs values plain ASCII.
#pragma once

#include <string>

namespace penlinux
{

// False for anything that is not well-formed UTF-8 (overlong forms and surrogates included).
bool decodeUtf8(const std::string &text, std::wstring &wide);
// False for a character UTF-8 cannot carry in a path (NUL, surrogates, beyond U+10FFFF).
bool encodeUtf8(const std::wstring &wide, std::string &text);
std::wstring widen(const std::string &ascii);

} // namespace penlinux
