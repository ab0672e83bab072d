// Colours as the program stores them: integers in the form $00BBGGRR, with
// the named colours (clWhite, clBtnFace, ...) and the default colour, and
// their CSS text for browsers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

using Color = std::int64_t;

inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;

// A colour name ("clWhite", case ignored) or its number, or nothing.
std::optional<Color> colorFromName(std::string_view name);
// The colour's name when it has one ("clBlack"; of two names for one colour
// the first listed), else "$" and eight upper-case hexadecimal digits.
// Colours outside 0..$FFFFFF (system colours, clNone) are always numbers.
std::string colorToName(Color color);
// CSS text: "#rrggbb"; "" for clDefault and clNone (the browser's default).
std::string colorToCss(Color color);

}  // namespace base
