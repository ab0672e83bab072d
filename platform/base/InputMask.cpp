/*
 * slotsOf turns the mask into slots, each a literal or a placeholder kind, and drops group
 * markers. applyInputMask then walks the slots against the typed characters, and take decides what
 * each kind makes of a character. Literals are held back and added only once a later placeholder
 * accepts a character, so the result never ends in literals. For mask "99-99", typing "1234" or
 * "12-34" gives "12-34", and typing "12" gives "12".
 */
#include "platform/base/InputMask.h"

#include <vector>

#include "platform/base/Utf8.h"

namespace base {

namespace {

struct Slot {
  char32_t kind = 0;     // 0: a literal
  char32_t literal = 0;  // the literal's character
};

bool isAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

// Letters as the plug-in takes them: ASCII, Latin-1 and Cyrillic letters.
bool isLetter(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) || c == 0xB5 ||
         (c >= 0x0400 && c <= 0x04FF);
}

char32_t upper(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  // Latin-1 lower case letters move down by 32, except the division sign 0xF7. 0xFF and 0xB5 stay
  // as they are.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x0430 && c <= 0x044F) return c - 32;
  // 0x0430–0x044F map to 0x0410–0x042F, and 0x0450–0x045F map to 0x0400–0x040F.
  if (c >= 0x0450 && c <= 0x045F) return c - 80;
  return c;
}

std::vector<Slot> slotsOf(std::string_view mask) {
  std::vector<Slot> slots;
  const std::u32string chars = toU32(mask);
  for (size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == U'\\') {
      // A trailing backslash with nothing after it adds no slot.
      if (i + 1 < chars.size()) slots.push_back({0, chars[++i]});
    } else if (c == U'(' || c == U')' || c == U'[' || c == U']') {
      continue;
    } else if (c == U'9' || c == U'a' || c == U'A' || c == U'*' || c == U'&' || c == U'#') {
      slots.push_back({c, 0});
    } else {
      slots.push_back({0, c});
    }
  }
  return slots;
}

// The character slot kind takes for typed c, or 0 when it takes none.
char32_t take(char32_t kind, char32_t c) {
  switch (kind) {
    case U'9':
      return isAsciiDigit(c) ? c : 0;
    case U'a':
      return isLetter(c) ? c : 0;
    case U'A':
      return isLetter(c) ? upper(c) : 0;
    case U'*':
      return isLetter(c) || isAsciiDigit(c) ? c : 0;
    case U'&':
      return isLetter(c) || isAsciiDigit(c) ? upper(c) : 0;
    case U'#':
      return isAsciiDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ? c : 0;
    default:
      return 0;
  }
}

}  // namespace

std::string applyInputMask(std::string_view mask, std::string_view text) {
  if (mask.empty()) return std::string(text);
  const std::vector<Slot> slots = slotsOf(mask);
  const std::u32string typed = toU32(text);
  std::u32string out;
  std::u32string pendingLiterals;
  size_t next = 0;
  for (const Slot& slot : slots) {
    if (next >= typed.size()) break;
    if (slot.kind == 0) {
      // A typed copy of the literal is the literal itself.
      if (typed[next] == slot.literal) ++next;
      pendingLiterals += slot.literal;
      continue;
    }
    char32_t accepted = 0;
    while (next < typed.size() && !(accepted = take(slot.kind, typed[next]))) ++next;
    if (!accepted) break;
    ++next;
    out += pendingLiterals;
    pendingLiterals.clear();
    out += accepted;
  }
  return toUtf8(out);
}

}  // namespace base
