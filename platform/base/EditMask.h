// Edit masks in the format the system's forms and fields use:
// "mask;keep-literals;blank". In the mask "0" and "9" take a digit, "L",
// "l", "A", "a", "C", "c" and "#" take one character each, "\" makes the
// next character literal, ">" and "<" switch the case of what follows ("<>"
// ends the switch), "!" places a short value at the right end, "_" stands
// for a blank; any other character is a literal. The second part is "0"
// when stored values hold no literals, "1" (the default) when they do; the
// third is the character shown for an empty position ("_" by default).
#pragma once

#include <string>
#include <string_view>

namespace base {

// The value as the mask shows it: "11920000001" through
// "\(00\)00000\-0000;0;_" gives "(11)92000-0001". Characters beyond the
// mask's positions are dropped; missing ones show as the blank character.
// An empty mask returns the value unchanged; an empty (or blank) value
// gives "".
std::string FormatMaskText(std::string_view editMask, std::string_view value);

}  // namespace base
