// The text an input mask accepts, as the browser's input-mask plug-in shapes
// it while the user types: "9" takes a digit, "a" a letter, "A" a letter
// made upper case, "*" a letter or digit, "&" a letter or digit made upper
// case, "#" a hexadecimal digit; "\" makes the next character literal;
// group and optional markers ("(", ")", "[", "]") are read as the plug-in's
// markers, not as text. Any other mask character is a literal that the
// result carries (a typed copy of it is taken as that literal).
#pragma once

#include <string>
#include <string_view>

namespace base {

// text shaped by mask: characters a slot does not take are dropped, literals
// are put in while more typed text follows; the result stops where the typed
// text ends or the mask is full. An empty mask returns text unchanged.
std::string applyInputMask(std::string_view mask, std::string_view text);

}  // namespace base
