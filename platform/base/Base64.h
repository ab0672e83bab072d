// Base64 (RFC 4648) encoding and decoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base {
std::string base64Encode(std::string_view bytes);
// Nothing when the text is not valid base64.
std::optional<std::string> base64Decode(std::string_view text);
}  // namespace base
