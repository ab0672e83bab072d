// The draw-cell handler of the data grids: the column directive list
// ("fieldmasks:") read from the grid's hint once, kept there behind a
// marker, and applied to the column, its field and the cell being drawn.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/SharedTypes.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/data/TextFold.h"
#include "platform/ui/DBGrid.h"
#include "records/frame/GridServices.h"
#include "toolkit/HintDirectives.h"

namespace core {

namespace {

constexpr std::string_view kFitMarker = "grid-fm-ok!";
constexpr std::string_view kSizeMarker = "grid-fm-rs!";
constexpr size_t kMarkerLength = 11;
constexpr size_t kListLimit = 2000;
// Hidden width mark of "width:0".
constexpr int kHiddenWidth = 9999;

constexpr base::Color kNegative = 0x000080;  // #800000
constexpr base::Color kPositive = 0xDC3545;  // #4535DC
constexpr base::Color kPlain = 0x000000;

bool has(std::string_view text, std::string_view part) {
  return toolkit::textContains(text, part);
}

std::string lower(std::string_view s) {
  return data::FoldCase(s);
}

// The text after the first copy of key, or "" when it has none.
std::string after(std::string_view text, std::string_view key) {
  const size_t at = text.find(key);
  return at == std::string_view::npos ? std::string() : std::string(text.substr(at + key.size()));
}

// A phrase that stands as a whole: followed by the end or a blank.
bool hasWhole(std::string_view text, std::string_view phrase) {
  for (size_t at = text.find(phrase); at != std::string_view::npos;
       at = text.find(phrase, at + 1)) {
    const size_t end = at + phrase.size();
    if (end == text.size() || text[end] == ' ') return true;
  }
  return false;
}

std::string alignmentOf(char letter) {
  switch (letter) {
    case 'c':
      return "taCenter";
    case 'r':
      return "taRightJustify";
    case 'l':
      return "taLeftJustify";
    default:
      return {};
  }
}

// One column's entry of the list, read into its settings.
struct ColumnEntry {
  bool found = false;
  std::optional<std::string> title;
  char titleAlign = 0, align = 0, charCase = 0;
  std::string mask, cls, checkValues, checkDisplay;
  int width = 0;
  std::string visible = "true";
  bool locked = false, memo = false, checkbox = false;
};

struct Device {
  bool phone = false, upright = false, sideways = false;
};

// The keys in the order that classifies an item: the first one found
// anywhere in it decides.
constexpr std::string_view kKeys[] = {
    "width:", "pill:",  "visible:",    "cls:",   "checkbox:", "displaymemo",
    "locked", "title:", "titlealign:", "align:", "charcase:", "mask:"};

int widthOf(std::string item, const Device& d) {
  if (has(item, "width:default"))
    item = replaceAll(item, "width:default", "width:9% mobile-h:14% mobile-v:26%");
  std::string text;
  if (d.upright && has(item, "mobile-v:"))
    text = toolkit::firstWordOf(after(item, "mobile-v:"));
  else if (d.sideways && has(item, "mobile-h:"))
    text = toolkit::firstWordOf(after(item, "mobile-h:"));
  else if (d.phone && has(item, "mobile:"))
    text = toolkit::firstWordOf(after(item, "mobile:"));
  else
    text = toolkit::firstWordOf(item);
  const std::string digits = ReturnNumbers(text);
  if (digits == "0") return kHiddenWidth;
  if (digits.empty() || digits.size() > 6) return 0;
  const int n = std::stoi(digits);
  return has(text, "%") ? -n : n;
}

void readItem(const std::string& item, const Device& d, ColumnEntry& e) {
  std::string_view key;
  for (std::string_view k : kKeys)
    if (has(item, k)) {
      key = k;
      break;
    }
  if (key.empty()) return;
  // Values stand right after their key: every key opens its item.
  const std::string value = item.size() > key.size() ? item.substr(key.size()) : std::string();
  if (key == "width:") {
    e.width = widthOf(item, d);
  } else if (key == "visible:") {
    if ((d.upright && hasWhole(item, "visible:false mobile-v")) ||
        (d.sideways && hasWhole(item, "visible:false mobile-h")) ||
        (d.phone && hasWhole(item, "visible:false mobile")))
      e.visible = "false";
    else if (hasWhole(item, "visible:false") || hasWhole(item, "visible:true"))
      e.visible = base::trim(after(item, "visible:"));
  } else if (key == "cls:") {
    e.cls = after(item, "cls:");
  } else if (key == "checkbox:") {
    e.checkbox = true;
    e.checkValues = toolkit::firstWordOf(after(item, "checkbox:"));
    e.checkDisplay = has(item, " dv:") ? after(item, " dv:") : after(item, " dv");
  } else if (key == "displaymemo") {
    e.memo = true;
  } else if (key == "locked") {
    e.locked = true;
  } else if (key == "title:") {
    std::u32string t = base::toU32(value);
    if (t.size() > 100) t.resize(100);
    e.title = t.empty() ? std::string(" ") : base::toUtf8(t);
  } else if (key == "titlealign:") {
    e.titleAlign = value.empty() ? 0 : value[0];
  } else if (key == "align:") {
    e.align = value.empty() ? 0 : value[0];
  } else if (key == "charcase:") {
    e.charCase = value.empty() ? 0 : value[0];
  } else if (key == "mask:") {
    std::u32string t = base::toU32(value);
    if (t.size() > 100) t.resize(100);
    e.mask = base::toUtf8(t);
  }
}

// The entry of fieldName in list L: ";" + name + "[[" up to the next "]]".
ColumnEntry parseEntry(const std::string& L, const std::string& fieldName, const Device& d) {
  ColumnEntry e;
  const std::string lowered = lower(L);
  const std::string& where = lowered.size() == L.size() ? lowered : L;
  const size_t at = where.find(";" + lower(fieldName) + "[[");
  if (at == std::string::npos) return e;
  e.found = true;
  const size_t close = L.find("]]", at);
  const std::string entry =
      L.substr(at, close == std::string::npos ? std::string::npos : close - at);
  std::string rest = after(entry, "[[");
  rest = replaceAll(replaceAll(replaceAll(rest, "[[", ""), "]];", ""), "]]", "") + "|";
  while (true) {
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) break;
    const std::string taken = rest.substr(0, bar + 1);
    rest = replaceAll(rest, taken, "");
    const std::string item = base::trim(taken.substr(0, taken.size() - 1));
    if (!item.empty()) readItem(item, d, e);
  }
  return e;
}

// The entries taken apart so far. The handler runs for every cell, and
// taking the list apart costs more than drawing the cell: each column's entry
// is read once while the list and the device stay the same. An entry depends
// on nothing but these, so a memo kept per thread gives what reading again
// would, whichever session's handler runs there next.
struct EntryMemo {
  std::string list;
  Device device;
  std::vector<std::pair<std::string, ColumnEntry>> entries;
};

ColumnEntry readEntry(const std::string& L, const std::string& fieldName, const Device& d) {
  thread_local EntryMemo memo;
  const auto sameDevice = [&d](const Device& o) {
    return o.phone == d.phone && o.upright == d.upright && o.sideways == d.sideways;
  };
  if (memo.list != L || !sameDevice(memo.device)) {
    memo.list = L;
    memo.device = d;
    memo.entries.clear();
  }
  for (const auto& [name, entry] : memo.entries)
    if (name == fieldName) return entry;
  constexpr std::size_t kColumnsKept = 64;
  if (memo.entries.size() >= kColumnsKept) memo.entries.clear();
  memo.entries.emplace_back(fieldName, parseEntry(L, fieldName, d));
  return memo.entries.back().second;
}

// First read of a list: the hint becomes the marker and the processed list.
std::string firstRead(ui::DBGrid& grid, bool sizing, Tmm& m) {
  std::string& hint = grid.Hint.edit();
  if (!has(hint, "fieldmasks:table-")) {
    const size_t at = hint.find("fieldmasks:") + std::string_view("fieldmasks:").size();
    hint.insert(at, "table-" + lower(grid.Name) + ";");
  }
  std::string L = toolkit::ov_NormalizeHintProperty(hint + "]]");
  const std::string table = after(hint, "fieldmasks:table-");
  m.varC_Table_Search = table.substr(0, table.find(';'));
  L = base::trim(replaceAll(L, "fieldmasks:", ""));
  for (const auto& [from, to] : {std::pair{"  ;", ";"}, {" ;", ";"}, {";  ", ";"}, {"; ", ";"}})
    L = replaceAll(L, from, to);
  // The table item and the flags before the first entry go.
  for (size_t open = L.find("[["); open != std::string::npos; open = L.find("[[")) {
    const size_t bar = L.find('|');
    if (bar == std::string::npos || bar > open) break;
    L = ";" + L.substr(bar + 1);
  }
  hint = std::string(sizing ? kSizeMarker : kFitMarker) + L;
  return L;
}

// The list as a cell reads it from the grid's hint: behind the marker once
// read, or read for the first time (the hint then becomes the marker).
struct ListRead {
  std::optional<std::string> list;
  bool sizing = false;
  bool fresh = false;  // the first read: the hint has its marker since
};

ListRead readList(ui::DBGrid& grid, Tmm& m) {
  const std::string& hint = grid.Hint;
  ListRead out;
  out.sizing = has(hint, "grid-resize") || has(hint, kSizeMarker);
  if (has(hint, kFitMarker) || has(hint, kSizeMarker)) {
    out.list = hint.substr(std::min(hint.size(), kMarkerLength), kListLimit);
  } else if (has(hint, "fieldmasks:")) {
    out.list = firstRead(grid, out.sizing, m);
    out.fresh = true;
  }
  return out;
}

// What one drawing of a grid's rows works out once (DBGrid::DrawingPass): the
// list, and per column its field, its key check and its entry. The handler
// runs for every cell, and none of these depends on the row. A drawing's
// number is unique in the process, so a memo kept per thread is never taken
// for another drawing's; outside a drawing (number 0) it is made afresh for
// each call.
struct DrawingMemo {
  struct Column {
    const ui::DBGridColumn* column = nullptr;
    bool fieldFound = false;
    data::Field* field = nullptr;
    bool keyChecked = false;
    std::optional<ColumnEntry> entry;
  };
  unsigned long long pass = 0;
  bool listKnown = false;
  ListRead list;
  std::vector<Column> columns;

