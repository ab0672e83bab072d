// Data-aware controls, the data source component and field texts; see
// DBControls.h.
#include "platform/ui/DBControls.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>

#include "platform/base/EditMask.h"
#include "platform/base/Json.h"
#include "platform/data/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"

namespace ui {

namespace {

// The process-wide marks, used only when no session is current (see decimalMark and groupingMark).
// They are atomic so that setNumberSeparators can run while other threads read them.
std::atomic<char> decimalSeparator{'.'};
std::atomic<char> thousandsSeparator{','};

// The ";"-separated parts of a text, each trimmed.
std::vector<std::string> splitList(std::string_view text) {
  std::vector<std::string> out;
  size_t pos = 0;
  // The loop runs while pos <= size, so an empty text gives one empty part and a trailing ";"
  // gives a trailing empty part. For example, "S; Y" gives {"S","Y"} and "" gives {""}. The result
  // therefore always has at least one element, which DBCheckBox relies on when it takes front().
  while (pos <= text.size()) {
    size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(base::trim(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

// ---- numbers ----

// The sections of a display format ("pos;neg;zero"), quotes respected.
std::vector<std::string> formatSections(std::string_view format) {
  // The result starts with one section, so a format without ";" gives exactly one. A ";" inside
  // quotes stays part of its section, and the quote characters are kept in the section text for
  // readPattern to strip.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// One section of a display format, read once by readPattern and then applied by formatNumber.
struct NumberPattern {
  bool empty = true;  // the section was empty ("#,##0;;" has no negative one)
  std::string prefix, suffix;
  int intZeros = 0;   // digits always written before the point
  int decZeros = 0;   // decimals always written
  int decDigits = 0;  // decimals at most
  bool grouped = false;
};

// A format that groups thousands is one for amounts, and an amount always
// shows its units: the session's own number format is written with its
// language's marks (".0,0##" in Brazil), where the point comes first and no
// digit stands before it, and "0,0.00" only says how to group. So a grouped
// format writes at least one integer digit, and the zeros before its last
// grouping mark force none: zero is "0,00", never ",00" or "00,00".
void amountDigits(NumberPattern& p, int zerosAfterLastGroupMark, bool groupedBeforePoint) {
  // This only applies to grouped formats. Trace "00,000": the zeros before the last "," give
  // intZeros 5, but zerosAfterLastGroupMark is 3, so intZeros becomes 3. Trace "#,###": no zero
  // comes after the mark, so intZeros is 0 and is then raised to 1.
  if (!p.grouped) return;
  if (groupedBeforePoint) p.intZeros = zerosAfterLastGroupMark;
  p.intZeros = std::max(p.intZeros, 1);
}

// Text before the first placeholder becomes the prefix. Text after the run of placeholders becomes
// the suffix, and any later placeholder there is kept as literal text. Quoted text is copied
// without its quotes. Trace "R$ #,##0.00": prefix "R$ ", grouped, intZeros 1, decDigits 2,
// decZeros 2.
NumberPattern readPattern(std::string_view section) {
  NumberPattern p;
  bool inNumber = false, done = false, afterPoint = false;
  bool groupedBeforePoint = false;
  int zerosAfterGroupMark = 0;
  char quote = 0;
  for (char c : section) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        (inNumber || done ? p.suffix : p.prefix) += c;
      continue;
    }
    // A "#" before the point counts nothing; it only keeps the number run going.
    const bool placeholder = c == '0' || c == '#' || c == '.' || c == ',';
    if (placeholder && !done) {
      inNumber = true;
      if (c == '.') {
        afterPoint = true;
      } else if (c == ',') {
        p.grouped = true;
        if (!afterPoint) groupedBeforePoint = true, zerosAfterGroupMark = 0;
      } else if (afterPoint) {
        ++p.decDigits, p.decZeros += c == '0' ? 1 : 0;
      } else if (c == '0') {
        ++p.intZeros, ++zerosAfterGroupMark;
      }
      continue;
    }
    // Any other character, including an opening quote, ends the number run; from then on
    // everything goes to the suffix.
    if (inNumber) done = true;
    if (c == '\'' || c == '"')
      quote = c;
    else
      (done ? p.suffix : p.prefix) += c;
  }
  // The scale is capped at 18 so that the value times 10^decDigits can still fit the 64-bit units
  // that formatNumber reads.
  p.decDigits = std::min(p.decDigits, 18);
  p.decZeros = std::min(p.decZeros, p.decDigits);
  amountDigits(p, zerosAfterGroupMark, groupedBeforePoint);
  return p;
}

// The patterns of a format's sections, read once per thread: a grid writes
// the same format for every row of a page.
const std::vector<NumberPattern>& patternsOf(std::string_view format) {
  // The cache is per thread, so it needs no lock. std::less<> lets find take the string_view
  // without building a string. At 64 formats the whole cache is dropped, so a returned reference
  // is only good until this thread's next call that reads a new format.
  thread_local std::map<std::string, std::vector<NumberPattern>, std::less<>> read;
  if (auto it = read.find(format); it != read.end()) return it->second;
  if (read.size() >= 64) read.clear();
  std::vector<NumberPattern> patterns;
  for (const std::string& section : formatSections(format)) {
    patterns.push_back(readPattern(section));
    // "empty" is taken from the raw section text. In "#,##0;;0" the negative section is empty, so
    // formatNumber falls back to the first section for negative values.
    patterns.back().empty = section.empty();
  }
  return read.emplace(std::string(format), std::move(patterns)).first->second;
}

// The value is brought to the section's scale: decimals and integers are rescaled, and doubles are
// converted at that scale. Any other kind of value goes through ValueToDecimal at scale 18 first.
// Any exception yields nullopt, and formatNumber then writes the plain number instead.
std::optional<data::Decimal> toDecimal(const data::Value& value, int scale) {
  try {
    if (auto* d = std::get_if<data::Decimal>(&value)) return d->Rescaled(scale);
    if (auto* i = std::get_if<std::int64_t>(&value)) return data::Decimal(*i, 0).Rescaled(scale);
    if (auto* f = std::get_if<double>(&value)) return data::Decimal::FromDouble(*f, scale);
    return data::ValueToDecimal(value, 18).Rescaled(scale);
  } catch (const std::exception&) {
    return std::nullopt;  // too large for a decimal, or no number at all
  }
}

// The input must be digits only, with no sign. Trace "1234567": a mark is inserted at 4, giving
// "1234,567", then at 1, giving "1,234,567". "123" gets no mark because the first position is 0.
std::string group(std::string digits, char separator) {
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<size_t>(at), 1, separator);
  return digits;
}

// The decimal and grouping marks numbers are written and typed with: the
// current session's, or the process's outside a session.
char decimalMark() {
  // Session::current() is null outside a session, and the process-wide mark is used then.
  const Session* session = Session::current();
  return session ? session->decimalSeparator : decimalSeparator.load();
}
char groupingMark() {
  const Session* session = Session::current();
  return session ? session->thousandSeparator : thousandsSeparator.load();
}

// A plain number with the decimal mark of the session.
std::string plainNumber(const data::Value& v) {
  // The decimal point is swapped for the session's mark, for example "1234.5" becomes "1234,5"
  // where the mark is ",". No grouping is added.
  std::string text = data::ValueToString(v);
  const char point = decimalMark();
  if (point != '.')
    for (char& c : text)
      if (c == '.') c = point;
  return text;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number as a person typed it, in the plain form fields read ("-1234.5"),
// or nothing when the text is no number in the session's writing: an
// optional sign, digits, the decimal mark at most once, and grouping marks
// only between whole groups of three digits before it ("1.234,5" in
// Brazil). A text in the other writing is refused rather than guessed at:
// "1,5" where the comma groups would otherwise become 15.
std::optional<std::string> typedNumber(std::string_view typed) {
  // Trace with decimal mark "," and grouping mark ".": "1.234,5" becomes "1234.5". "12.34" is
  // refused because its last group has 2 digits. "1234.567" is refused because a grouped first
  // group may have at most 3 digits. ",5" becomes "0.5". A "+" sign is dropped. A lone "-" is
  // refused.
  const std::string text = base::trim(typed);
  const char point = decimalMark(), grouping = groupingMark();
  std::string plain;
  size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
    if (text[at] == '-') plain += '-';
    ++at;
  }
  std::string whole;
  int groupDigits = 0;
  bool grouped = false;
  for (; at < text.size() && text[at] != point; ++at) {
    const char c = text[at];
    if (isDigit(c)) {
      whole += c;
      ++groupDigits;
    } else if (c == grouping && groupDigits > 0 && groupDigits <= 3 &&
               (!grouped || groupDigits == 3)) {
      grouped = true;
      groupDigits = 0;
    } else {
      return std::nullopt;
    }
  }
  // This catches a short last group such as the "34" in "12.34".
  if (grouped && groupDigits != 3) return std::nullopt;
  std::string decimals;
  if (at < text.size()) {
    for (++at; at < text.size(); ++at) {
      // Grouping marks and a second decimal mark are not digits, so they are refused after the
      // point.
      if (!isDigit(text[at])) return std::nullopt;
      decimals += text[at];
    }
  }
  // This refuses a sign alone, a decimal mark alone, or an empty text.
  if (whole.empty() && decimals.empty()) return std::nullopt;
  plain += whole.empty() ? "0" : whole;
  if (!decimals.empty()) plain += "." + decimals;
  return plain;
}

// Whether a number read by typedNumber fits the field: a whole number the
// range of its integer type, a fixed-point one no more whole digits than
// its precision leaves them (a database that keeps the declared precision
// would refuse it at the save, one that does not would keep a number
// nobody meant).
bool fitsField(const data::Field& field, std::string_view plain) {
  // Integers must fit their type: smallint, word, largeint, and 32 bits for every other integer
  // type. A text that parseInt cannot read is refused. For fixed point, only the whole digits are
  // checked. Trace precision 5 and scale 2: "-00123.45" reduces to "123", and 3 <= 3 passes.
  // "1234.5" has 4 whole digits and is refused.
  const data::FieldType type = field.DataType();
  if (data::IsIntegerType(type)) {
    const std::optional<long long> n = base::parseInt(plain);
    if (!n) return false;
    if (type == data::FieldType::ftSmallint) return *n >= -32768 && *n <= 32767;
    if (type == data::FieldType::ftWord) return *n >= 0 && *n <= 65535;
    if (type == data::FieldType::ftLargeint) return true;
    return *n >= std::numeric_limits<std::int32_t>::min() &&
           *n <= std::numeric_limits<std::int32_t>::max();
  }
  if (!data::IsFixedPointType(type)) return true;
  int precision = field.Precision();
  // A positive precision declared on the query overrides the field's own precision.
  if (auto* query = dynamic_cast<data::Query*>(&field.Owner()))
    if (const int declared = query->DeclaredPrecision(field); declared > 0) precision = declared;
  if (precision <= 0) return true;
  if (!plain.empty() && plain.front() == '-') plain.remove_prefix(1);
  plain = plain.substr(0, plain.find('.'));
  while (!plain.empty() && plain.front() == '0') plain.remove_prefix(1);
  return static_cast<int>(plain.size()) <= precision - std::max(field.Scale(), 0);
}

// ---- dates ----

std::optional<double> dayCount(const data::DateTime& t) {
  // This is empty when encodeDateTime refuses the parts; dateText then falls back to the value's
  // own ToString.
  return encodeDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond});
}

data::DateTime fromDayCount(double value) {
  DateTimeParts p = decodeDateTime(value);
  return {p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond};
}

std::string sessionDateFormat() {
  const Session* s = Session::current();
  // Outside a session the defaults "dd/MM/yyyy" and "HH:mm" apply.
  return s ? s->dateFormat : "dd/MM/yyyy";
}
std::string sessionTimeFormat() {
  const Session* s = Session::current();
  return s ? s->timeFormat : "HH:mm";
}

// The format a date field is edited in; a date and time without a time
// reads as a date.
std::string editDateFormat(const data::Field& field, const data::DateTime& t) {
  // Date fields use the date format and time fields the time format. Any other date type uses
  // "date time" only when the value carries a time, for example "dd/MM/yyyy HH:mm".
  switch (field.DataType()) {
    case data::FieldType::ftDate:
      return sessionDateFormat();
    case data::FieldType::ftTime:
      return sessionTimeFormat();
    default:
      return t.HasTime() ? sessionDateFormat() + " " + sessionTimeFormat() : sessionDateFormat();
  }
}

std::string dateText(const data::Field& field, const data::Value& v, std::string_view format) {
  const data::DateTime t = data::ValueToDateTime(v);
  auto days = dayCount(t);
  if (!days) return t.ToString();
  // A non-empty display format is used as given; otherwise the edit format for this field and
  // value is used.
  return formatDateTime(*days, format.empty() ? editDateFormat(field, t) : std::string(format));
}

// Components a binding may name: those of the owner, of the control's form,
// and of the session's modules.
Component* findNamed(const Component& from, std::string_view name) {
  // The search order is the owner, then the control's form, then each session module, then the
  // main module. The first match wins, so a name on the owner hides the same name in a module. An
  // empty name finds nothing.
  if (name.empty()) return nullptr;
  if (Component* owner = from.Owner())
    if (Component* c = owner->FindComponent(name)) return c;
  if (auto* control = dynamic_cast<const Control*>(&from))
    if (Control* form = control->ParentForm())
      if (Component* c = form->FindComponent(name)) return c;
  if (Session* s = from.session()) {
    for (DataModule* m : s->modules())
      if (Component* c = m->FindComponent(name)) return c;
    if (DataModule* m = s->mainModule())
      if (Component* c = m->FindComponent(name)) return c;
  }
  return nullptr;
}

// The look of an edit holding typing its field could not take (the form
// validation's own mark).
constexpr std::string_view kUnreadClass = "ov-invalid";

bool isWriting(data::DataSetState s) {
  return s == data::DataSetState::dsEdit || s == data::DataSetState::dsInsert;
}

// A value's text, with the number of refusals mixed in: a refusal must send
// the field's value again even when it did not change.
void addRefusable(PropWriter& out, std::string_view name, const std::string& text, int refusals) {
  // The fingerprint mixes the text with the refusal count. After a refusal, the value therefore
  // looks changed and is sent again, which puts the field's value back in the browser even when
  // the text itself did not change.
  out.addLazy(
      name, PropWriter::mix(PropWriter::fingerprintOf(text), static_cast<std::uint64_t>(refusals)),
      [&] { return base::jsonString(text); });
}

std::string bindingName(const PropValue& v) {
  std::string s;
  propToString(v, s);
  // Binding names are stored trimmed, so stray spaces in a form definition still resolve.
  return base::trim(s);
}

// The DataSource and DataField properties of a data-aware class.
template <class T>
ClassBuilder<T>& fieldProps(ClassBuilder<T>& b) {
  // DataField is added after the DataSource property. Its setter reports failure when the value
  // cannot be read as text.
  return dataSourceProp(b).prop(
      "DataField", [](const T& c) -> PropValue { return c.DataField; },
      [](T& c, const PropValue& v) { return propToString(v, c.DataField); });
}

}  // namespace

// ---- field texts ----

void setNumberSeparators(char decimal, char thousands) {
  // This only affects numbers written or read with no current session.
  decimalSeparator = decimal;
  thousandsSeparator = thousands;
}

std::string formatNumber(const data::Value& value, std::string_view format) {
  if (data::IsNull(value)) return {};
  const std::vector<NumberPattern>& patterns = patternsOf(format);
  // The section is chosen from the value's double. A negative value uses the second section and a
  // zero value the third, each only if it exists and is non-empty; otherwise the first section
  // applies.
  const double sign = data::ValueToDouble(value);
  size_t pick = 0;
  if (sign < 0 && patterns.size() > 1 && !patterns[1].empty) pick = 1;
  if (sign == 0 && patterns.size() > 2 && !patterns[2].empty) pick = 2;
  const NumberPattern& p = patterns[pick];
  auto number = toDecimal(value, p.decDigits);
  if (!number) return plainNumber(value);
  // The units are read as the value times 10^decDigits.
  const std::int64_t units = number->Units();
  const bool negative = units < 0;
  // The value is negated as -(units+1) and then 1 is added in unsigned arithmetic, so the most
  // negative int64 does not overflow. For example, -5 gives 4 + 1 = 5.
  const std::uint64_t magnitude =
      negative ? static_cast<std::uint64_t>(-(units + 1)) + 1 : static_cast<std::uint64_t>(units);
  std::string digits = std::to_string(magnitude);
  // Padding to decDigits+1 digits keeps at least one whole digit before the split. For example,
  // 0.5 at 2 decimals has units 50, which is padded to "050" and splits into "0" and "50".
  if (static_cast<int>(digits.size()) <= p.decDigits)
    digits.insert(0, static_cast<size_t>(p.decDigits) + 1 - digits.size(), '0');
  // Trace 1234.5 with "#,##0.00": digits "123450" split into whole "1234" and decimals "50".
  // decZeros 2 keeps "50", grouping gives "1,234", and the result is "1,234.50".
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(p.decDigits));
  std::string decimals = digits.substr(whole.size());
  // Trailing zeros are dropped only down to decZeros. With "#.##", 0.5 keeps "5" and, having no
  // forced whole digit, is written as ".5" with the session's mark.
  while (static_cast<int>(decimals.size()) > p.decZeros && !decimals.empty() &&
         decimals.back() == '0')
    decimals.pop_back();
  // When every whole digit is zero, find_first_not_of returns npos, and the min turns that into
  // erasing all of them.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (static_cast<int>(whole.size()) < p.intZeros)
    whole.insert(0, static_cast<size_t>(p.intZeros) - whole.size(), '0');
  if (p.grouped) whole = group(whole, groupingMark());
  std::string out = p.prefix;
  // The negative section writes its own sign, if any.
  if (negative && pick != 1) out += '-';
  out += whole;
  if (!decimals.empty()) out += decimalMark() + decimals;
  return out + p.suffix;
}

