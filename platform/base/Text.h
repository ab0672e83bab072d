// Small byte-level text helpers shared by the platform: trimming, ASCII case,
// case-insensitive comparison and strict integer parsing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {

std::string_view trimView(std::string_view s);
std::string trim(std::string_view s);
std::string asciiLower(std::string_view s);
std::string asciiUpper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool startsWith(std::string_view s, std::string_view prefix);

// The whole text (blanks around it allowed) as a decimal integer, or nothing.
std::optional<long long> parseInt(std::string_view s);

// Case-insensitive ordering for maps keyed by names.
struct ILess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

}  // namespace base

namespace base {
// Text made safe to place in HTML (element content or a quoted attribute).
std::string htmlEscape(std::string_view s);
}  // namespace base
