// The components of a band report: the report itself, its bands, panels,
// labels, data texts, system texts, pictures and drawn shapes.
//
// They are controls of a form definition like any other (a report form
// derives from a shared report form and changes its parts by name), but they
// never reach the browser: every one is ServerOnly, so a report placed on a
// shown form costs the page nothing. Geometry is in screen pixels at 96 per
// inch, as the definitions are drawn; fonts are in points.
//
// Before-print handlers (OnBeforePrint) run with the report's data set on
// the row being printed. A text's handler may change printText (what the
// text will show); any handler may clear printIt to leave its component out
// of this print only.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Component.h"

namespace data {
class DataSet;
}

namespace report {

// Lines along the edges of a band, panel or text.
struct TRLBorders {
  bool DrawLeft = false, DrawTop = false, DrawRight = false, DrawBottom = false;
  base::Color Color = 0x000000;
  int Width = 1;
  bool any() const { return DrawLeft || DrawTop || DrawRight || DrawBottom; }
};

// What all report components share.
class TRLCustomControl : public ui::Control {
 public:
  explicit TRLCustomControl(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // No fill when true (the default of texts and shapes).
  bool Transparent = true;
  TRLBorders Borders;

  // Set by the engine before each print; see the file comment.
  bool printIt = true;
  // Runs OnBeforePrint, after setting printIt true; returns printIt.
  bool runBeforePrint();

  // The report this component belongs to (itself for a report), or null.
  class TRLReport* report() const;
};

// A container that lays its children out (Align, or their own positions);
// a panel of height 0 prints nothing, its children neither.
class TRLPanel : public TRLCustomControl {
 public:
  explicit TRLPanel(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

enum class TRLBandType { btHeader, btTitle, btColumnHeader, btDetail, btSummary, btFooter };

// A horizontal strip of the page. Header and column header bands print at
// the top of every page (title bands on the first only), footers at the
// bottom of every page, a detail band once per row, a summary band after
// the last row.
class TRLBand : public TRLPanel {
 public:
  explicit TRLBand(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  TRLBandType BandType = TRLBandType::btDetail;
  // Alternate detail rows are filled with GreenBarColor.
  bool GreenBarPrint = false;
  base::Color GreenBarColor = 0xEFEFEF;
};

enum class TRLTextAlign { taLeftJustify, taCenter, taRightJustify };

// A text: a label's caption, a field's value, a system value.
class TRLCustomText : public TRLCustomControl {
 public:
  explicit TRLCustomText(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  TRLTextAlign Alignment = TRLTextAlign::taLeftJustify;
  // Grows to the text's width (from the left, centre or right by Alignment).
  bool AutoSize = true;
  // Breaks lines at the width; without it a text wider than the box is clipped.
  bool WordWrap = false;
  // Put before the text (a data text's or system text's caption).
  std::string Text;

  // The text as it prints for the data set's current row, before the
  // handler's say.
  virtual std::string currentText() const { return Text; }

  // What the before-print handler may change.
  std::string printText;
};

class TRLLabel : public TRLCustomText {
 public:
  explicit TRLLabel(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  ui::TextProp Caption;
  std::string currentText() const override { return Caption; }
};

// A field's value of the report's data set; a field the data set lacks
// prints empty. Numbers take DisplayMask ("#,##0.00") with the report's
// separators.
class TRLDBText : public TRLCustomText {
 public:
  explicit TRLDBText(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string DataField;
  std::string DataSource;  // kept for the definitions; the report's data set is read
  std::string DisplayMask;
  std::string currentText() const override;
};

enum class TRLInfoType { itDate, itHour, itFullDate, itPageNumber, itLastPageNumber, itTitle };

// The printing date and time, the page number or the last page number.
class TRLSystemInfo : public TRLCustomText {
 public:
  explicit TRLSystemInfo(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  TRLInfoType Info = TRLInfoType::itDate;
  std::string currentText() const override;
};

// A picture file (PNG or JPEG), path relative to the report's picture folder.
class TRLImage : public TRLCustomControl {
 public:
  explicit TRLImage(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string PictureFile;
  bool Stretch = false;
  bool Center = false;
  bool Proportional = true;
};

enum class TRLDrawKind { dkRectangle, dkLine, dkEllipse };

// A filled or outlined rectangle, a line along the box's longer side, an
// ellipse.
class TRLDraw : public TRLCustomControl {
 public:
  explicit TRLDraw(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  TRLDrawKind DrawKind = TRLDrawKind::dkRectangle;
  base::Color BrushColor = 0xFFFFFF;
  bool BrushClear = false;  // Brush.Style = bsClear
  base::Color PenColor = 0x000000;
  int PenWidth = 1;
  bool PenClear = false;  // Pen.Style = psClear
};

enum class TRLOrientation { poPortrait, poLandscape };

// The report: page, margins, its data set and bands.
class TRLReport : public TRLCustomControl {
 public:
  explicit TRLReport(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Paper in millimetres, as the page set-up names it (A4 unless set).
  double PaperWidthMM = 210, PaperHeightMM = 297;
  TRLOrientation Orientation = TRLOrientation::poPortrait;
  double LeftMarginMM = 10, TopMarginMM = 10, RightMarginMM = 10, BottomMarginMM = 10;
  // Kept for the definitions: a report here never shows a dialog or progress.
  bool ShowProgress = false, PrintDialog = false;
  std::string DataSource;  // the name of a TDataSource of the report's owner
  std::string Title;

  // Separators of "#,##0.00" masks; Portuguese unless set.
  char DecimalSeparator = ',', ThousandSeparator = '.';
  // The date and time formats of system texts (FormatDateTime style).
  std::string ShortDateFormat = "dd/mm/yyyy", TimeFormat = "hh:nn:ss";
  // Folder that picture paths are relative to.
  std::string PictureFolder;

  // The data set rows come from: set by code, else DataSource's.
  void setDataSet(data::DataSet* dataSet) { dataSet_ = dataSet; }
  data::DataSet* dataSet() const;

  // ---- set by the engine while it prints ----
  int pageNumber = 0, lastPageNumber = 0;
  double printedAt = 0;  // the moment printing started, as a date-time number

 private:
  data::DataSet* dataSet_ = nullptr;
};

// The PDF filter and the expression parser of a report form: nothing to do
// here beyond being there for the definitions and the routines that look
// them up.
class TRLPDFFilter : public ui::Component {
 public:
  explicit TRLPDFFilter(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  bool ShowProgress = false;
  std::string DisplayName = "Documento PDF";
};

class TRLExpressionParser : public ui::Component {
 public:
  explicit TRLExpressionParser(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

// Registers the report classes by name; once at start.
void registerReportClasses();

// A number written by a mask such as "#,##0.00" (digits after the point,
// grouping when the integer part has a comma, literal text kept around).
std::string formatMaskedNumber(double value, std::string_view mask, char decimalSeparator,
                               char thousandSeparator);

}  // namespace report