namespace {

// The text the field's own formats give (display format, date formats).
std::string formattedText(const data::Field& field) {
  // Null gives an empty text and a blob gives a placeholder. Numbers use the display format when
  // one is set. Without one, floats use the session's decimal mark and integers use AsString. A
  // date that cannot be read as one falls back to its stored text. Strings with an edit mask are
  // run through FormatMaskText.
  const data::Value& v = field.ValueRef();
  if (data::IsNull(v)) return {};
  const data::FieldType type = field.DataType();
  if (type == data::FieldType::ftBlob) return "(BLOB)";
  const std::string& format = field.DisplayFormat();
  if (data::IsFloatType(type) || data::IsIntegerType(type)) {
    if (!format.empty()) return formatNumber(v, format);
    return data::IsFloatType(type) ? plainNumber(v) : field.AsString();
  }
  if (data::IsDateTimeType(type)) {
    try {
      return dateText(field, v, format);
    } catch (const data::DatabaseError&) {
      return field.AsString();  // a text that is no date, stored as it came
    }
  }
  std::string text = field.AsString();
  if (!field.EditMask().empty() && data::IsStringType(type))
    text = base::FormatMaskText(field.EditMask(), text);
  return text;
}

}  // namespace

// The text is what remains after the field's OnGetText handler, if any, has had it.
std::string fieldDisplayText(const data::Field& field) {
  std::string text = formattedText(field);
  if (field.OnGetText) field.OnGetText(field, text, true);
  return text;
}