  Column& of(const ui::DBGridColumn& column) {
    for (Column& c : columns)
      if (c.column == &column) return c;
    Column& added = columns.emplace_back();
    added.column = &column;
    return added;
  }
};

DrawingMemo& drawingMemo(unsigned long long pass) {
  thread_local DrawingMemo memo;
  if (pass == 0 || memo.pass != pass) {
    memo.pass = pass;
    memo.listKnown = false;
    memo.list = {};
    memo.columns.clear();
  }
  return memo;
}

// The width a field asks for in characters, as the grid's content rule
// compares it.
int displayWidth(const data::Field& f) {
  using data::FieldType;
  const FieldType t = f.DataType();
  if (data::IsStringType(t)) return f.Size() > 0 ? f.Size() : 20;
  if (t == FieldType::ftBoolean) return 5;
  if (t == FieldType::ftTime) return 8;
  if (t == FieldType::ftDate) return 10;
  if (data::IsDateTimeType(t)) return 18;
  return 10;
}

// The class a "{" condition "," class-if-true "," class-if-false "}" text
// gives the cell's value; nothing for a condition without an operator or a
// column that is neither a number nor a text.
std::optional<std::string> conditionalClass(const std::string& cls, const data::Field& f) {
  const std::string text = replaceAll(replaceAll(replaceAll(cls, "cls:", ""), "{", ""), "}", "");
  const size_t comma = text.find(',');
  const std::string condition = text.substr(0, comma);
  const std::string rest = comma == std::string::npos ? std::string() : text.substr(comma + 1);
  const size_t second = rest.find(',');
  const std::string ifTrue = base::trim(rest.substr(0, second));
  const std::string ifFalse =
      second == std::string::npos ? std::string() : base::trim(rest.substr(second + 1));
  std::string_view op;
  for (std::string_view o : {">=", "<=", "<>", "<", ">", "="})
    if (has(condition, o)) {
      op = o;
      break;
    }
  if (op.empty()) return std::nullopt;
  std::string operand = condition;
  operand.erase(operand.find(op), op.size());
  operand = base::trim(operand);
  auto compare = [op](auto a, auto b) {
    if (op == ">=") return a >= b;
    if (op == "<=") return a <= b;
    if (op == "<>") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    return a == b;
  };
  bool result;
  if (DataTypeIsNumber(f.DataType())) {
    const double bound = static_cast<double>(base::parseInt(operand).value_or(0));
    result = compare(f.IsNull() ? 0.0 : f.AsFloat(), bound);
  } else if (DataTypeIsString(f.DataType())) {
    result = compare(f.AsString(), operand);
  } else {
    return std::nullopt;
  }
  return result ? ifTrue : ifFalse;
}

// The chart-of-accounts level: the digits after the first two dots of the
// value's text from its third character ("1.01.002" is 2, "1.01" 1, "1" 0).
int accountLevel(std::string_view value) {
  std::u32string v = base::toU32(value);
  v = v.size() > 2 ? v.substr(2, 20) : std::u32string();
  std::string level = base::toUtf8(v);
  for (int cut = 0; cut < 2; ++cut)
    if (const size_t dot = level.find('.'); dot != std::string::npos) level = level.substr(dot + 1);
  return static_cast<int>(base::parseInt(level).value_or(0));
}

void accountRule(const data::Field& f, ui::CellAttributes& a) {
  if (accountLevel(f.AsString()) >= 1) {
    const data::Field* saldo = f.Owner().FindField("saldo");
    a.Font.Bold = true;
    a.Font.Color = saldo && !saldo->IsNull() && saldo->AsFloat() < 0 ? kNegative : kPositive;
  } else {
    a.Font.Bold = false;
    a.Font.Color = kPlain;
  }
}

void setUpColumn(tdm_ov& dm, ui::DBGrid& grid, ui::DBGridColumn& column, data::Field& field,
                 const ColumnEntry& e, bool sizing, const std::string& L, Tmm& m);
void drawCell(ui::DBGridColumn& column, data::Field& field, const ColumnEntry& e,
              const std::string& table, ui::CellAttributes& Attribs, const Tmm& m);

}  // namespace

