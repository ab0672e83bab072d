// The report components' classes: their properties by name, as the report
// definitions write them, and the texts that data and system texts print.
#include "platform/report/ReportControls.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/data/DataSet.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Pickers.h"

namespace report {
namespace {

// A name-to-value table used both ways: writing a property finds the value by name, and reading
// finds the name by value.
template <class E, std::size_t N>
using Names = std::array<std::pair<const char*, E>, N>;

constexpr Names<TRLBandType, 6> kBandTypes{{{"btHeader", TRLBandType::btHeader},
                                            {"btTitle", TRLBandType::btTitle},
                                            {"btColumnHeader", TRLBandType::btColumnHeader},
                                            {"btDetail", TRLBandType::btDetail},
                                            {"btSummary", TRLBandType::btSummary},
                                            {"btFooter", TRLBandType::btFooter}}};
constexpr Names<TRLTextAlign, 3> kAligns{{{"taLeftJustify", TRLTextAlign::taLeftJustify},
                                          {"taCenter", TRLTextAlign::taCenter},
                                          {"taRightJustify", TRLTextAlign::taRightJustify}}};
constexpr Names<TRLInfoType, 6> kInfos{{{"itDate", TRLInfoType::itDate},
                                        {"itHour", TRLInfoType::itHour},
                                        {"itFullDate", TRLInfoType::itFullDate},
                                        {"itPageNumber", TRLInfoType::itPageNumber},
                                        {"itLastPageNumber", TRLInfoType::itLastPageNumber},
                                        {"itTitle", TRLInfoType::itTitle}}};
constexpr Names<TRLDrawKind, 3> kDrawKinds{{{"dkRectangle", TRLDrawKind::dkRectangle},
                                            {"dkLine", TRLDrawKind::dkLine},
                                            {"dkEllipse", TRLDrawKind::dkEllipse}}};
constexpr Names<TRLOrientation, 2> kOrientations{
    {{"poPortrait", TRLOrientation::poPortrait}, {"poLandscape", TRLOrientation::poLandscape}}};

// An enumeration member as a property written by its name.
template <class T, class E, std::size_t N>
void enumProp(ui::ClassBuilder<T>& b, std::string name, E T::*member, const Names<E, N>& names) {
  // The getter gives an empty string for a value missing from names. The setter matches names
  // regardless of case and returns false for a non-string or an unknown name, leaving the member
  // as it was.
  b.prop(
      std::move(name),
      [member, &names](const T& c) -> ui::PropValue {
        for (const auto& [text, value] : names)
          if (value == c.*member) return std::string(text);
        return std::string();
      },
      [member, &names](T& c, const ui::PropValue& v) {
        std::string text;
        if (!ui::propToString(v, text)) return false;
        for (const auto& [known, value] : names)
          if (base::iequals(known, text)) return (c.*member = value, true);
        return false;
      });
}

template <class T>
void colorProp(ui::ClassBuilder<T>& b, std::string name, base::Color T::*member) {
  b.prop(
      std::move(name), [member](const T& c) -> ui::PropValue { return c.*member; },
      [member](T& c, const ui::PropValue& v) {
        base::Color color;
        // The member changes only when the value converts, so a bad colour leaves the old one in
        // place.
        return ui::propToColor(v, color) && (c.*member = color, true);
      });
}

// Borders and transparency, shared by every visible report class.
template <class T>
void commonProps(ui::ClassBuilder<T>& b) {
  b.prop("Transparent", &T::Transparent);
  // Sides accepts any value and always reads back as sdCustom; which edges print is decided only
  // by the four Draw flags.
  b.prop(
      "Borders.Sides", [](const T&) -> ui::PropValue { return std::string("sdCustom"); },
      [](T&, const ui::PropValue&) { return true; });
  b.prop(
      "Borders.DrawLeft", [](const T& c) -> ui::PropValue { return c.Borders.DrawLeft; },
      [](T& c, const ui::PropValue& v) { return ui::propToBool(v, c.Borders.DrawLeft); });
  b.prop(
      "Borders.DrawTop", [](const T& c) -> ui::PropValue { return c.Borders.DrawTop; },
      [](T& c, const ui::PropValue& v) { return ui::propToBool(v, c.Borders.DrawTop); });
  b.prop(
      "Borders.DrawRight", [](const T& c) -> ui::PropValue { return c.Borders.DrawRight; },
      [](T& c, const ui::PropValue& v) { return ui::propToBool(v, c.Borders.DrawRight); });
  b.prop(
      "Borders.DrawBottom", [](const T& c) -> ui::PropValue { return c.Borders.DrawBottom; },
      [](T& c, const ui::PropValue& v) { return ui::propToBool(v, c.Borders.DrawBottom); });
  b.prop(
      "Borders.Color", [](const T& c) -> ui::PropValue { return c.Borders.Color; },
      [](T& c, const ui::PropValue& v) { return ui::propToColor(v, c.Borders.Color); });
  b.prop(
      "Borders.Width",
      [](const T& c) -> ui::PropValue { return static_cast<long long>(c.Borders.Width); },
      [](T& c, const ui::PropValue& v) {
        long long n;
        // A negative width is refused (the setter returns false) and leaves the width unchanged.
        return ui::propToInt(v, n) && n >= 0 && (c.Borders.Width = static_cast<int>(n), true);
      });
}

template <class T>
void textProps(ui::ClassBuilder<T>& b) {
  // Every text class gets these four properties through TRLCustomText.
  enumProp(b, "Alignment", &T::Alignment, kAligns);
  b.prop("AutoSize", &T::AutoSize);
  b.prop("WordWrap", &T::WordWrap);
  b.prop("Text", &T::Text);
}

}  // namespace

// ---- shared ----

TRLCustomControl::TRLCustomControl(ui::Component* owner) : ui::Control(owner) {
  ServerOnly = true;
}

const ui::ClassInfo& TRLCustomControl::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLCustomControl> b("TRLCustomControl", &ui::Control::staticClassInfo());
    b.abstract();
    commonProps(b);
    return b.build();
  }();
  return info;
}

