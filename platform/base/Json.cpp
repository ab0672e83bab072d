#include "platform/base/Json.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace base {

std::string jsonString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendJsonString(out, text);
  return out;
}

namespace {
// Bytes that start something to escape: control characters, the quote, the
// backslash, "<", ">", "&", and the lead byte of U+2028 and U+2029.
constexpr auto kSpecial = [] {
  std::array<bool, 256> special{};
  for (int c = 0; c < 0x20; ++c) special[c] = true;
  for (unsigned char c : {'"', '\\', '<', '>', '&'}) special[c] = true;
  // Among bytes of 0x80 and above only 0xE2 is flagged; other bytes are copied as they are, with
  // no UTF-8 check.
  special[0xE2] = true;
  return special;
}();
}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  // Characters that need no escape are copied in runs.
  size_t plain = 0;
  // Flushes the plain run up to at, appends the replacement and starts the next run after the
  // replaced bytes. For a"b it copies "a", appends backslash and quote, and the final append
  // copies "b".
  auto escape = [&](size_t at, size_t length, std::string_view with) {
    out.append(text.data() + plain, at - plain);
    out.append(with);
    plain = at + length;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const auto u = static_cast<unsigned char>(text[i]);
    if (!kSpecial[u]) continue;
    switch (u) {
      case '"':
        escape(i, 1, "\\\"");
        break;
      case '\\':
        escape(i, 1, "\\\\");
        break;
      case '\n':
        escape(i, 1, "\\n");
        break;
      case '\r':
        escape(i, 1, "\\r");
        break;
      case '\t':
        escape(i, 1, "\\t");
        break;
      case '<':
        escape(i, 1, "\\u003c");
        break;
      case '>':
        escape(i, 1, "\\u003e");
        break;
      case '&':
        escape(i, 1, "\\u0026");
        break;
      case 0xE2:
        // U+2028 and U+2029 end lines in older script parsers.
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
          const auto last = static_cast<unsigned char>(text[i + 2]);
          if (last == 0xA8 || last == 0xA9) {
            escape(i, 3, last == 0xA8 ? "\\u2028" : "\\u2029");
            // Skips the two continuation bytes already replaced. Any other sequence starting with
            // 0xE2 stays in the plain run.
            i += 2;
          }
        }
        break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          escape(i, 1, buf);
        }
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out.push_back('"');
}

std::string jsonStringArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    appendJsonString(out, items[i]);
  }
  out.push_back(']');
  return out;
}

std::string jsonNumber(double value) {
  // NaN and infinities have no JSON form and become null.
  if (!std::isfinite(value)) return "null";
  char buf[32];
  // to_chars without a format gives the shortest text that reads back as the same double, so 0.1
  // gives "0.1".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace base
