// The placeholders of typed values that a search compares with columns.
#include "records/query/ComparedValue.h"

#include <algorithm>

namespace records {

namespace {

// Counts code points rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): "é" is two
// bytes and counts once.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::ranges::count_if(
      utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string cast(const std::string& param, std::string_view type) {
  return "CAST(" + param + " AS " + std::string(type) + ")";
}

}  // namespace

std::optional<std::string> ov_ComparedParamText(std::string_view kind, std::string_view name,
                                                const data::Value& value) {
  // The colon is added here, so callers pass the bare name.
  const std::string param = ":" + std::string(name);
  if (kind != "FIREBIRD") return param;
  if (const auto* text = std::get_if<std::string>(&value)) {
    if (characters(*text) > kWidestComparedText) return std::nullopt;
    return cast(param, "VARCHAR(" + std::to_string(kWidestComparedText) + ")");
  }
  if (std::holds_alternative<std::int64_t>(value)) return cast(param, "BIGINT");
  if (std::holds_alternative<double>(value)) return cast(param, "DOUBLE PRECISION");
  if (const auto* decimal = std::get_if<data::Decimal>(&value)) {
    // Eighteen digits are Firebird's widest NUMERIC; a longer value is near
    // enough as a real number.
    constexpr std::int64_t kEighteenDigits = 999'999'999'999'999'999;
    // A decimal whose Units exceed eighteen digits either way, or whose Scale lies outside 0 to
    // 18, is cast as a real number; otherwise its Scale is kept, so Scale 2 gives NUMERIC(18, 2).
    if (decimal->Units() > kEighteenDigits || decimal->Units() < -kEighteenDigits ||
        decimal->Scale() < 0 || decimal->Scale() > 18)
      return cast(param, "DOUBLE PRECISION");
    return cast(param, "NUMERIC(18, " + std::to_string(decimal->Scale()) + ")");
  }
  // Dates, Booleans and any other alternative keep the plain placeholder, even on Firebird.
  return param;
}

std::string ov_ComparedParamOrNull(std::string_view kind, std::string_view name,
                                   const data::Value& value) {
  // The literal NULL fills in for an empty result, so callers always get text to splice in.
  return ov_ComparedParamText(kind, name, value).value_or("NULL");
}

}  // namespace records