// Unlike the display text, this ignores the display format, the edit mask and OnGetText. Floats
// are written with the session's mark and no grouping, so typedNumber can read them back.
std::string fieldEditText(const data::Field& field) {
  const data::Value v = field.Value();
  if (data::IsNull(v)) return {};
  const data::FieldType type = field.DataType();
  if (type == data::FieldType::ftBlob) return "(BLOB)";
  if (data::IsFloatType(type)) return plainNumber(v);
  if (data::IsDateTimeType(type)) {
    try {
      return dateText(field, v, {});
    } catch (const data::DatabaseError&) {
      return field.AsString();
    }
  }
  return field.AsString();
}

// The result is None when the text was written. NotADate, NotANumber or TooLarge mean it could not
// be read for this field. Refused means the field threw while being set.
TextRefusal writeFieldText(data::Field& field, std::string_view text) {
  const data::FieldType type = field.DataType();
  try {
    // An empty text of any type goes to SetAsString, because the number and date readers would
    // refuse it.
    if (text.empty() || data::IsStringType(type)) {
      field.SetAsString(text);
    } else if (data::IsDateTimeType(type)) {
      // The edit's own format first, then a date alone.
      const std::string trimmed = base::trim(text);
      std::optional<double> days;
      // The first two formats are the edit formats for a value without and with a time; only
      // whether the probe date carries a time matters. For ftDateTime, "dd/MM/yyyy", then
      // "dd/MM/yyyy HH:mm", then the date alone are tried, and the first that parses wins.
      for (const std::string& format :
           {editDateFormat(field, data::DateTime::Date(2000, 1, 1)),
            editDateFormat(field, data::DateTime{2000, 1, 1, 1, 0, 0, 0}), sessionDateFormat()})
        if (!days) days = parseDateTime(trimmed, format);
      if (!days) return TextRefusal::NotADate;
      field.SetAsDateTime(fromDayCount(*days));
    } else if (data::IsFloatType(type) || data::IsIntegerType(type)) {
      const std::optional<std::string> number = typedNumber(text);
      if (!number) return TextRefusal::NotANumber;
      const size_t point = number->find('.');
      // An integer field refuses any point, so "12.0" is NotANumber rather than 12.
      if (data::IsIntegerType(type) && point != std::string::npos) return TextRefusal::NotANumber;
      if (!fitsField(field, *number)) return TextRefusal::TooLarge;
      try {
        field.SetAsString(*number);
      } catch (const data::DatabaseError&) {
        // This catches a number that passed fitsField but that SetAsString still rejects.
        return TextRefusal::TooLarge;  // read, but out of the type's range
      }
    } else {
      field.SetAsString(text);
    }
    return TextRefusal::None;
  } catch (const data::DatabaseError&) {
    // Any other DatabaseError from setting the field becomes Refused, which writeText never holds
    // as unread text.
    return TextRefusal::Refused;
  }
}

