// JSON text for values the platform sends to browsers. A string is always
// encoded whole: quotes, control characters and "<", ">", "&" (so that a
// value can sit inside an HTML script element) are escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string jsonString(std::string_view text);
// The same, appended to out: what builders of long texts use.
void appendJsonString(std::string& out, std::string_view text);
std::string jsonStringArray(const std::vector<std::string>& items);
std::string jsonNumber(double value);

}  // namespace base
