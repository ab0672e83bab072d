// Value conversions of the data layer. Numbers are parsed with from_chars, so
// the process locale never changes what "1.5" means; text compares either
// bytewise or with the simple case folding that field lookups and indexes
// need (ASCII and the accented Latin letters).
#include "platform/data/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/base/Text.h"
#include "platform/data/TextFold.h"

namespace data {

// Reads the wall clock in the process's local time zone through the POSIX localtime_r, to whole
// seconds; tm_year counts from 1900 and tm_mon from 0, hence the offsets. The millisecond keeps
// its default.
DateTime DateTime::Now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour,        local.tm_min,     local.tm_sec};
}

namespace {

// Powers of ten from 10^0 to 10^18, indexed by a scale; 10^18 is the largest that fits in int64,
// which is why every scale in this file is kept within 0..18.
constexpr std::int64_t kPow10[19] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000};

// Builds the message for a value that cannot be converted. Text is quoted as it stands, bytes are
// never printed, and any other kind goes through ValueToString.
[[noreturn]] void ConversionError(const Value& v, std::string_view what) {
  std::string text;
  if (std::holds_alternative<std::string>(v)) {
    text = "'" + std::get<std::string>(v) + "'";
  } else if (std::holds_alternative<Bytes>(v)) {
    text = "(bytes)";
  } else {
    text = "'" + ValueToString(v) + "'";
  }
  throw DatabaseError(text + " is not a valid " + std::string(what) + " value");
}

// Days from 1970-01-01 for a proleptic Gregorian date.
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Counts years from March so that the leap day falls last in the year. Traced for 1970-01-01: y
  // becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  // Floors the division for negative years, so that every yoe below lies in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: z is shifted to count from 0000-03-01, split into 400-year eras of
// 146097 days, and the year, month and day are rebuilt from the day of the era. The year is bumped
// back for January and February, which count as months 11 and 12 of the shifted year.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day number of the serial zero day, 25569 days before 1970-01-01; it is subtracted and added so
// that serial dates count from 1899-12-30.
const std::int64_t kZeroDay = DaysFromCivil(1899, 12, 30);

// The application's serial date: days since 1899-12-30, time as the fraction.
double ToSerial(const DateTime& t) {
  // Noon two days after the zero day gives 2 + 43200000/86400000 = 2.5.
  const double days = static_cast<double>(DaysFromCivil(t.year, t.month, t.day) - kZeroDay);
  const double frac =
      (t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond) / 86400000.0;
  return days + frac;
}

