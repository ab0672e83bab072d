// Date helpers, the date and time picker and the spin edit; see Pickers.h.
#include "platform/ui/Pickers.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <vector>

#include "platform/ui/Session.h"

namespace ui {

namespace {

using namespace std::chrono;

// One day in milliseconds; it turns a time of day into the fraction of a date value and back.
constexpr long long kMsPerDay = 86'400'000;
// Day 0 of the date doubles, so 2000-01-01 lies 36526 days after it.
constexpr sys_days kDayZero = sys_days{year{1899} / December / 30};

// Literal holds a character to copy or match; every other value is a number field of the format.
enum class Field { Literal, Year4, Year2, Month, Day, Hour, Minute, Second };

// One unit of a parsed format; `literal` is used only when `field` is Literal.
struct Token {
  Field field = Field::Literal;
  bool pad = false;  // two digits when written
  char literal = 0;
};

bool isField(Field f) {
  return f != Field::Literal;
}

// Splits a format into runs of one repeated letter, each run becoming one field token. For
// "dd/mm/yyyy" that gives Day (padded), '/', Minute, '/', Year4. The second pass below then turns
// that lower-case m into a month.
std::vector<Token> tokenize(std::string_view format) {
  std::vector<Token> tokens;
  std::vector<size_t> lowerM;  // tokens written with m, month or minute by their neighbours
  for (size_t i = 0; i < format.size();) {
    char c = format[i];
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    Token t;
    // Any run of two or more pads, so "MMM" still writes just two digits.
    t.pad = run >= 2;
    switch (c) {
      case 'y':
        // "yyy" counts as a four-digit year; a single "y" reads and writes like "yy".
        t.field = run >= 3 ? Field::Year4 : Field::Year2;
        break;
      case 'M':
        t.field = Field::Month;
        break;
      case 'd':
        t.field = Field::Day;
        break;
      case 'H':
      case 'h':
        t.field = Field::Hour;
        break;
      case 'n':
        t.field = Field::Minute;
        break;
      case 's':
        t.field = Field::Second;
        break;
      case 'm':
        t.field = Field::Minute;
        lowerM.push_back(tokens.size());
        break;
      default:
        // Other characters become one Literal token each, so "  " gives two tokens, and parsing
        // matches them one character at a time.
        for (size_t k = 0; k < run; ++k) tokens.push_back(Token{Field::Literal, false, c});
        i += run;
        continue;
    }
    tokens.push_back(t);
    i += run;
  }
  // Runs after all tokens exist, because the field that follows an m is not known while it is
  // read.
  for (size_t at : lowerM) {
    Field before = Field::Literal, after = Field::Literal;
    for (size_t k = at; k-- > 0;)
      if (isField(tokens[k].field)) {
        before = tokens[k].field;
        break;
      }
    for (size_t k = at + 1; k < tokens.size(); ++k)
      if (isField(tokens[k].field)) {
        after = tokens[k].field;
        break;
      }
    // "HH:mm" keeps a minute because an hour comes before it, and "mm:ss" keeps one because a
    // second follows. In "dd/mm/yyyy" the neighbours are Day and Year4, so it becomes Month.
    if (before != Field::Hour && after != Field::Second) tokens[at].field = Field::Month;
  }
  return tokens;
}

// The tokens of a format, read once per thread: a grid writes the same
// format for every row of a page.
const std::vector<Token>& tokensOf(std::string_view format) {
  // Per thread, so no lock is needed; std::less<> lets find take the string_view without building
  // a string.
  thread_local std::map<std::string, std::vector<Token>, std::less<>> read;
  if (auto it = read.find(format); it != read.end()) return it->second;
  // The cache is emptied whole once it holds 64 formats. A returned reference lasts only until a
  // later call on the same thread clears the map. formatDateTime and parseDateTime finish with
  // their tokens before either could call again.
  if (read.size() >= 64) read.clear();
  return read.emplace(std::string(format), tokenize(format)).first->second;
}

// Zero-pads on the left up to `width` and never truncates: 7 at width 2 gives "07", and 2024 at
// width 2 gives "2024".
void writeNumber(std::string& out, int value, int width) {
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto length = static_cast<int>(end - digits);
  if (length < width) out.append(static_cast<size_t>(width - length), '0');
  out.append(digits, end);
}

}  // namespace

bool isValidDate(int y, int m, int d) {
  // year_month_day::ok checks the day against the month, leap years included: 29/2/2024 passes and
  // 29/2/2023 fails.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}
      .ok();
}

std::optional<double> encodeDateTime(const DateTimeParts& p) {
  if (!isValidDate(p.year, p.month, p.day) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59 || p.millisecond < 0 || p.millisecond > 999)
    return std::nullopt;
  sys_days date{year{p.year} / month{static_cast<unsigned>(p.month)} /
                day{static_cast<unsigned>(p.day)}};
  // Whole days from day zero, negative before 1899-12-30.
  auto days = static_cast<double>((date - kDayZero).count());
  double time =
      static_cast<double>(((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
      kMsPerDay;
  // Before day zero the time is subtracted so that its size still reads as the time. 1899-12-29
  // 06:00 gives days -1 and time 0.25, so the result is -1.25. 2000-01-01 12:00 gives 36526 + 0.5.
  return days < 0 ? days - time : days + time;
}

DateTimeParts decodeDateTime(double value) {
  // trunc rounds toward zero, so for negative values the fraction is read by its size: -1.25 gives
  // whole -1 and 21,600,000 ms, which is 06:00 on 1899-12-29.
  double whole = std::trunc(value);
  auto ms = std::llround(std::fabs(value - whole) * kMsPerDay);
  auto days = static_cast<long long>(whole);
  // For example, 0.99999999999 rounds to 86,400,000 ms; it becomes 00:00 of day 1.
  if (ms >= kMsPerDay) {  // rounded up to midnight: the next day
    ms -= kMsPerDay;
    ++days;
  }
  year_month_day ymd{kDayZero + std::chrono::days{days}};
  DateTimeParts p;
  p.year = static_cast<int>(ymd.year());
  p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  p.hour = static_cast<int>(ms / 3'600'000);
  p.minute = static_cast<int>(ms / 60'000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  p.millisecond = static_cast<int>(ms % 1000);
  return p;
}

std::string formatDateTime(double value, std::string_view format) {
  DateTimeParts p = decodeDateTime(value);
  std::string out;
  for (const Token& t : tokensOf(format)) {
    int width = t.pad ? 2 : 1;
    switch (t.field) {
      case Field::Literal:
        out += t.literal;
        break;
      case Field::Year4:
        writeNumber(out, p.year, 4);
        break;
      case Field::Year2:
        // Only the last two digits, padded, so 2005 writes "05".
        writeNumber(out, p.year % 100, 2);
        break;
      case Field::Month:
        writeNumber(out, p.month, width);
        break;
      case Field::Day:
        writeNumber(out, p.day, width);
        break;
      case Field::Hour:
        writeNumber(out, p.hour, width);
        break;
      case Field::Minute:
        writeNumber(out, p.minute, width);
        break;
      case Field::Second:
        writeNumber(out, p.second, width);
        break;
    }
  }
  return out;
}

std::optional<double> parseDateTime(std::string_view text, std::string_view format) {
  // Surrounding spaces are ignored. Fields the format lacks, and the milliseconds, keep the
  // DateTimeParts defaults.
  std::string_view s = base::trimView(text);
  DateTimeParts p;
  size_t pos = 0;
  for (const Token& t : tokensOf(format)) {
    if (t.field == Field::Literal) {
      if (pos >= s.size() || s[pos] != t.literal) return std::nullopt;
      ++pos;
      continue;
    }
    // Digits are read greedily up to `most`, so "123" against "dM" gives day 12 and month 3.
    // "1/2/2024" against "d/M/yyyy" works because '/' ends each run.
    size_t least = 1, most = 2;
    // yyyy takes exactly four digits and yy exactly two.
    if (t.field == Field::Year4) least = most = 4;
    if (t.field == Field::Year2) least = 2;
    int value = 0;
    size_t digits = 0;
    while (digits < most && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      value = value * 10 + (s[pos++] - '0');
      ++digits;
    }
    if (digits < least) return std::nullopt;
    switch (t.field) {
      case Field::Year4:
        p.year = value;
        break;
      case Field::Year2:
        // The pivot splits at 50: 49 becomes 2049, and 50 becomes 1950.
        p.year = value < 50 ? 2000 + value : 1900 + value;
        break;
      case Field::Month:
        p.month = value;
        break;
      case Field::Day:
        p.day = value;
        break;
      case Field::Hour:
        p.hour = value;
        break;
      case Field::Minute:
        p.minute = value;
        break;
      case Field::Second:
        p.second = value;
        break;
      case Field::Literal:
        break;
    }
  }
  // Leftover text such as "01/02/2024x" is refused.
  if (pos != s.size()) return std::nullopt;
  // Range checks happen here, so "31/02/2024" or an hour of 24 yields null even though the digits
  // matched.
  return encodeDateTime(p);
}

double nowDateTime() {
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  // Local time in the server's zone; the milliseconds below are taken from the same `now`.
  localtime_r(&t, &local);
  DateTimeParts p{
      local.tm_year + 1900,
      local.tm_mon + 1,
      local.tm_mday,
      local.tm_hour,
      local.tm_min,
      local.tm_sec < 60 ? local.tm_sec : 59,
      static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000)};
  // If encoding ever fails, the result is day zero, 1899-12-30 00:00.
  return encodeDateTime(p).value_or(0);
}

// ---- DateTimePicker ----

DateTimePicker::DateTimePicker(Component* owner) : Control(owner) {
  Width = 120;
  Height = 22;
  TabStop = true;
  DateTime = nowDateTime();
  // With no session, the formats fall back to fixed ones.
  const Session* s = session();
  DateFormat = s ? s->dateFormat : "dd/MM/yyyy";
  TimeFormat = s ? s->timeFormat : "HH:mm";
}

const ClassInfo& DateTimePicker::staticClassInfo() {
  using T = DateTimePicker;
  // Built once on first call; it names the class "TUniDateTimePicker" and adds these properties to
  // Control's.
  static const ClassInfo info = ClassBuilder<T>("TUniDateTimePicker", &Control::staticClassInfo())
                                    .prop("Kind", &T::Kind)
                                    .prop("DateTime", &T::DateTime)
                                    .prop("DateFormat", &T::DateFormat)
                                    .prop("TimeFormat", &T::TimeFormat)
                                    .prop("ReadOnly", &T::ReadOnly)
                                    .build();
  return info;
}

std::string DateTimePicker::format() const {
  if (Kind == "tUniTime") return TimeFormat;
  if (Kind == "tUniDateTime") return DateFormat + " " + TimeFormat;
  // Any Kind other than the time and date-time kinds uses the date format.
  return DateFormat;
}

void DateTimePicker::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("kind", Kind);
  out.add("format", format());
  // The browser gets the value as text in the current format, not as the double.
  out.add("dateTime", Text());
  out.add("readOnly", ReadOnly);
}

bool DateTimePicker::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  std::string text;
  // Only a text "dateTime" on a writable picker is taken; a false return leaves DateTime
  // untouched.
  if (prop != "dateTime" || ReadOnly || !propToString(value, text)) return false;
  auto parsed = parseDateTime(text, format());
  if (!parsed) return false;
  // A date keeps the time it had, a time keeps the date.
  DateTimeParts typed = decodeDateTime(*parsed), kept = decodeDateTime(DateTime);
  // For example, take Kind "tUniDate" with DateTime 36526.5 (2000-01-01 12:00). Typing
  // "02/01/2000" under "dd/MM/yyyy" gives 2000-01-02, and the kept noon makes 36527.5.
  if (Kind == "tUniTime") {
    kept.hour = typed.hour;
    kept.minute = typed.minute;
    kept.second = typed.second;
    kept.millisecond = typed.millisecond;
  } else if (Kind != "tUniDateTime") {
    kept.year = typed.year;
    kept.month = typed.month;
    kept.day = typed.day;
  } else {
    kept = typed;
  }
  auto result = encodeDateTime(kept);
  if (!result) return false;
  DateTime = *result;
  return true;
}

// ---- SpinEdit ----

SpinEdit::SpinEdit(Component* owner) : Control(owner) {
  Width = 121;
  Height = 22;
  TabStop = true;
}

const ClassInfo& SpinEdit::staticClassInfo() {
  using T = SpinEdit;
  static const ClassInfo info = ClassBuilder<T>("TUniSpinEdit", &Control::staticClassInfo())
                                    .prop("Value", &T::Value)
                                    .prop("MinValue", &T::MinValue)
                                    .prop("MaxValue", &T::MaxValue)
                                    .prop("Increment", &T::Increment)
                                    .prop("ReadOnly", &T::ReadOnly)
                                    .build();
  return info;
}

// The bounds apply only when MinValue < MaxValue: with 0..10, 15 gives 10. With the default 0 and
// 0 there are no bounds. Every value is still held to int's range, so setValue's cast cannot wrap:
// 5,000,000,000 gives 2147483647.
long long SpinEdit::clamp(long long value) const {
  if (MinValue < MaxValue) {
    if (value < MinValue) return MinValue;
    if (value > MaxValue) return MaxValue;
  }
  constexpr long long least = std::numeric_limits<int>::min(),
                      most = std::numeric_limits<int>::max();
  return value < least ? least : value > most ? most : value;
}

void SpinEdit::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("value", Value);
  out.add("minValue", MinValue);
  out.add("maxValue", MaxValue);
  out.add("increment", Increment);
  out.add("readOnly", ReadOnly);
}

bool SpinEdit::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long n;
  // The number is read as long long, and setValue clamps it before storing.
  if (prop != "value" || ReadOnly || !propToInt(value, n)) return false;
  setValue(n);
  return true;
}

}  // namespace ui