bool TRLCustomControl::runBeforePrint() {
  // printIt is set back to true before each handler call, so a handler that clears it skips only
  // this one printing.
  printIt = true;
  // Without an OnBeforePrint handler the control always prints.
  if (const ui::EventHandler* handler = findEvent("OnBeforePrint")) {
    ui::EventArgs args;
    (*handler)(*this, args);
  }
  return printIt;
}

TRLReport* TRLCustomControl::report() const {
  // The walk starts at this control, so a report finds itself, and a control outside any report
  // gets null.
  for (const ui::Control* c = this; c; c = c->Parent())
    if (auto* r = dynamic_cast<const TRLReport*>(c)) return const_cast<TRLReport*>(r);
  return nullptr;
}

TRLPanel::TRLPanel(ui::Component* owner) : TRLCustomControl(owner) {}

const ui::ClassInfo& TRLPanel::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLPanel> b("TRLPanel", &TRLCustomControl::staticClassInfo());
    return b.build();
  }();
  return info;
}

TRLBand::TRLBand(ui::Component* owner) : TRLPanel(owner) {
  Height = 16;
}

const ui::ClassInfo& TRLBand::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLBand> b("TRLBand", &TRLPanel::staticClassInfo());
    enumProp(b, "BandType", &TRLBand::BandType, kBandTypes);
    b.prop("GreenBarPrint", &TRLBand::GreenBarPrint);
    colorProp(b, "GreenBarColor", &TRLBand::GreenBarColor);
    return b.build();
  }();
  return info;
}

// ---- texts ----

TRLCustomText::TRLCustomText(ui::Component* owner) : TRLCustomControl(owner) {
  Height = 16;
}

const ui::ClassInfo& TRLCustomText::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLCustomText> b("TRLCustomText", &TRLCustomControl::staticClassInfo());
    b.abstract();
    textProps(b);
    return b.build();
  }();
  return info;
}

TRLLabel::TRLLabel(ui::Component* owner) : TRLCustomText(owner) {}

const ui::ClassInfo& TRLLabel::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLLabel> b("TRLLabel", &TRLCustomText::staticClassInfo());
    b.prop("Caption", &TRLLabel::Caption);
    return b.build();
  }();
  return info;
}

TRLDBText::TRLDBText(ui::Component* owner) : TRLCustomText(owner) {}

const ui::ClassInfo& TRLDBText::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLDBText> b("TRLDBText", &TRLCustomText::staticClassInfo());
    b.prop("DataField", &TRLDBText::DataField);
    b.prop("DataSource", &TRLDBText::DataSource);
    b.prop("DisplayMask", &TRLDBText::DisplayMask);
    return b.build();
  }();
  return info;
}