DateTime FromSerial(double serial) {
  double days = std::floor(serial);
  // Rounding to the nearest millisecond can reach a whole day, as with 2.9999999999, whose
  // fraction rounds to 86400000 ms; the carry below turns that into midnight of day 3 instead of
  // an hour 24.
  std::int64_t ms = std::llround((serial - days) * 86400000.0);
  if (ms >= 86400000) {
    days += 1;
    ms -= 86400000;
  }
  DateTime t;
  CivilFromDays(static_cast<std::int64_t>(days) + kZeroDay, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3600000);
  t.minute = static_cast<int>(ms / 60000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

// from_chars accepts neither leading blanks nor a '+', so both are removed first. The whole text
// must be used: "1.5abc" and "" are rejected, not read as 1.5 or 0.
bool ParseDouble(std::string_view s, double& out) {
  s = base::trimView(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Booleans count as numbers here, so comparisons and conversions treat them as 0 and 1.
bool IsNumber(const Value& v) {
  return std::holds_alternative<bool>(v) || std::holds_alternative<std::int64_t>(v) ||
         std::holds_alternative<double>(v) || std::holds_alternative<Decimal>(v);
}

// Integers, Booleans and decimals without any rounding.
Decimal AsExactDecimal(const Value& v) {
  // Only for bool, int64 or Decimal; for any other kind std::get throws bad_variant_access.
  if (auto* d = std::get_if<Decimal>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return Decimal(*b ? 1 : 0, 0);
  return Decimal(std::get<std::int64_t>(v), 0);
}

int Sign(long double d) {
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

// Gives the enumerator's own name; the final return covers a value outside the listed enumerators.
std::string_view FieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::ftUnknown:
      return "ftUnknown";
    case FieldType::ftString:
      return "ftString";
    case FieldType::ftWideString:
      return "ftWideString";
    case FieldType::ftSmallint:
      return "ftSmallint";
    case FieldType::ftInteger:
      return "ftInteger";
    case FieldType::ftWord:
      return "ftWord";
    case FieldType::ftLargeint:
      return "ftLargeint";
    case FieldType::ftAutoInc:
      return "ftAutoInc";
    case FieldType::ftBoolean:
      return "ftBoolean";
    case FieldType::ftFloat:
      return "ftFloat";
    case FieldType::ftSingle:
      return "ftSingle";
    case FieldType::ftCurrency:
      return "ftCurrency";
    case FieldType::ftBCD:
      return "ftBCD";
    case FieldType::ftFMTBcd:
      return "ftFMTBcd";
    case FieldType::ftDate:
      return "ftDate";
    case FieldType::ftTime:
      return "ftTime";
    case FieldType::ftDateTime:
      return "ftDateTime";
    case FieldType::ftTimeStamp:
      return "ftTimeStamp";
    case FieldType::ftMemo:
      return "ftMemo";
    case FieldType::ftWideMemo:
      return "ftWideMemo";
    case FieldType::ftBlob:
      return "ftBlob";
  }
  return "ftUnknown";
}

bool IsIntegerType(FieldType t) {
  return t == FieldType::ftSmallint || t == FieldType::ftInteger || t == FieldType::ftWord ||
         t == FieldType::ftLargeint || t == FieldType::ftAutoInc;
}
bool IsFixedPointType(FieldType t) {
  return t == FieldType::ftCurrency || t == FieldType::ftBCD || t == FieldType::ftFMTBcd;
}
// Includes the fixed-point types, so a Currency or BCD field also counts as a float type.
bool IsFloatType(FieldType t) {
  return t == FieldType::ftFloat || t == FieldType::ftSingle || IsFixedPointType(t);
}
bool IsStringType(FieldType t) {
  return t == FieldType::ftString || t == FieldType::ftWideString || t == FieldType::ftMemo ||
         t == FieldType::ftWideMemo;
}
bool IsDateTimeType(FieldType t) {
  return t == FieldType::ftDate || t == FieldType::ftTime || t == FieldType::ftDateTime ||
         t == FieldType::ftTimeStamp;
}

// ---- Decimal -------------------------------------------------------------

Decimal Decimal::FromDouble(double v, int scale) {
  // The scale is the number of decimal places; for example 2.5 at scale 2 becomes 250 units.
  if (scale < 0 || scale > 18 || !std::isfinite(v)) {
    throw DatabaseError("number out of range for a fixed-point value");
  }
  const long double scaled = static_cast<long double>(v) * kPow10[scale];
  // The bound sits just below INT64_MAX (about 9.22e18), so llround never overflows.
  if (std::fabs(scaled) >= 9.2e18L)
    throw DatabaseError("number out of range for a fixed-point value");
  return Decimal(std::llround(scaled), scale);
}

// Reads an optional sign, digits and at most one point into units and a scale: "-12.345" gives
// units -12345, scale 3. A second point, any other character, no digits at all, or a magnitude
// beyond int64 gives nullopt.
std::optional<Decimal> Decimal::Parse(std::string_view text) {
  std::string_view s = base::trimView(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Kept in 128 bits so that one more digit can be added and checked against int64 before it is
  // cast.
  __int128 units = 0;
  int scale = 0;
  bool point = false, digits = false, roundUp = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    digits = true;
    // Beyond 18 decimal places the digits no longer count; only the first of them decides rounding
    // up, and the rest must still be digits.
    if (point && scale == 18) {
      // Digits past the widest scale only round, on the first of them.
      roundUp = c >= '5';
      for (++i; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
      }
      break;
    }
    units = units * 10 + (c - '0');
    if (units > static_cast<__int128>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    if (point) ++scale;
  }
  if (!digits) return std::nullopt;
  if (roundUp) ++units;
  // The round-up may carry past INT64_MAX, so the bound is checked again.
  if (units > static_cast<__int128>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  std::int64_t u = static_cast<std::int64_t>(units);
  return Decimal(negative ? -u : u, scale);
}

// Raising the scale multiplies in 128 bits and throws when the result leaves int64. Lowering it
// rounds half away from zero: units 12355 at scale 3 to scale 1 gives q 123 and r 55, and 110 >=
// 100 makes 12.4; -12355 gives -12.4 through the second test.
Decimal Decimal::Rescaled(int scale) const {
  if (scale < 0 || scale > 18) throw DatabaseError("fixed-point scale out of range");
  if (scale == scale_) return *this;
  if (scale > scale_) {
    const __int128 u = static_cast<__int128>(units_) * kPow10[scale - scale_];
    if (u > std::numeric_limits<std::int64_t>::max() ||
        u < std::numeric_limits<std::int64_t>::min()) {
      throw DatabaseError("number out of range for a fixed-point value");
    }
    return Decimal(static_cast<std::int64_t>(u), scale);
  }
  const std::int64_t div = kPow10[scale_ - scale];
  std::int64_t q = units_ / div;
  const std::int64_t r = units_ % div;
  if (r * 2 >= div) ++q;
  if (r * 2 <= -div) --q;
  return Decimal(q, scale);
}

// Divides in long double so that large units keep more precision before the single rounding to
// double.
double Decimal::ToDouble() const {
  return static_cast<double>(static_cast<long double>(units_) / kPow10[scale_]);
}

// Integer division truncates toward zero, so 2.7 gives 2 and -2.7 gives -2, unlike Rescaled(0),
// which rounds.
std::int64_t Decimal::ToInt() const {
  return units_ / kPow10[scale_];
}

// keepScale false drops trailing zeros of the fraction: units 1500 at scale 3 prints "1.5". With
// keepScale true it prints "1.500".
std::string Decimal::ToString(bool keepScale) const {
  const bool negative = units_ < 0;
  // Magnitude through unsigned so that INT64_MIN prints.
  const std::uint64_t mag =
      negative ? ~static_cast<std::uint64_t>(units_) + 1 : static_cast<std::uint64_t>(units_);
  std::string digits = std::to_string(mag);
  // Pads with zeros so there is at least one integer digit: units 5 at scale 3 becomes "0005",
  // then "0" and "005", giving "0.005".
  if (static_cast<int>(digits.size()) <= scale_) {
    digits.insert(0, static_cast<std::size_t>(scale_ - digits.size() + 1), '0');
  }
  std::string intPart = digits.substr(0, digits.size() - scale_);
  std::string frac = digits.substr(digits.size() - scale_);
  if (!keepScale) {
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
  }
  // Leaves out the sign when the magnitude is zero, so no "-0" is printed.
  std::string out = negative && (mag != 0) ? "-" : "";
  out += intPart;
  if (!frac.empty()) out += "." + frac;
  return out;
}

// Brings both to the wider scale in 128 bits, where the product cannot overflow: 1.5 (15, scale 1)
// against 1.50 (150, scale 2) compares 150 with 150 and gives 0.
int Decimal::Compare(const Decimal& a, const Decimal& b) {
  const int scale = std::max(a.scale_, b.scale_);
  const __int128 x = static_cast<__int128>(a.units_) * kPow10[scale - a.scale_];
  const __int128 y = static_cast<__int128>(b.units_) * kPow10[scale - b.scale_];
  return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- DateTime ------------------------------------------------------------

namespace {

// Requires exactly n digits at pos; a short text or any non-digit fails without touching out.
bool Digits(std::string_view s, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > s.size()) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}

// "HH:MM[:SS[.fff...]]" at pos; returns the position after it, or npos.
std::size_t ParseTimeAt(std::string_view s, std::size_t pos, DateTime& t) {
  // Hours and minutes are required; seconds and a fraction after '.' or ',' are optional. Only the
  // first three fraction digits count and fewer are padded: ".5" gives 500 ms, ".12345" gives 123
  // ms.
  if (!Digits(s, pos, 2, t.hour) || pos + 2 >= s.size() || s[pos + 2] != ':' ||
      !Digits(s, pos + 3, 2, t.minute)) {
    return std::string_view::npos;
  }
  pos += 5;
  if (pos < s.size() && s[pos] == ':') {
    if (!Digits(s, pos + 1, 2, t.second)) return std::string_view::npos;
    pos += 3;
    if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
      ++pos;
      int ms = 0, n = 0;
      while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (n < 3) ms = ms * 10 + (s[pos] - '0');
        ++n;
        ++pos;
      }
      if (n == 0) return std::string_view::npos;
      while (n < 3) {
        ms *= 10;
        ++n;
      }
      t.millisecond = ms;
    }
  }
  return pos;
}

}  // namespace

// Takes "YYYY-MM-DD", optionally followed by ' ' or 'T' and a time, or a time alone. Only the
// first character after the parsed part is checked, so a zone suffix passes without being read.
// Out-of-range fields are rejected by Valid.
std::optional<DateTime> DateTime::Parse(std::string_view text) {
  std::string_view s = base::trimView(text);
  DateTime t;
  std::size_t pos = 0;
  // Positions 4 and 7 decide between the date form and the time-only form; if they are not '-',
  // the text is tried as a time.
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    if (!Digits(s, 0, 4, t.year) || !Digits(s, 5, 2, t.month) || !Digits(s, 8, 2, t.day)) {
      return std::nullopt;
    }
    pos = 10;
    if (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) {
      pos = ParseTimeAt(s, pos + 1, t);
      if (pos == std::string_view::npos) return std::nullopt;
    }
  } else {
    pos = ParseTimeAt(s, 0, t);
    if (pos == std::string_view::npos) return std::nullopt;
  }
  // A zone suffix (+03, -03:30, Z) is ignored: values are local.
  if (pos < s.size()) {
    const char c = s[pos];
    if (c != '+' && c != '-' && c != 'Z' && c != ' ') return std::nullopt;
  }
  if (!t.Valid()) return std::nullopt;
  return t;
}

// Checks calendar ranges, including February 29 only in leap years (divisible by 4 but not by 100,
// or by 400).
bool DateTime::Valid() const {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int dim = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= dim && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 &&
         second < 60 && millisecond >= 0 && millisecond < 1000;
}

std::string DateTime::DateString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string DateTime::TimeString() const {
  char buf[32];
  if (millisecond) {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", hour, minute, second, millisecond);
  } else {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
  }
  return buf;
}

// A value without a time part prints as the date alone, and one without a date part as the time
// alone.
std::string DateTime::ToString() const {
  if (!HasTime()) return DateString();
  if (!HasDate()) return TimeString();
  return DateString() + " " + TimeString();
}

// ---- conversions ---------------------------------------------------------

std::string ValueToString(const Value& v) {
  // Booleans print as "True"/"False"; doubles use 15 significant digits, so 0.1 prints as "0.1"
  // and not with its binary tail; bytes are copied as they are.
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", d);
      return buf;
    }
    std::string operator()(const Decimal& d) const { return d.ToString(); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const DateTime& t) const { return t.ToString(); }
    std::string operator()(const Bytes& b) const { return std::string(b.begin(), b.end()); }
  };
  return std::visit(Visitor{}, v);
}

// Null gives 0, and doubles round to the nearest integer, halves away from zero. The 9.2e18 bound
// keeps llround inside int64. Decimals are rounded through Rescaled(0), so 2.5 gives 3. A date and
// time has no integer form and throws.
std::int64_t ValueToInt(const Value& v) {
  if (IsNull(v)) return 0;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e18) ConversionError(v, "integer");
    return std::llround(*d);
  }
  if (auto* d = std::get_if<Decimal>(&v)) return d->Rescaled(0).Units();
  if (auto* s = std::get_if<std::string>(&v)) {
    if (const auto n = base::parseInt(*s)) return *n;
    ConversionError(v, "integer");
  }
  ConversionError(v, "integer");
}