bool setFieldFromText(data::Field& field, std::string_view text) {
  return writeFieldText(field, text) == TextRefusal::None;
}

// ---- the data source component ----

DataSourceComponent::DataSourceComponent(Component* owner) : Component(owner) {
  // The handler is copied before it runs, so the call does not depend on the registered entry
  // staying in place meanwhile.
  source_.OnStateChange = [this](data::DataSource&) {
    if (const EventHandler* h = findEvent("OnStateChange")) {
      EventHandler handler = *h;
      EventArgs args;
      handler(*this, args);
    }
  };
  source_.OnDataChange = [this](data::DataSource&, data::Field* field) {
    if (const EventHandler* h = findEvent("OnDataChange")) {
      EventHandler handler = *h;
      EventArgs args;
      // The "field" parameter is empty when the change is not about a single field.
      args.params.emplace_back("field", field ? field->Name() : std::string());
      handler(*this, args);
    }
  };
}

const ClassInfo& DataSourceComponent::staticClassInfo() {
  using T = DataSourceComponent;
  // The ClassInfo is built once, on first use. Each setter returns false when the value has the
  // wrong kind, and the comma expression makes a successful set return true.
  static const ClassInfo info =
      ClassBuilder<T>("TDataSource", &Component::staticClassInfo())
          .prop(
              "AutoEdit", [](const T& c) -> PropValue { return c.source_.AutoEdit(); },
              [](T& c, const PropValue& v) {
                bool b;
                return propToBool(v, b) && (c.source_.SetAutoEdit(b), true);
              })
          .prop(
              "Enabled", [](const T& c) -> PropValue { return c.source_.Enabled(); },
              [](T& c, const PropValue& v) {
                bool b;
                return propToBool(v, b) && (c.source_.SetEnabled(b), true);
              })
          .prop(
              "DataSet", [](const T& c) -> PropValue { return c.dataSetName_; },
              [](T& c, const PropValue& v) {
                // Only the name is kept here; Source() resolves it on first use.
                if (!std::holds_alternative<std::string>(v)) return false;
                c.dataSetName_ = bindingName(v);
                return true;
              })
          .build();
  return info;
}