std::string TRLDBText::currentText() const {
  const TRLReport* owner = report();
  const data::DataSet* rows = owner ? owner->dataSet() : nullptr;
  // Falls back to plain Text when there is no report or data set, the data set is inactive,
  // DataField is empty or unknown, or the field is null.
  const data::Field* field =
      rows && rows->Active() && !DataField.empty() ? rows->FindField(DataField) : nullptr;
  if (!field || field->IsNull()) return Text;
  const data::FieldType type = field->DataType();
  // owner cannot be null here, because a field is only found through the report's data set. A mask
  // applies only to numeric fields: with "#,##0.00", 1234.5, ',' as decimal and '.' as thousand
  // separator, 1.234,50 is appended.
  if (!DisplayMask.empty() && (data::IsFloatType(type) || data::IsIntegerType(type)))
    return Text + formatMaskedNumber(field->AsFloat(), DisplayMask, owner->DecimalSeparator,
                                     owner->ThousandSeparator);
  // Dates and date-times use DisplayMask, or the report's ShortDateFormat when there is no mask;
  // pure time fields fall through to the field's own display text.
  if (data::IsDateTimeType(type) && type != data::FieldType::ftTime) {
    const std::string format = DisplayMask.empty() ? owner->ShortDateFormat : DisplayMask;
    const data::DateTime t = field->AsDateTime();
    const auto days =
        ui::encodeDateTime({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond});
    // When encodeDateTime gives no value for these parts, the DateTime's own ToString is printed
    // instead.
    return Text + (days ? ui::formatDateTime(*days, format) : t.ToString());
  }
  return Text + ui::fieldDisplayText(*field);
}

TRLSystemInfo::TRLSystemInfo(ui::Component* owner) : TRLCustomText(owner) {}

const ui::ClassInfo& TRLSystemInfo::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLSystemInfo> b("TRLSystemInfo", &TRLCustomText::staticClassInfo());
    enumProp(b, "Info", &TRLSystemInfo::Info, kInfos);
    return b.build();
  }();
  return info;
}

std::string TRLSystemInfo::currentText() const {
  const TRLReport* owner = report();
  // Outside a report there is nothing to add to Text.
  if (!owner) return Text;
  switch (Info) {
    case TRLInfoType::itDate:
      // All date and time infos print the report's printedAt, so every page shows the same moment.
      return Text + ui::formatDateTime(owner->printedAt, owner->ShortDateFormat);
    case TRLInfoType::itHour:
      return Text + ui::formatDateTime(owner->printedAt, owner->TimeFormat);
    case TRLInfoType::itFullDate:
      return Text +
             ui::formatDateTime(owner->printedAt, owner->ShortDateFormat + " " + owner->TimeFormat);
    case TRLInfoType::itPageNumber:
      // Page numbers are whatever the report holds at the moment the text is asked for.
      return Text + std::to_string(owner->pageNumber);
    case TRLInfoType::itLastPageNumber:
      return Text + std::to_string(owner->lastPageNumber);
    case TRLInfoType::itTitle:
      return Text + owner->Title;
  }
  // Reached only for an Info value outside the enumeration's named members.
  return Text;
}

// ---- pictures and shapes ----

TRLImage::TRLImage(ui::Component* owner) : TRLCustomControl(owner) {}

const ui::ClassInfo& TRLImage::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLImage> b("TRLImage", &TRLCustomControl::staticClassInfo());
    b.prop("PictureFile", &TRLImage::PictureFile);
    b.prop("Stretch", &TRLImage::Stretch);
    b.prop("Center", &TRLImage::Center);
    b.prop("Proportional", &TRLImage::Proportional);
    return b.build();
  }();
  return info;
}

TRLDraw::TRLDraw(ui::Component* owner) : TRLCustomControl(owner) {}