// A date and time becomes its serial number, so it can be compared or stored as a number.
double ValueToDouble(const Value& v) {
  if (IsNull(v)) return 0;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* d = std::get_if<Decimal>(&v)) return d->ToDouble();
  if (auto* t = std::get_if<DateTime>(&v)) return ToSerial(*t);
  if (auto* s = std::get_if<std::string>(&v)) {
    double out = 0;
    if (ParseDouble(*s, out)) return out;
    ConversionError(v, "floating point");
  }
  ConversionError(v, "floating point");
}

// Text is first read as an exact decimal, so "0.1" does not pass through binary rounding; only
// when that fails is it read as a double, as with "1e3".
Decimal ValueToDecimal(const Value& v, int scale) {
  if (IsNull(v)) return Decimal(0, scale);
  if (auto* i = std::get_if<std::int64_t>(&v)) return Decimal(*i, 0).Rescaled(scale);
  if (auto* b = std::get_if<bool>(&v)) return Decimal(*b ? 1 : 0, 0).Rescaled(scale);
  if (auto* d = std::get_if<double>(&v)) return Decimal::FromDouble(*d, scale);
  if (auto* d = std::get_if<Decimal>(&v)) return d->Rescaled(scale);
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto d = Decimal::Parse(*s)) return d->Rescaled(scale);
    double out = 0;
    if (ParseDouble(*s, out)) return Decimal::FromDouble(out, scale);
    ConversionError(v, "number");
  }
  ConversionError(v, "number");
}

