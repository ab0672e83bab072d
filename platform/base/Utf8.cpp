/*
 * Decodes UTF-8 into code points and encodes code points back into one to four bytes. The decoder
 * never fails: a byte that cannot start or complete a sequence becomes U+FFFD, and decoding
 * resumes at the next byte. utf8Length counts characters without decoding.
 */
#include "platform/base/Utf8.h"

namespace base {

std::u32string toU32(std::string_view s) {
  std::u32string out;
  // At most one code point per byte, so this reservation is never exceeded.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    size_t extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      // A continuation byte where a lead is expected, or a byte of 0xF8 or above.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // E.g. a lone 0xC3 as the last byte: i + 1 equals the size, so it becomes U+FFFD.
    if (i + extra >= s.size()) {  // sequence cut off by the end of the text
      out.push_back(U'\uFFFD');
      ++i;  // what follows the broken lead byte is still text
      continue;
    }
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only one byte is skipped, so a valid character right after the broken lead still decodes.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::string toUtf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Code points beyond U+10FFFF are written as the UTF-8 bytes of U+FFFD.
    out = "\xEF\xBF\xBD";
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  // One byte per code point is the least the output can take; longer characters grow it.
  out.reserve(text.size());
  for (char32_t cp : text) out += toUtf8(cp);
  return out;
}

size_t utf8Length(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace base