const ui::ClassInfo& TRLDraw::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLDraw> b("TRLDraw", &TRLCustomControl::staticClassInfo());
    enumProp(b, "DrawKind", &TRLDraw::DrawKind, kDrawKinds);
    colorProp(b, "Brush.Color", &TRLDraw::BrushColor);
    colorProp(b, "Pen.Color", &TRLDraw::PenColor);
    b.prop("Pen.Width", &TRLDraw::PenWidth);
    // Only whether the brush is clear is stored: "bsClear" in any case sets it, any other string
    // means solid, and reading gives bsClear or bsSolid.
    b.prop(
        "Brush.Style",
        [](const TRLDraw& c) -> ui::PropValue {
          return std::string(c.BrushClear ? "bsClear" : "bsSolid");
        },
        [](TRLDraw& c, const ui::PropValue& v) {
          std::string s;
          return ui::propToString(v, s) && (c.BrushClear = base::iequals(s, "bsClear"), true);
        });
    // The pen works the same way: only "psClear" counts as clear.
    b.prop(
        "Pen.Style",
        [](const TRLDraw& c) -> ui::PropValue {
          return std::string(c.PenClear ? "psClear" : "psSolid");
        },
        [](TRLDraw& c, const ui::PropValue& v) {
          std::string s;
          return ui::propToString(v, s) && (c.PenClear = base::iequals(s, "psClear"), true);
        });
    return b.build();
  }();
  return info;
}

// ---- the report ----

TRLReport::TRLReport(ui::Component* owner) : TRLCustomControl(owner) {
  Width = 794;
  Height = 1123;
}

const ui::ClassInfo& TRLReport::staticClassInfo() {
  static const ui::ClassInfo info = [] {
    ui::ClassBuilder<TRLReport> b("TRLReport", &TRLCustomControl::staticClassInfo());
    b.prop("DataSource", &TRLReport::DataSource);
    b.prop("ShowProgress", &TRLReport::ShowProgress);
    b.prop("PrintDialog", &TRLReport::PrintDialog);
    b.prop("Title", &TRLReport::Title);
    enumProp(b, "PageSetup.Orientation", &TRLReport::Orientation, kOrientations);
    b.prop("PageSetup.PaperWidth", &TRLReport::PaperWidthMM);
    b.prop("PageSetup.PaperHeight", &TRLReport::PaperHeightMM);
    // The getter always reports fpA4, whatever the sizes are. The setter turns a known name into
    // millimetres (fpLetter gives 215.9 by 279.4) and refuses other names without changing
    // anything. It writes the same fields as PaperWidth and PaperHeight, so whichever is applied
    // last decides the size.
    b.prop(
        "PageSetup.PaperSize",
        [](const TRLReport&) -> ui::PropValue { return std::string("fpA4"); },
        [](TRLReport& r, const ui::PropValue& v) {
          std::string s;
          if (!ui::propToString(v, s)) return false;
          if (base::iequals(s, "fpA4"))
            r.PaperWidthMM = 210, r.PaperHeightMM = 297;
          else if (base::iequals(s, "fpLetter"))
            r.PaperWidthMM = 215.9, r.PaperHeightMM = 279.4;
          else if (base::iequals(s, "fpLegal"))
            r.PaperWidthMM = 215.9, r.PaperHeightMM = 355.6;
          else
            return false;
          return true;
        });
    b.prop("Margins.LeftMargin", &TRLReport::LeftMarginMM);
    b.prop("Margins.TopMargin", &TRLReport::TopMarginMM);
    b.prop("Margins.RightMargin", &TRLReport::RightMarginMM);
    b.prop("Margins.BottomMargin", &TRLReport::BottomMarginMM);
    return b.build();
  }();
  return info;
}

data::DataSet* TRLReport::dataSet() const {
  // A data set held directly in dataSet_ takes precedence over the DataSource name.
  if (dataSet_) return dataSet_;
  if (DataSource.empty() || !Owner()) return nullptr;
  // The name is looked up among the owner's components; a component of any other class gives null.
  auto* source = dynamic_cast<ui::DataSourceComponent*>(Owner()->FindComponent(DataSource));
  return source ? source->Source().DataSet() : nullptr;
}

TRLPDFFilter::TRLPDFFilter(ui::Component* owner) : ui::Component(owner) {}

const ui::ClassInfo& TRLPDFFilter::staticClassInfo() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<TRLPDFFilter>("TRLPDFFilter", &ui::Component::staticClassInfo())
          .prop("ShowProgress", &TRLPDFFilter::ShowProgress)
          .prop("DisplayName", &TRLPDFFilter::DisplayName)
          .build();
  return info;
}

TRLExpressionParser::TRLExpressionParser(ui::Component* owner) : ui::Component(owner) {}

const ui::ClassInfo& TRLExpressionParser::staticClassInfo() {
  static const ui::ClassInfo info = ui::ClassBuilder<TRLExpressionParser>(
                                        "TRLExpressionParser", &ui::Component::staticClassInfo())
                                        .build();
  return info;
}

