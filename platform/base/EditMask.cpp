// Edit-mask formatting; see EditMask.h.
#include "platform/base/EditMask.h"

#include <cctype>
#include <vector>

#include "platform/base/Utf8.h"

namespace base {

namespace {

struct Slot {
  bool literal = false;
  char32_t ch = 0;    // the literal, for a literal slot
  int caseShift = 0;  // 1 upper, -1 lower, 0 as typed
};

struct ParsedMask {
  std::vector<Slot> slots;
  bool keepLiterals = true;
  char32_t blank = U'_';
  bool rightAligned = false;
};

bool isPlaceholder(char32_t c) {
  switch (c) {
    case U'0':
    case U'9':
    case U'L':
    case U'l':
    case U'A':
    case U'a':
    case U'C':
    case U'c':
    case U'#':
      return true;
    default:
      return false;
  }
}

char32_t shifted(char32_t c, int shift) {
  if (c >= 128) return c;
  if (shift > 0) return static_cast<char32_t>(std::toupper(static_cast<int>(c)));
  if (shift < 0) return static_cast<char32_t>(std::tolower(static_cast<int>(c)));
  return c;
}

ParsedMask parse(std::u32string_view mask) {
  ParsedMask out;
  // The mask part ends at the first ";" that no "\" protects.
  size_t end = 0;
  for (; end < mask.size(); ++end) {
    if (mask[end] == U'\\') {
      ++end;
      continue;
    }
    if (mask[end] == U';') break;
  }
  if (end < mask.size()) {
    std::u32string_view rest = mask.substr(end + 1);
    const size_t semi = rest.find(U';');
    const std::u32string_view keep = rest.substr(0, semi);
    out.keepLiterals = !(keep.size() == 1 && keep[0] == U'0');
    if (semi != std::u32string_view::npos && semi + 1 < rest.size()) out.blank = rest[semi + 1];
  }
  int shift = 0;
  for (size_t i = 0; i < end; ++i) {
    const char32_t c = mask[i];
    if (c == U'\\' && i + 1 < end) {
      out.slots.push_back({true, mask[++i], 0});
    } else if (c == U'!') {
      out.rightAligned = true;
    } else if (c == U'<' && i + 1 < end && mask[i + 1] == U'>') {
      shift = 0;
      ++i;
    } else if (c == U'>') {
      shift = 1;
    } else if (c == U'<') {
      shift = -1;
    } else if (c == U'_') {
      out.slots.push_back({true, U' ', 0});
    } else if (isPlaceholder(c)) {
      out.slots.push_back({false, 0, shift});
    } else {
      out.slots.push_back({true, c, 0});
    }
  }
  return out;
}

}  // namespace

std::string FormatMaskText(std::string_view editMask, std::string_view value) {
  if (editMask.empty()) return std::string(value);
  // Nothing typed shows nothing: literals and blanks alone say nothing.
  if (value.find_first_not_of(' ') == std::string_view::npos) return {};
  const ParsedMask m = parse(toU32(editMask));
  std::u32string v = toU32(value);
  if (m.keepLiterals) {
    // The value carries the literals: take out those standing where the mask
    // has them, so the rest fills the open positions.
    std::u32string bare;
    size_t at = 0;
    for (const Slot& s : m.slots) {
      if (at >= v.size()) break;
      if (s.literal) {
        if (v[at] == s.ch) ++at;
      } else {
        bare += v[at++];
      }
    }
    v = std::move(bare);
  }
  size_t open = 0;
  for (const Slot& s : m.slots) open += s.literal ? 0 : 1;
  if (v.size() > open) v.resize(open);
  // A right-aligned mask shows a short value in its last positions.
  const size_t lead = m.rightAligned ? open - v.size() : 0;
  std::u32string out;
  size_t filled = 0;
  for (const Slot& s : m.slots) {
    if (s.literal) {
      out += s.ch;
      continue;
    }
    if (filled >= lead && filled - lead < v.size())
      out += shifted(v[filled - lead], s.caseShift);
    else
      out += m.blank;
    ++filled;
  }
  return toUtf8(out);
}

}  // namespace base