data::DataSource& DataSourceComponent::Source() {
  // The lookup waits for the first use, so a definition may name a data set made later. Only
  // DataSetHolder components count. While nothing matches, the source stays empty and the lookup
  // is retried on the next call.
  if (!source_.DataSet() && !dataSetName_.empty())
    if (auto* holder = dynamic_cast<DataSetHolder*>(findNamed(*this, dataSetName_)))
      source_.SetDataSet(holder->heldDataSet());
  return source_;
}

void DataSourceComponent::SetDataSet(data::DataSet* dataSet) {
  // An explicit data set clears the name, so Source() will not replace it by a named lookup.
  dataSetName_.clear();
  source_.SetDataSet(dataSet);
}

// ---- bindings ----

class SourceBinding::Link : public data::DataLink {
 public:
  // This forwards the DataLink callbacks to the binding. attach() sets the source first, so
  // sourceAttached already sees the new source.
  explicit Link(SourceBinding& binding) : binding_(binding) {}
  void DataChanged(data::Field* field) override { binding_.sourceDataChanged(field); }
  void StateChanged() override { binding_.sourceStateChanged(); }
  void UpdateData() override { binding_.sourceUpdateData(); }
  void attach(data::DataSource* source) {
    SetSource(source);
    binding_.sourceAttached();
  }

 private:
  SourceBinding& binding_;
};

// The Link is owned through unique_ptr, and the destructor is defaulted here, where Link is
// complete, so the pointer can delete it.
SourceBinding::SourceBinding(const Component& control)
    : control_(control), link_(std::make_unique<Link>(*this)) {}

SourceBinding::~SourceBinding() = default;

data::DataSource* SourceBinding::DataSource() const {
  // This is resolved lazily, like DataSourceComponent::Source(). A const call may attach the link.
  if (!link_->Source() && !sourceName_.empty())
    if (auto* c = dynamic_cast<DataSourceComponent*>(findNamed(control_, sourceName_)))
      link_->attach(&c->Source());
  return link_->Source();
}

void SourceBinding::SetDataSource(data::DataSource* source) {
  sourceName_.clear();
  // The link is re-attached only for a different source, so sourceAttached does not run for a
  // repeated set.
  if (source != link_->Source()) link_->attach(source);
}

void SourceBinding::SetDataSourceName(std::string name) {
  sourceName_ = std::move(name);
  // The current source is detached so that the next DataSource() call resolves the new name.
  if (link_->Source()) link_->attach(nullptr);
}

data::DataSet* SourceBinding::DataSet() const {
  data::DataSource* s = DataSource();
  return s ? s->DataSet() : nullptr;
}

data::Field* FieldBinding::Field() const {
  data::DataSet* ds = DataSet();
  // Field() is null when there is no data set, the data set is closed, DataField is empty, or no
  // field has that name.
  return ds && ds->Active() && !DataField.empty() ? ds->FindField(DataField) : nullptr;
}

bool FieldBinding::canWrite(bool readOnly) const {
  data::Field* f = Field();
  // Writing is refused for a read-only control, a missing or read-only field, and any blob.
  if (readOnly || !f || f->ReadOnly() || f->DataType() == data::FieldType::ftBlob) return false;
  const data::DataSetState state = f->Owner().State();
  // Writing is allowed only while the data set is editing or inserting, or while it is browsing
  // with AutoEdit on. Every other state refuses.
  return isWriting(state) || (state == data::DataSetState::dsBrowse && DataSource()->AutoEdit());
}

// The data set is put into edit through the source. A false return from Edit, a DatabaseError or
// an abort all yield null.
data::Field* FieldBinding::beginWrite(bool readOnly) {
  if (!canWrite(readOnly)) return nullptr;
  data::Field* f = Field();
  try {
    if (!DataSource()->Edit()) return nullptr;
  } catch (const data::DatabaseError&) {
    return nullptr;
  } catch (const data::EAbortOperation&) {
    return nullptr;  // a BeforeEdit handler said no
  }
  return f;
}

