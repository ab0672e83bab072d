// Case folding of UTF-8 text for the data layer (see TextFold.h).
#include "platform/data/TextFold.h"

#include <algorithm>

#include "platform/base/Utf8.h"

namespace data {

namespace {

char32_t FoldChar(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c < 0x80) return c;
  // Latin-1: À..Þ but the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Latin Extended-A pairs upper/lower on even/odd code points, but for the
  // ranges around the dotless i and the final Ÿ/Ź..Ž run, which pair odd/even.
  if (c >= 0x100 && c <= 0x137) return c | 1;
  if (c >= 0x139 && c <= 0x148) return (c & 1) ? c + 1 : c;
  if (c >= 0x14A && c <= 0x177) return c | 1;
  if (c == 0x178) return 0xFF;
  if (c >= 0x179 && c <= 0x17E) return (c & 1) ? c + 1 : c;
  return c;
}

bool IsAscii(std::string_view text) {
  for (unsigned char ch : text)
    if (ch >= 0x80) return false;
  return true;
}

unsigned char LowerAscii(unsigned char ch) {
  return ch >= 'A' && ch <= 'Z' ? static_cast<unsigned char>(ch + 32) : ch;
}

}  // namespace

std::string FoldCase(std::string_view text) {
  bool ascii = true;
  for (unsigned char ch : text) {
    if (ch >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string out(text);
    for (char& ch : out) {
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    }
    return out;
  }
  std::u32string wide = base::toU32(text);
  for (char32_t& c : wide) c = FoldChar(c);
  return base::toUtf8(wide);
}

// Names and most values are ASCII: those compare in place, without the
// copies that folding makes.
int CompareFolded(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char x = LowerAscii(static_cast<unsigned char>(a[i]));
      const unsigned char y = LowerAscii(static_cast<unsigned char>(b[i]));
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  }
  const int c = FoldCase(a).compare(FoldCase(b));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (IsAscii(a) && IsAscii(b)) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (LowerAscii(static_cast<unsigned char>(a[i])) !=
          LowerAscii(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }
  return FoldCase(a) == FoldCase(b);
}

bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  const std::string t = FoldCase(text), p = FoldCase(prefix);
  return t.compare(0, p.size(), p) == 0;
}

}  // namespace data