// Apart from the listed words (any case, surrounding blanks ignored), text throws instead of
// giving false.
bool ValueToBool(const Value& v) {
  if (IsNull(v)) return false;
  if (auto* b = std::get_if<bool>(&v)) return *b;
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i != 0;
  if (auto* d = std::get_if<double>(&v)) return *d != 0;
  if (auto* d = std::get_if<Decimal>(&v)) return d->Units() != 0;
  if (auto* s = std::get_if<std::string>(&v)) {
    const std::string t = base::asciiLower(base::trimView(*s));
    if (t == "true" || t == "t" || t == "1" || t == "yes" || t == "y") return true;
    if (t == "false" || t == "f" || t == "0" || t == "no" || t == "n") return false;
    ConversionError(v, "Boolean");
  }
  ConversionError(v, "Boolean");
}

// Numbers other than Booleans are read as serial dates, so 2.5 is noon two days after the zero
// day.
DateTime ValueToDateTime(const Value& v) {
  if (IsNull(v)) return DateTime{};
  if (auto* t = std::get_if<DateTime>(&v)) return *t;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (auto t = DateTime::Parse(*s)) return *t;
    ConversionError(v, "date and time");
  }
  if (IsNumber(v) && !std::holds_alternative<bool>(v)) return FromSerial(ValueToDouble(v));
  ConversionError(v, "date and time");
}