// On success any held text is dropped. On failure, refusals_ grows so that the field's value is
// sent again. Only when holdUnread is set, a field was found and the text could not be read is the
// typed text kept instead: the control is marked, focus stays in it, and the session is told.
// DBEdit passes true here.
bool FieldBinding::writeText(std::string_view text, bool readOnly, bool holdUnread) {
  data::Field* f = beginWrite(readOnly);
  const TextRefusal why = f ? writeFieldText(*f, text) : TextRefusal::Refused;
  if (why == TextRefusal::None) {
    dropUnread();
    return true;
  }
  ++refusals_;
  if (!f || !holdUnread || why == TextRefusal::Refused) return false;
  unread_ = std::string(text);
  unreadWhy_ = why;
  control().AddCls(kUnreadClass);
  if (Session* session = control().session()) {
    session->keepFocusIn(control());
    session->reportException(EUnreadText(control(), *f, *unread_, why), false);
  }
  return false;
}

Control& FieldBinding::control() const {
  // Bindings are made by the controls they are part of, which stay mutable.
  return const_cast<Control&>(dynamic_cast<const Control&>(boundControl()));
}

const std::string* FieldBinding::UnreadText() const {
  const data::DataSet* ds = DataSet();
  // A held text only counts while the data set is editing or inserting; after a post or cancel it
  // is ignored, even before dropUnread runs.
  return unread_ && ds && isWriting(ds->State()) ? &*unread_ : nullptr;
}

void FieldBinding::dropUnread() {
  if (!unread_) return;
  unread_.reset();
  // The mark is removed only when there was held text, so the class is never removed without first
  // being added here.
  control().RemoveCls(kUnreadClass);
}

void FieldBinding::sourceStateChanged() {
  const data::DataSet* ds = DataSet();
  // Leaving edit or insert state discards the held text and the mark.
  if (!ds || !isWriting(ds->State())) dropUnread();
}

void FieldBinding::sourceDataChanged(data::Field* field) {
  if (!field) dropUnread();  // another row, or the data set opened or closed
}

void FieldBinding::sourceUpdateData() {
  // When the source asks its controls for their data, a held text throws. The caller then cannot
  // go on with the field's old value as if the typing had been taken.
  if (const std::string* text = UnreadText())
    if (data::Field* f = Field()) throw EUnreadText(control(), *f, *text, unreadWhy_);
}

// The message names the typed text, the control and the field.
EUnreadText::EUnreadText(Control& control, const data::Field& field, std::string text,
                         TextRefusal why)
    : std::runtime_error("\"" + text + "\" typed in " + control.Name.str() +
                         " is no value of field " + field.Name()),
      control_(&control),
      text_(std::move(text)),
      why_(why) {}

// ---- DBEdit ----

DBEdit::DBEdit(Component* owner)
    : Edit(owner), FieldBinding(static_cast<const Component&>(*this)) {}

// The class info is Edit's, plus DataSource and DataField, built once.
const ClassInfo& DBEdit::staticClassInfo() {
  static const ClassInfo info = [] {
    ClassBuilder<DBEdit> b("TUniDBEdit", &Edit::staticClassInfo());
    return fieldProps(b).build();
  }();
  return info;
}

void DBEdit::describe(PropWriter& out) const {
  Control::describe(out);
  const data::Field* f = Field();
  const std::string* unread = UnreadText();
  // A held unread text is shown in place of the field's value, so the user keeps what they typed.
  addRefusable(out, "text", unread ? *unread : f ? fieldEditText(*f) : std::string(), refusals_);
  out.add("passwordChar", PasswordChar);
  out.add("emptyText", EmptyText);
  out.add("charCase", CharCase);
  // readOnly follows canWrite, so a closed data set or a read-only field locks the edit in the
  // browser too.
  out.add("readOnly", !canWrite(ReadOnly));
  // A text field's size limits typing unless MaxLength says otherwise.
  const bool sized = f && data::IsStringType(f->DataType()) && f->Size() > 0;
  // MaxLength wins when it is positive; otherwise a string field's size applies, and 0 means no
  // limit. For example, MaxLength 0 with a string field of size 40 gives 40.
  out.add("maxLength", MaxLength > 0 ? MaxLength.get() : sized ? f->Size() : 0);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
  out.add("inputType", InputType);
  // A number is written once it is typed in full (see the runtime's
  // deferTyping): a part of one is another number, or none.
  out.add("deferTyping",
          f && (data::IsIntegerType(f->DataType()) || data::IsFloatType(f->DataType())));
}

bool DBEdit::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  std::string text;
  // Only "text" is taken from the browser; any other property is refused.
  if (prop != "text" || !propToString(value, text)) return false;
  // Typing that cannot be read is held, which is why DBEdit shows UnreadText in describe.
  return writeText(text, ReadOnly, true);
}

// ---- DBMemo ----

DBMemo::DBMemo(Component* owner)
    : Memo(owner), FieldBinding(static_cast<const Component&>(*this)) {}

const ClassInfo& DBMemo::staticClassInfo() {
  static const ClassInfo info = [] {
    ClassBuilder<DBMemo> b("TUniDBMemo", &Memo::staticClassInfo());
    return fieldProps(b).build();
  }();
  return info;
}

void DBMemo::describe(PropWriter& out) const {
  Control::describe(out);
  const data::Field* f = Field();
  // The memo never shows held text, so a refusal puts the field's value back.
  addRefusable(out, "text", f ? fieldEditText(*f) : std::string(), refusals_);
  out.add("readOnly", !canWrite(ReadOnly));
  out.add("emptyText", EmptyText);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
}

bool DBMemo::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  std::string text;
  if (prop != "text" || !propToString(value, text)) return false;
  return writeText(text, ReadOnly);
}

// ---- DBComboBox ----

