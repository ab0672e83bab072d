// Pickers: the date and time picker and the spin edit, and the date helpers
// they stand on.
//
// Dates are doubles counting days since 1899-12-30, the time of day being the
// fraction (36526.5 is 2000-01-01 12:00), as the application's data keeps
// them. Before that day the day count is negative and the fraction still
// adds the time: -1.25 is 1899-12-29 06:00.
//
// Formats are made of fields and literal characters: yyyy and yy (year), MM
// and M (month), dd and d (day), HH and H (hour, 0-23; hh and h alike), mm
// and m (minute; also nn and n), ss and s (second). The two-letter forms pad
// to two digits when written and all read one or two digits, except yyyy
// (four) and yy (two, 00-49 being 2000-2049). A lower-case m that neither
// follows an hour nor comes before a second is a month, as in "dd/mm/yyyy".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Component.h"

namespace ui {

struct DateTimeParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  bool operator==(const DateTimeParts&) const = default;
};

bool isValidDate(int year, int month, int day);
// Null when a part is out of range (31/02, 24:00, year 0 or past 9999).
std::optional<double> encodeDateTime(const DateTimeParts& parts);
// Rounded to the millisecond.
DateTimeParts decodeDateTime(double value);
std::string formatDateTime(double value, std::string_view format);
// Null unless the whole text fits the format and makes a valid date and
// time; fields the format lacks take their values from 1899-12-30 00:00.
std::optional<double> parseDateTime(std::string_view text, std::string_view format);
// Now, in the server's time zone.
double nowDateTime();

class DateTimePicker : public Control {
 public:
  explicit DateTimePicker(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DateTimePicker"; }
  void describe(PropWriter& out) const override;
  // "dateTime": the text the user typed, taken only when it parses.
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;

  std::string Kind = "tUniDate";  // "tUniDate", "tUniTime" or "tUniDateTime"
  double DateTime = 0;            // now, when made
  std::string DateFormat;         // the session's, when made
  std::string TimeFormat;
  bool ReadOnly = false;

  // The format of the Kind, and the value written in it.
  std::string format() const;
  std::string Text() const { return formatDateTime(DateTime, format()); }
};

class SpinEdit : public Control {
 public:
  explicit SpinEdit(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "SpinEdit"; }
  void describe(PropWriter& out) const override;
  // "value": clamped into MinValue..MaxValue.
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;

  int Value = 0;
  int MinValue = 0;  // limits apply when MinValue < MaxValue
  int MaxValue = 0;
  int Increment = 1;
  bool ReadOnly = false;

  long long clamp(long long value) const;
  void setValue(long long value) { Value = static_cast<int>(clamp(value)); }
};

}  // namespace ui