void tdm_ov::ov_GridColumnLock(ui::DBGrid* pGrid, int pColumn) {
  if (!pGrid || pColumn < 0 || pColumn >= pGrid->Columns().Count()) return;
  ui::DBGridColumn& column = pGrid->Columns().Items(pColumn);
  if (!column.Locked) column.Locked = true;
}

void tdm_ov::ov_GridDrawCell(ui::Component* Sender, int, int, ui::DBGridColumn* Column,
                             ui::CellAttributes& Attribs) {
  auto* grid = dynamic_cast<ui::DBGrid*>(Sender);
  if (!grid || !Column) return;
  Tmm& m = mainModule();
  struct Done {
    Tmm& m;
    ~Done() { m.varC_FieldMasks.clear(); }
  } done{m};

  DrawingMemo& memo = drawingMemo(grid->DrawingPass());
  ListRead first;  // the drawing's first cell reads the list itself
  if (!memo.listKnown) {
    first = readList(*grid, m);
    // Later cells find the list behind the marker the first read left.
    memo.list = first.fresh ? readList(*grid, m) : first;
    memo.listKnown = true;
  }
  const ListRead& read = first.fresh ? first : memo.list;
  const std::optional<std::string>& list = read.list;
  const bool sizing = read.sizing;
  if (list) m.varC_FieldMasks = *list;

  ui::DBGridColumn& column = *Column;
  DrawingMemo::Column& known = memo.of(column);
  if (!known.fieldFound) {
    data::DataSet* ds = grid->DataSet();
    known.field = ds ? ds->FindField(column.FieldName) : nullptr;
    known.fieldFound = true;
  }
  data::Field* field = known.field;
  // A column is a key or audit column or not for the whole drawing.
  if (column.Visible && field && !known.keyChecked) {
    known.keyChecked = true;
    if (records::auditOrKeyColumn(*this, column.Title.Caption, grid->Hint)) {
      column.Visible = false;
      field->SetVisible(false);
    }
  }
  if (!list) return;
  const std::string& L = *list;
  if (!column.Visible && !has(L, ";" + lower(column.FieldName) + "[[")) return;
  column.Sortable = true;
  if (!field) return;

  const std::string table = base::trim(m.varC_Table_Search);
  // The entry's settings count only for the list of a lower-case table.
  const bool sameTable = !table.empty() && table == lower(table);
  if (!known.entry) {
    const Device device{m.varB_Mobile_Screen, m.varB_Mobile_Screen && m.varB_Mobile_Screen_Portrait,
                        m.varB_Mobile_Screen && m.varB_Mobile_Screen_Landscape};
    known.entry = sameTable ? readEntry(L, column.FieldName, device) : ColumnEntry{};
  }
  const ColumnEntry& e = *known.entry;
  if (sameTable) setUpColumn(*this, *grid, column, *field, e, sizing, L, m);
  if (!column.Visible) return;
  drawCell(column, *field, e, table, Attribs, m);
}