void registerReportClasses() {
  // Only the ten concrete classes are listed. A name that is already registered is skipped, so a
  // second call registers nothing new.
  for (const ui::ClassInfo* info :
       {&TRLPanel::staticClassInfo(), &TRLBand::staticClassInfo(), &TRLLabel::staticClassInfo(),
        &TRLDBText::staticClassInfo(), &TRLSystemInfo::staticClassInfo(),
        &TRLImage::staticClassInfo(), &TRLDraw::staticClassInfo(), &TRLReport::staticClassInfo(),
        &TRLPDFFilter::staticClassInfo(), &TRLExpressionParser::staticClassInfo()})
    if (!ui::FindClass(info->name)) ui::RegisterClass(*info);
}

// ---- numbers ----

std::string formatMaskedNumber(double value, std::string_view mask, char decimalSeparator,
                               char thousandSeparator) {
  // The number's part of the mask: the first run of # 0 , . characters.
  const auto isPattern = [](char c) { return c == '#' || c == '0' || c == ',' || c == '.'; };
  // With the mask "Total #,##0.00 kg", start stops at '#' and end stops after the last '0', so the
  // pattern is "#,##0.00" and "Total " and " kg" are kept around the number.
  std::size_t start = 0;
  while (start < mask.size() && !isPattern(mask[start])) ++start;
  std::size_t end = start;
  while (end < mask.size() && isPattern(mask[end])) ++end;
  const std::string_view pattern = mask.substr(start, end - start);
  const std::size_t point = pattern.find('.');
  const std::string_view integerPart = pattern.substr(0, point);
  // Every character after the point counts as a decimal: "0.00" gives 2, while "0." or a pattern
  // with no point gives 0.
  const int decimals =
      point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
  // intZeros is the number of digits that always show, 1 for "#,##0".
  int intZeros = 0;
  for (char c : integerPart) intZeros += c == '0';
  // A comma anywhere in the integer part turns on grouping by threes; its position does not
  // matter.
  const bool grouped = integerPart.find(',') != std::string_view::npos;

  // The shortest decimal text that reads back as the value, rounded half
  // up on its digits: 2.675 prints 2,68, as the amount was typed.
  char buffer[400];
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  std::string plain(buffer, written.ec == std::errc() ? written.ptr : buffer);
  const std::size_t dot = plain.find('.');
  std::string whole = plain.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : plain.substr(dot + 1);
  // Only the first dropped digit decides: 2.675 to two decimals has the fraction "675", and its
  // '5' rounds up.
  const bool roundUp = static_cast<int>(fraction.size()) > decimals &&
                       fraction[static_cast<std::size_t>(decimals)] >= '5';
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  if (roundUp) {
    std::string digits = whole + fraction;
    int at = static_cast<int>(digits.size()) - 1;
    // The carry runs through nines: 9.995 to two places makes digits "999", all three turn to '0',
    // a '1' is put in front, and "1000" splits into whole "10" and fraction "00".
    for (; at >= 0 && digits[static_cast<std::size_t>(at)] == '9'; --at)
      digits[static_cast<std::size_t>(at)] = '0';
    if (at < 0)
      digits.insert(0, 1, '1');
    else
      ++digits[static_cast<std::size_t>(at)];
    whole = digits.substr(0, digits.size() - fraction.size());
    fraction = digits.substr(whole.size());
  }
  // The sign prints only when a non-zero digit remains, so -0.001 to two places prints 0,00 (with
  // ',' as separator) and not -0,00.
  const bool negative = value < 0 && (whole.find_first_not_of('0') != std::string::npos ||
                                      fraction.find_first_not_of('0') != std::string::npos);
  // Leading zeros are stripped and then restored only up to intZeros: 0.5 leaves an empty whole
  // part under "#.##", and "0" under "0.00".
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (static_cast<int>(whole.size()) < intZeros)
    whole.insert(0, static_cast<std::size_t>(intZeros) - whole.size(), '0');
  // Inserting from the right toward the left keeps the earlier positions valid: "1234567" becomes
  // "1234,567" and then "1,234,567" with ',' as separator.
  if (grouped)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
      whole.insert(static_cast<std::size_t>(at), 1, thousandSeparator);

  // Mask text before and after the pattern is copied as it is, and the minus sign goes after the
  // prefix.
  std::string out(mask.substr(0, start));
  if (negative) out += '-';
  out += whole;
  if (decimals > 0) out += decimalSeparator + fraction;
  out += mask.substr(end);
  return out;
}

}  // namespace report