DBComboBox::DBComboBox(Component* owner)
    : ComboBox(owner), FieldBinding(static_cast<const Component&>(*this)) {}

const ClassInfo& DBComboBox::staticClassInfo() {
  static const ClassInfo info = [] {
    ClassBuilder<DBComboBox> b("TUniDBComboBox", &ComboBox::staticClassInfo());
    return fieldProps(b).build();
  }();
  return info;
}

// With ShowsItemIndex, the index comes from ItemIndex when it is in range, and the text is that
// item. Otherwise the first item equal to the field's text is selected. For items {"A","B"} and
// field "B", the index is 1. A field text "C" gives -1 but is still sent as text.
void DBComboBox::describe(PropWriter& out) const {
  Control::describe(out);
  const data::Field* f = Field();
  std::string text = f ? fieldEditText(*f) : std::string();
  int index = -1;
  if (ShowsItemIndex) {
    if (ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size())) index = ItemIndex;
    text = index < 0 ? std::string() : Items[static_cast<size_t>(index)];
  }
  for (size_t i = 0; i < Items.size() && index < 0 && !ShowsItemIndex; ++i)
    if (Items[i] == text) index = static_cast<int>(i);
  out.add("items", Items);
  // Adding 1 to the index keeps -1 distinct as 0, and the refusals are mixed in so a refused
  // choice is sent again.
  out.addLazy("itemIndex", PropWriter::mix(static_cast<std::uint64_t>(index + 1), refusals_),
              [&] { return std::to_string(index); });
  addRefusable(out, "text", text, refusals_);
  out.add("style", Style);
  out.add("emptyText", EmptyText);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
  out.add("readOnly", !canWrite(false));
}

bool DBComboBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  std::string text;
  if (prop == "itemIndex") {
    long long n;
    // Only -1 to size-1 is accepted; -1 clears the choice.
    if (!propToInt(value, n) || n < -1 || n >= static_cast<long long>(Items.size())) return false;
    if (ShowsItemIndex) {
      // The application writes the field from the index.
      if (!beginWrite(false)) {
        ++refusals_;
        return false;
      }
      ItemIndex = static_cast<int>(n);
      return true;
    }
    text = n < 0 ? std::string() : Items[static_cast<size_t>(n)];
  } else if (prop == "text" && Style == "csDropDown") {
    if (!propToString(value, text)) return false;
  } else {
    return false;  // the text of a fixed list comes with its index
  }
  return writeText(text, false);
}

// ---- DBLookupComboBox ----

DBLookupComboBox::DBLookupComboBox(Component* owner)
    : ComboBox(owner),
      FieldBinding(static_cast<const Component&>(*this)),
      list_(static_cast<const Component&>(*this)) {}

const ClassInfo& DBLookupComboBox::staticClassInfo() {
  using T = DBLookupComboBox;
  static const ClassInfo info = [] {
    ClassBuilder<T> b("TUniDBLookupComboBox", &ComboBox::staticClassInfo());
    return fieldProps(b)
        .prop("ListField", &T::ListField)
        .prop("KeyField", &T::KeyField)
        .prop(
            "ListSource", [](const T& c) -> PropValue { return c.ListSourceName(); },
            [](T& c, const PropValue& v) {
              if (!std::holds_alternative<std::string>(v)) return false;
              c.SetListSourceName(bindingName(v));
              return true;
            })
        .build();
  }();
  return info;
}

// The result is empty when the list's data set is missing or closed, or when either field is not
// found. texts and keys run in parallel: texts holds the display text of ListField and keys the
// value of KeyField for each row.
DBLookupComboBox::Choices DBLookupComboBox::choices() const {
  Choices out;
  data::DataSet* ds = list_.DataSet();
  if (!ds || !ds->Active()) return out;
  data::Field* shown = ds->FindField(ListField);
  data::Field* key = ds->FindField(KeyField);
  if (!shown || !key) return out;
  // Read every row where it is, without moving the list's cursor.
  struct EndPeek {
    data::DataSet& ds;
    ~EndPeek() { ds.EndPeek(); }
  } endPeek{*ds};
  const int count = ds->RecordCount();
  // Rows are peeked from 1 to RecordCount.
  for (int r = 1; r <= count; ++r) {
    ds->PeekRow(r);
    out.texts.push_back(fieldDisplayText(*shown));
    out.keys.push_back(key->Value());
  }
  return out;
}

int DBLookupComboBox::indexOfKey(const Choices& c) const {
  const data::Field* f = Field();
  // A null field selects nothing, even if some key is null.
  if (!f || f->IsNull()) return -1;
  const data::Value value = f->Value();
  for (size_t i = 0; i < c.keys.size(); ++i) {
    try {
      // The first equal key wins; a comparison that throws just skips that key.
      if (data::ValuesEqual(c.keys[i], value)) return static_cast<int>(i);
    } catch (const data::DatabaseError&) {
      // keys of another kind than the field's: not this one
    }
  }
  return -1;
}

// The style is always a fixed list, and the text is the chosen row's display text.
void DBLookupComboBox::describe(PropWriter& out) const {
  Control::describe(out);
  const Choices c = choices();
  const int index = indexOfKey(c);
  out.add("items", c.texts);
  out.addLazy("itemIndex", PropWriter::mix(static_cast<std::uint64_t>(index + 1), refusals_),
              [&] { return std::to_string(index); });
  const std::string text = index >= 0 ? c.texts[static_cast<size_t>(index)] : std::string();
  out.add("text", text);
  out.add("style", "csDropDownList");
  out.add("emptyText", EmptyText);
  out.add("fieldLabel", FieldLabel);
  out.add("fieldLabelAlign", FieldLabelAlign);
  out.add("fieldLabelWidth", FieldLabelWidth);
  out.add("readOnly", !canWrite(false));
}