// Any kind other than bytes is stored as the bytes of its text.
Bytes ValueToBytes(const Value& v) {
  if (auto* b = std::get_if<Bytes>(&v)) return *b;
  const std::string s = ValueToString(v);
  return Bytes(s.begin(), s.end());
}

// Null is returned untouched for every type, so a missing value never turns into 0 or "".
Value CoerceValue(const Value& v, FieldType type, int scale) {
  if (IsNull(v)) return v;
  switch (type) {
    case FieldType::ftSmallint:
    case FieldType::ftInteger:
    case FieldType::ftWord:
    case FieldType::ftLargeint:
    case FieldType::ftAutoInc:
      return ValueToInt(v);
    case FieldType::ftBoolean:
      return ValueToBool(v);
    case FieldType::ftFloat:
    case FieldType::ftSingle:
      return ValueToDouble(v);
    case FieldType::ftCurrency:
      return ValueToDecimal(v, Decimal::kCurrencyScale);
    case FieldType::ftBCD:
    case FieldType::ftFMTBcd:
      // Clamped because Rescaled throws for any scale outside 0..18.
      return ValueToDecimal(v, std::clamp(scale, 0, 18));
    case FieldType::ftString:
    case FieldType::ftWideString:
    case FieldType::ftMemo:
    case FieldType::ftWideMemo:
      return ValueToString(v);
    case FieldType::ftDate:
      return ValueToDateTime(v).DatePart();
    case FieldType::ftTime:
      return ValueToDateTime(v).TimePart();
    case FieldType::ftDateTime:
    case FieldType::ftTimeStamp:
      return ValueToDateTime(v);
    case FieldType::ftBlob:
      return ValueToBytes(v);
    case FieldType::ftUnknown:
      return v;
  }
  return v;
}

