// The permission-string scrambler; see Crypta.h.
#include "core/Crypta.h"

#include <cstdio>

#include "platform/base/Random.h"

namespace core {
namespace {

std::string hex2(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", value);
  return buf;
}

// A two-digit hexadecimal value; 0 when either digit is not hexadecimal.
unsigned pairValue(char high, char low) {
  // Gives -1 for a character that is not a hexadecimal digit. pairValue turns that into 0.
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const int h = digit(high), l = digit(low);
  // Malformed input gives 0 rather than failing.
  return h < 0 || l < 0 ? 0u : static_cast<unsigned>(h * 16 + l);
}

// The key positions run 1..length and start over.
unsigned keyCode(std::string_view key, size_t& k) {
  if (key.empty()) return 0;
  // k starts at 0, so the first call uses key[0]. After key[size-1] it wraps back to key[0]. An
  // empty key gives 0, which leaves each byte unmixed.
  k = k < key.size() ? k + 1 : 1;
  return static_cast<unsigned char>(key[k - 1]);
}

}  // namespace

std::string Crypto(std::string_view Action, std::string_view Src, std::string_view Key) {
  if (Action == "E") {
    // The first hex pair carries a random starting offset. Decoding reads it back before any
    // character.
    unsigned offset = static_cast<unsigned char>(base::randomBytes(1).at(0));
    std::string out = hex2(offset);
    size_t k = 0;
    for (char ch : Src) {
      // Worked example: offset 16, character 'A' (65) and key byte 3. (16+65)%255 = 81, and 81 XOR
      // 3 = 82, written as "52". The scrambled byte 82, not 'A', becomes the next offset.
      const unsigned v = ((offset + static_cast<unsigned char>(ch)) % 255) ^ keyCode(Key, k);
      out += hex2(v);
      offset = v;
    }
    return out;
  }
  if (Action == "D") {
    // Two digits or fewer hold only the offset pair, so there is no character to recover.
    if (Src.size() <= 2) return {};
    unsigned offset = pairValue(Src[0], Src[1]);
    size_t k = 0;
    std::string out;
    // Pairs are read from position 2. A lone trailing digit is ignored.
    for (size_t i = 2; i + 1 < Src.size(); i += 2) {
      const unsigned b = pairValue(Src[i], Src[i + 1]);
      const unsigned t = b ^ keyCode(Key, k);
      // This undoes the mod-255 addition. With offset 16 and b 0x52: 82 XOR 3 = 81, and 81 - 16 =
      // 65 ('A'). With offset 200 and t 45 it wraps: 45 - 200 + 255 = 100.
      const int code = t > offset ? static_cast<int>(t - offset)
                                  : static_cast<int>(t) - static_cast<int>(offset) + 255;
      out.push_back(static_cast<char>(static_cast<unsigned char>(code)));
      offset = b;
    }
    return out;
  }
  return {};
}

std::string Crypta(std::string_view S, std::string_view key2) {
  // The caller's key comes first and the program's part follows, so both sides must pass the same
  // key2.
  return Crypto("E", S, std::string(key2) + std::string(kScrambleKey));
}

std::string DeCrypta(std::string_view S, std::string_view key2) {
  return Crypto("D", S, std::string(key2) + std::string(kScrambleKey));
}

}  // namespace core