bool DBLookupComboBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long n;
  if (prop != "itemIndex" || !propToInt(value, n)) return false;
  // The choices are read again, so the index is checked against the list as it is now.
  const Choices c = choices();
  if (n < -1 || n >= static_cast<long long>(c.keys.size())) return false;
  data::Field* f = beginWrite(false);
  if (f) {
    try {
      // An index of -1 writes an empty Value, clearing the field's key.
      f->SetValue(n < 0 ? data::Value{} : c.keys[static_cast<size_t>(n)]);
      return true;
    } catch (const data::DatabaseError&) {
    }
  }
  // Any failure counts as a refusal, so the browser gets the field's choice back.
  ++refusals_;
  return false;
}

// ---- DBCheckBox ----

DBCheckBox::DBCheckBox(Component* owner)
    : CheckBox(owner), FieldBinding(static_cast<const Component&>(*this)) {}

const ClassInfo& DBCheckBox::staticClassInfo() {
  using T = DBCheckBox;
  static const ClassInfo info = [] {
    ClassBuilder<T> b("TUniDBCheckBox", &CheckBox::staticClassInfo());
    return fieldProps(b)
        .prop("ValueChecked", &T::ValueChecked)
        .prop("ValueUnchecked", &T::ValueUnchecked)
        .build();
  }();
  return info;
}

// A boolean field is read directly. Any other field is checked if its trimmed text equals,
// ignoring case, one of the ";"-separated ValueChecked entries. For example, "S;Y" checks a field
// holding "y". A null field is unchecked.
bool DBCheckBox::fieldChecked() const {
  const data::Field* f = Field();
  if (!f || f->IsNull()) return false;
  if (f->DataType() == data::FieldType::ftBoolean) return f->AsBoolean();
  const std::string text = base::trim(f->AsString());
  for (const std::string& v : splitList(ValueChecked))
    if (base::iequals(v, text)) return true;
  return false;
}

void DBCheckBox::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("caption", Caption);
  const bool checked = fieldChecked();
  // The values 1 and 2 keep the two states apart in the fingerprint, and the refusals force a
  // resend after a refused click.
  out.addLazy("checked", PropWriter::mix(checked ? 1 : 2, static_cast<std::uint64_t>(refusals_)),
              [&] { return std::string(checked ? "true" : "false"); });
  out.add("readOnly", !canWrite(ReadOnly));
}

bool DBCheckBox::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  bool checked;
  if (prop != "checked" || !propToBool(value, checked)) return false;
  if (data::Field* f = beginWrite(ReadOnly)) {
    try {
      if (f->DataType() == data::FieldType::ftBoolean)
        f->SetAsBoolean(checked);
      else
        f->SetAsString(splitList(checked ? ValueChecked : ValueUnchecked).front());
      return true;
    } catch (const data::DatabaseError&) {
    }
  }
  ++refusals_;
  return false;
}

// ---- DBDateTimePicker ----

DBDateTimePicker::DBDateTimePicker(Component* owner)
    : DateTimePicker(owner), FieldBinding(static_cast<const Component&>(*this)) {}

const ClassInfo& DBDateTimePicker::staticClassInfo() {
  static const ClassInfo info = [] {
    ClassBuilder<DBDateTimePicker> b("TUniDBDateTimePicker", &DateTimePicker::staticClassInfo());
    return fieldProps(b).build();
  }();
  return info;
}

void DBDateTimePicker::describe(PropWriter& out) const {
  Control::describe(out);
  out.add("kind", Kind);
  out.add("format", format());
  std::string text;
  if (const data::Field* f = Field(); f && !f->IsNull()) {
    try {
      // The text stays empty when the date cannot be encoded. A DatabaseError falls back to the
      // stored text.
      if (auto days = dayCount(f->AsDateTime())) text = formatDateTime(*days, format());
    } catch (const data::DatabaseError&) {
      text = f->AsString();
    }
  }
  addRefusable(out, "dateTime", text, refusals_);
  out.add("readOnly", !canWrite(ReadOnly));
}

bool DBDateTimePicker::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  std::string text;
  if (prop != "dateTime" || !propToString(value, text)) return false;
  if (data::Field* f = beginWrite(ReadOnly)) {
    try {
      // A blank value clears the field instead of being parsed.
      if (base::trim(text).empty()) {
        f->Clear();
        return true;
      }
      // The picker merges the typed part into the field's value.
      std::optional<double> now =
          f->IsNull() ? std::optional<double>(0) : dayCount(f->AsDateTime());
      DateTime = now.value_or(0);
      if (DateTimePicker::acceptBrowserValue(prop, value)) {
        // The field is written only when the base picker accepted the value.
        f->SetAsDateTime(fromDayCount(DateTime));
        return true;
      }
    } catch (const data::DatabaseError&) {
    }
  }
  ++refusals_;
  return false;
}

// ---- DBText ----

DBText::DBText(Component* owner)
    : Label(owner), FieldBinding(static_cast<const Component&>(*this)) {}

const ClassInfo& DBText::staticClassInfo() {
  static const ClassInfo info = [] {
    ClassBuilder<DBText> b("TUniDBText", &Label::staticClassInfo());
    return fieldProps(b).build();
  }();
  return info;
}

void DBText::describe(PropWriter& out) const {
  Control::describe(out);
  const data::Field* f = Field();
  // The caption is the display text, so display formats, edit masks and OnGetText all apply.
  out.add("caption", f ? fieldDisplayText(*f) : std::string());
  // html is always false, so a field's text is never treated as HTML, whatever TextConversionHTML
  // says.
  out.add("html", false);
  out.add("alignment", Alignment);
  out.add("autoSize", AutoSize);
  out.add("wordWrap", WordWrap);
}

}  // namespace ui
