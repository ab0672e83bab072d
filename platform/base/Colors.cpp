/*
 * Converts between the program's colour integers, their names, "$" hexadecimal text and CSS text.
 * One 49-entry table of names serves both the name-to-colour and colour-to-name directions. System
 * colours are negative values whose low byte indexes a 25-entry table of light-theme RGB values.
 * Colours are stored as $00BBGGRR, so CSS output reverses the byte order.
 */
#include "platform/base/Colors.h"

#include <array>
#include <cstdio>

#include "platform/base/Text.h"

namespace base {
namespace {

struct NamedColor {
  std::string_view name;
  Color value;
};

// System colours are shown as the light desktop theme draws them.
constexpr std::array<NamedColor, 49> kNames = {{
    {"clBlack", 0x000000},         {"clMaroon", 0x000080},       {"clGreen", 0x008000},
    {"clOlive", 0x008080},         {"clNavy", 0x800000},         {"clPurple", 0x800080},
    {"clTeal", 0x808000},          {"clGray", 0x808080},         {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},           {"clLime", 0x00FF00},         {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},          {"clFuchsia", 0xFF00FF},      {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},        {"clDkGray", 0x808080},       {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},    {"clSkyBlue", 0xF0CAA6},      {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},       {"clNone", clNone},           {"clDefault", clDefault},
    {"clScrollBar", -16777216 + 0}, {"clBackground", -16777216 + 1},
    {"clActiveCaption", -16777216 + 2}, {"clInactiveCaption", -16777216 + 3},
    {"clMenu", -16777216 + 4},   {"clWindow", -16777216 + 5},
    {"clWindowFrame", -16777216 + 6}, {"clMenuText", -16777216 + 7},
    {"clWindowText", -16777216 + 8}, {"clCaptionText", -16777216 + 9},
    {"clActiveBorder", -16777216 + 10}, {"clInactiveBorder", -16777216 + 11},
    {"clAppWorkSpace", -16777216 + 12}, {"clHighlight", -16777216 + 13},
    {"clHighlightText", -16777216 + 14}, {"clBtnFace", -16777216 + 15},
    {"clBtnShadow", -16777216 + 16}, {"clGrayText", -16777216 + 17},
    {"clBtnText", -16777216 + 18}, {"clInactiveCaptionText", -16777216 + 19},
    {"clBtnHighlight", -16777216 + 20}, {"cl3DDkShadow", -16777216 + 21},
    {"cl3DLight", -16777216 + 22}, {"clInfoText", -16777216 + 23},
    {"clInfoBk", -16777216 + 24},
}};

// $00BBGGRR of the system colours, by index.
constexpr std::array<Color, 25> kSystem = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000,
    0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D,
    0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF,
};

}  // namespace

// Tries the names first, case ignored, and the first match wins. It then tries whatever
// base::parseInt accepts, and last "$" hexadecimal text.
std::optional<Color> colorFromName(std::string_view name) {
  for (const auto& n : kNames)
    if (iequals(n.name, name)) return n.value;
  if (auto v = parseInt(name)) return *v;
  if (!name.empty() && name.front() == '$') {
    Color v = 0;
    for (char c : name.substr(1)) {
      int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
      // More than eight digits (name longer than 9 characters) fails. The value is held in 64
      // bits, so eight digits never overflow.
      if (d < 0 || name.size() > 9) return std::nullopt;
      v = v * 16 + d;
    }
    // A bare "$" has no digits.
    if (name.size() == 1) return std::nullopt;
    // Colours are signed 32-bit values: "$FF00000F" is a system colour, not 4278190095.
    return static_cast<Color>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
  }
  return std::nullopt;
}

// Only RGB-range values are looked up, so the first of two names wins: 0x808080 gives "clGray",
// never "clDkGray". Other values print their low 32 bits: clNone gives "$1FFFFFFF" and clBtnFace
// gives "$FF00000F".
std::string colorToName(Color color) {
  if (color >= 0 && color <= 0xFFFFFF)
    for (const auto& n : kNames)
      if (n.value == color) return std::string(n.name);
  char buf[12];
  std::snprintf(buf, sizeof buf, "$%08llX", static_cast<unsigned long long>(color & 0xFFFFFFFF));
  return buf;
}

std::string colorToCss(Color color) {
  if (color == clDefault || color == clNone) return {};
  // A negative value's low byte picks the system colour: clBtnFace has index 15, giving 0xF0F0F0.
  // An index past the table gives black.
  if (color < 0) {
    auto index = static_cast<size_t>(color & 0xFF);
    color = index < kSystem.size() ? kSystem[index] : 0;
  }
  // Red is the low byte: clRed 0x0000FF gives "#ff0000", in lower case. Bits above the 24 colour
  // bits are ignored.
  unsigned r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  return buf;
}

}  // namespace base
