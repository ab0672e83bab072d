#include "platform/base/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace base {

std::string jsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '<': out += "\\u003c"; break;
      case '>': out += "\\u003e"; break;
      case '&': out += "\\u0026"; break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  // U+2028 and U+2029 end lines in older script parsers.
  for (size_t pos = 0; (pos = out.find("\xE2\x80\xA8", pos)) != std::string::npos;)
    out.replace(pos, 3, "\\u2028");
  for (size_t pos = 0; (pos = out.find("\xE2\x80\xA9", pos)) != std::string::npos;)
    out.replace(pos, 3, "\\u2029");
  out.push_back('"');
  return out;
}

std::string jsonStringArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out += jsonString(items[i]);
  }
  out.push_back(']');
  return out;
}

std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace base
