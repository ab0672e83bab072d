// Values that travel between the database and the datasets: a variant of the
// few kinds the application uses (null, Boolean, integer, float, fixed-point
// decimal, text, date-time, bytes), the field type categories, and the errors
// of the data layer. Text is always UTF-8, whatever the database's character
// set. Fixed-point numbers never pass through a double on their way from the
// database, so that money keeps its cents.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace data {

// Field type categories; the names are the ones the application tests for.
enum class FieldType {
  ftUnknown,
  ftString,
  ftWideString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftLargeint,
  ftAutoInc,
  ftBoolean,
  ftFloat,
  ftSingle,
  ftCurrency,
  ftBCD,
  ftFMTBcd,
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftMemo,
  ftWideMemo,
  ftBlob,
};

std::string_view FieldTypeName(FieldType t);  // "ftInteger"
bool IsIntegerType(FieldType t);
bool IsFixedPointType(FieldType t);  // ftCurrency, ftBCD, ftFMTBcd
// The category of a NUMERIC/DECIMAL column: ftBCD when it fits the short
// form (up to 18 digits, up to 4 after the point), ftFMTBcd otherwise.
inline FieldType FixedPointType(int precision, int scale) {
  return precision <= 18 && scale <= 4 ? FieldType::ftBCD : FieldType::ftFMTBcd;
}
bool IsFloatType(FieldType t);       // ftFloat, ftSingle and the fixed-point ones
bool IsStringType(FieldType t);      // strings and memos
bool IsDateTimeType(FieldType t);

// Fixed-point decimal: units scaled by 10^scale (scale 0..18). A currency
// value is a Decimal of scale 4.
class Decimal {
 public:
  static constexpr int kCurrencyScale = 4;

  constexpr Decimal() = default;
  constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
  static Decimal FromInt(std::int64_t v) { return Decimal(v, 0); }
  // Rounds half away from zero to the given scale; throws on overflow.
  static Decimal FromDouble(double v, int scale = kCurrencyScale);
  // Exact parse of "-123.4500" (also "1e3"-free plain forms only).
  static std::optional<Decimal> Parse(std::string_view text);

  std::int64_t Units() const { return units_; }
  int Scale() const { return scale_; }
  // The same value at another scale, rounded half away from zero.
  Decimal Rescaled(int scale) const;
  double ToDouble() const;
  std::int64_t ToInt() const;  // truncated toward zero
  // "12.5" (trailing zeros dropped) or, with keepScale, "12.5000".
  std::string ToString(bool keepScale = false) const;

  friend bool operator==(const Decimal& a, const Decimal& b) { return Compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    return Compare(a, b) <=> 0;
  }

 private:
  static int Compare(const Decimal& a, const Decimal& b);
  std::int64_t units_ = 0;
  int scale_ = 0;
};

// A calendar date and time of day, without time zone. A time-only value has
// the zero date 1899-12-30, as the application's date-time values do.
struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;

  static DateTime Date(int y, int m, int d) { return DateTime{y, m, d, 0, 0, 0, 0}; }
  static DateTime Time(int h, int mi, int s, int ms = 0) {
    return DateTime{1899, 12, 30, h, mi, s, ms};
  }
  // "YYYY-MM-DD", "HH:MM:SS[.fff]" or "YYYY-MM-DD[ T]HH:MM:SS[.ffffff][zone]"
  // (a zone suffix is ignored).
  static std::optional<DateTime> Parse(std::string_view text);
  // The local date and time now, to the second.
  static DateTime Now();

  bool HasDate() const { return !(year == 1899 && month == 12 && day == 30); }
  bool HasTime() const { return hour || minute || second || millisecond; }
  bool Valid() const;
  DateTime DatePart() const { return Date(year, month, day); }
  DateTime TimePart() const { return Time(hour, minute, second, millisecond); }
  std::string DateString() const;  // YYYY-MM-DD
  std::string TimeString() const;  // HH:MM:SS, with .fff when there are milliseconds
  // Date alone when there is no time, time alone when there is no date.
  std::string ToString() const;

  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

using Bytes = std::vector<std::uint8_t>;

using Value =
    std::variant<std::monostate, bool, std::int64_t, double, Decimal, std::string, DateTime, Bytes>;

inline bool IsNull(const Value& v) {
  return std::holds_alternative<std::monostate>(v);
}

// Conversions used by field accessors and parameters. They throw
// DatabaseError when the value cannot be read as the wanted kind (a text that
// is no number, for instance). Null converts to 0, "", false, the zero date.
std::string ValueToString(const Value& v);
std::int64_t ValueToInt(const Value& v);
double ValueToDouble(const Value& v);
Decimal ValueToDecimal(const Value& v, int scale = Decimal::kCurrencyScale);
bool ValueToBool(const Value& v);
DateTime ValueToDateTime(const Value& v);
Bytes ValueToBytes(const Value& v);

// The value as a field of the given type stores it (a "12" assigned to an
// integer field becomes 12). Null stays null.
Value CoerceValue(const Value& v, FieldType type, int scale = 0);

// Order for sorting and comparison: null first, numbers by value, text
// bytewise (or case-insensitively), dates chronologically.
int CompareValues(const Value& a, const Value& b, bool caseInsensitive = false);
bool ValuesEqual(const Value& a, const Value& b);

// An error reported by the database or by the data layer. Message() is the
// database's own text. Never carries a password.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message, std::string sqlState = {}, long code = 0,
                         bool connectionLost = false)
      : std::runtime_error(message),
        sqlState_(std::move(sqlState)),
        code_(code),
        connectionLost_(connectionLost) {}
  const std::string& SqlState() const { return sqlState_; }
  long Code() const { return code_; }
  // The connection to the server was lost while running the statement.
  bool ConnectionLost() const { return connectionLost_; }

 private:
  std::string sqlState_;
  long code_;
  bool connectionLost_;
};

// Thrown by an event handler (BeforePost, BeforeDelete, ...) to cancel the
// operation: the dataset stays as it was and the exception reaches the caller
// of the operation, which treats it as a silent stop.
class EAbortOperation : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace data
