// Case pairs of Latin Extended-A, shared by the text routines that map case
// themselves (Strings and WebUtilities); not part of either's interface.
#pragma once

namespace core {

// Extended-A is mostly upper/lower pairs whose parity flips after the caseless
// ĸ (U+0138) and again after ŉ (U+0149) and Ÿ (U+0178).
enum class Pair { kNone, kUpper, kLower };

Pair extendedAPair(char32_t c);

}  // namespace core