// Null sorts before any value and equals only null. Numbers compare exactly when neither is a
// double; otherwise they compare as long double differences.
int CompareValues(const Value& a, const Value& b, bool caseInsensitive) {
  const bool an = IsNull(a), bn = IsNull(b);
  if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
  if (IsNumber(a) && IsNumber(b)) {
    if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
      const auto x = std::get<std::int64_t>(a), y = std::get<std::int64_t>(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Booleans, integers and decimals compare as exact decimals, so large integers are not rounded
    // through double.
    if (!std::holds_alternative<double>(a) && !std::holds_alternative<double>(b)) {
      const Decimal x = AsExactDecimal(a), y = AsExactDecimal(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    return Sign(static_cast<long double>(ValueToDouble(a)) - ValueToDouble(b));
  }
  if (std::holds_alternative<DateTime>(a) && std::holds_alternative<DateTime>(b)) {
    const auto c = std::get<DateTime>(a) <=> std::get<DateTime>(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  if (std::holds_alternative<Bytes>(a) && std::holds_alternative<Bytes>(b)) {
    const auto c = std::get<Bytes>(a) <=> std::get<Bytes>(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Mixed kinds: a text against a number compares as numbers when it is one.
  if (IsNumber(a) != IsNumber(b)) {
    // Compares "10" with 9 as 10 against 9 and gives 1, where the texts would put "10" before "9".
    // Text that is not a number falls through to text comparison.
    const Value& text = IsNumber(a) ? b : a;
    double d = 0;
    if (std::holds_alternative<std::string>(text) && ParseDouble(std::get<std::string>(text), d)) {
      const long double x = IsNumber(a) ? ValueToDouble(a) : d;
      const long double y = IsNumber(b) ? ValueToDouble(b) : d;
      return Sign(x - y);
    }
  }
  // Whatever remains compares as text, bytewise or with case folding.
  const std::string x = ValueToString(a), y = ValueToString(b);
  if (caseInsensitive) return CompareFolded(x, y);
  const int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool ValuesEqual(const Value& a, const Value& b) {
  if (IsNull(a) || IsNull(b)) return IsNull(a) && IsNull(b);
  // Values of the same kind use the variant's own equality, except decimals: 1.5 and 1.50 differ
  // in units and scale but are equal through Compare. Differing kinds go through CompareValues,
  // where an integer and a double or a numeric text can be equal.
  if (a.index() == b.index() && !std::holds_alternative<Decimal>(a)) return a == b;
  return CompareValues(a, b) == 0;
}

}  // namespace data