namespace {

// Column set-up by the entry: visibility, title, locking, memo, check box and
// the width rule.
void setUpColumn(tdm_ov& dm, ui::DBGrid& grid, ui::DBGridColumn& column, data::Field& field,
                 const ColumnEntry& e, bool sizing, const std::string& L, Tmm& m) {
  const std::string name = lower(column.FieldName);
  column.Visible = e.visible != "false";
  field.SetVisible(column.Visible);
  if (!column.Visible) column.Width = 0;
  if (column.Visible) {
    if (e.title) {
      column.Title.Caption =
          m.CONFIG_LAYOUT_GRID_TITLE_UPPER == "OFF" ? ov_CamelCase(*e.title) : *e.title;
    }
    if (std::string a = alignmentOf(e.titleAlign); !a.empty()) column.Title.Alignment = a;
    if (e.locked) dm.ov_GridColumnLock(&grid, column.Index());
    if (e.memo) column.DisplayMemo = true;
    if (e.checkbox) {
      column.CheckBoxField.Enabled = true;
      column.CheckBoxField.FieldValues = e.checkValues;
      column.CheckBoxField.DisplayValues = e.checkDisplay.empty() ? "&#160" : e.checkDisplay;
    }
  }
  if ((sizing || e.width == kHiddenWidth) && column.Visible) {
    int width = e.width;
    int widest = 0;
    if (width == 0) {
      width = displayWidth(field);
      std::string shown = field.EditMask().empty()
                              ? base::trim(ui::fieldEditText(field))
                              : base::trim(replaceAll(field.EditMask(), "\\", ""));
      const int length = static_cast<int>(base::utf8Length(shown));
      widest = std::max(static_cast<int>(base::utf8Length(column.Title.Caption)) + 2, length);
    }
    if (width == kHiddenWidth) {
      column.MinWidth = column.Width = column.Flex = 0;
      column.Tag = 0;
      column.Visible = false;
    } else if (sizing) {
      if (has(L, "grid-noforcefit|"))
        column.Flex = 0;
      else if (has(L, "locked|"))
        column.Flex = 1;
      m.varC_GridColName = name;
      column.Tag = std::max<long long>(column.Tag, widest * 6 + 36);
      if (column.Tag < width) {
        column.Width = width;
      } else {
        if (width < 0) column.Tag = static_cast<long long>(-width / 100.0 * grid.Width);
        column.Width = static_cast<int>(column.Tag);
      }
      column.MinWidth = column.Width;
    }
  }
}

// The cell: its class, its field's formats and the colours by type and name.
void drawCell(ui::DBGridColumn& column, data::Field& field, const ColumnEntry& e,
              const std::string& table, ui::CellAttributes& Attribs, const Tmm& m) {
  const std::string name = lower(column.FieldName);
  if (!e.cls.empty()) {
    if (!has(e.cls, "{")) {
      Attribs.CssClass = e.cls;
    } else if (auto cls = conditionalClass(e.cls, field)) {
      Attribs.CssClass = *cls;
    }
  }
  // An alignment the entry gives wins over the rules by type and name.
  const std::string entryAlign = alignmentOf(e.align);
  const data::FieldType type = field.DataType();
  if (DataTypeIsNumber(type)) {
    if (!entryAlign.empty()) column.Alignment = entryAlign;
    if (!e.mask.empty()) {
      field.SetDisplayFormat(e.mask);
    } else if (DataTypeIsFloat(type)) {
      const bool negative = !field.IsNull() && field.AsFloat() < 0;
      Attribs.Font.Color = negative ? kNegative : kPositive;
      Attribs.Font.Bold = negative;
      if (field.Scale() > 0) field.SetDisplayFormat(m.varC_Mask_float);
    } else {
      field.SetDisplayFormat("");
    }
    return;
  }
  if (type != data::FieldType::ftString && type != data::FieldType::ftWideString) return;
  if (e.charCase == 'u') Attribs.CssClass = "toupper ";
  if (e.charCase == 'l') Attribs.CssClass = "tolower ";
  std::string align;
  if (!e.mask.empty()) {
    field.SetEditMask(e.mask);
  } else {
    const std::string upper = base::asciiUpper(column.FieldName);
    if (has(upper, "FONE")) {
      field.SetEditMask("");
      field.OnGetText = [](const data::Field&, std::string& text, bool) {
        static constexpr records::PhoneMasks masks = {"0000\\-0000;0;_", "00000\\-0000;0;_",
                                                      "\\(00\\)0000-0000;0;_",
                                                      "\\(00\\)00000\\-0000;0;_"};
        text = records::phoneText(text, masks);
      };
      align = "taRightJustify";
    } else if (has(upper, "SITE") || has(upper, "EMAIL")) {
      align = "taLeftJustify";
    } else if (has(upper, "CPF") || has(upper, "CNPJ")) {
      field.SetEditMask("");
      field.OnGetText = [cpf = m.varC_Mask_cpf, cnpj = m.varC_Mask_cnpj](const data::Field&,
                                                                         std::string& text, bool) {
        text = records::taxNumberText(text, cpf, cnpj);
      };
      align = "taRightJustify";
    } else {
      align = "taLeftJustify";
      if (has(name, "seqconta")) {
        align = "taRightJustify";
        accountRule(field, Attribs);
      } else if (table == "planocontas" && has(name, "nomeconta")) {
        accountRule(field, Attribs);
      }
    }
  }
  if (!entryAlign.empty()) align = entryAlign;
  if (!align.empty()) column.Alignment = align;
}

}  // namespace

}  // namespace core

namespace records {

bool auditOrKeyColumn(core::tdm_ov& dm, std::string_view caption, std::string_view hint) {
  const std::string name = data::FoldCase(caption);
  const auto& audit = core::ARRAY_DO_NOT_SHOW_DBGRID;
  if (std::find(audit.begin(), audit.end(), name) != audit.end()) return true;
  if (toolkit::textContains(hint, "|showpk") || !dm.memGridPK.Active()) return false;
  // Looked up without moving the list's cursor: a grid draws this for every
  // cell, and moving would tell the list's listeners each time.
  return !std::holds_alternative<std::monostate>(
      dm.memGridPK.Lookup("field", {data::Value(name)}, "field"));
}

}  // namespace records
