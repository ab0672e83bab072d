// UTF-8 <-> code point conversion.
//
// Text is UTF-8 everywhere in the program. Routines that count, cut or map
// characters (padding, centring, accent removal) work on code points, so they
// convert with these helpers first. Bytes that are not valid UTF-8 are taken
// as U+FFFD rather than failing: text from outside must never throw here.
#pragma once

#include <string>
#include <string_view>

namespace base {

std::u32string toU32(std::string_view utf8);
std::string toUtf8(std::u32string_view text);
std::string toUtf8(char32_t ch);

// Number of code points in a UTF-8 text.
size_t utf8Length(std::string_view utf8);

}  // namespace base
