// The reversible scrambler of the stored permission strings. Each character
// is mixed with a running offset and a key, so equal strings look different
// on every write; readers only compare after unscrambling. Not encryption:
// it keeps the strings unreadable in the database, nothing more.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The program's own part of every scrambling key, appended to the caller's.
// Strings written under another key cannot be read back.
inline constexpr std::string_view kScrambleKey = "Qv7rN2kT@xb9Lm4Wz";

// "E" scrambles Src into upper-case hexadecimal (2 + 2 per byte), "D"
// unscrambles; any other action (compared exactly) gives "". Bytes 1 to 254
// come back unchanged under the same key.
std::string Crypto(std::string_view Action, std::string_view Src, std::string_view Key);
std::string Crypta(std::string_view S, std::string_view key2);
std::string DeCrypta(std::string_view S, std::string_view key2);

}  // namespace core
