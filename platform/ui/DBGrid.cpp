// The data grid; see DBGrid.h.
#include "platform/ui/DBGrid.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/ui/Session.h"

namespace ui {

namespace {

using Print = std::uint64_t;

Print mixText(Print seed, std::string_view text) {
  return PropWriter::mix(seed, PropWriter::fingerprintOf(text));
}

bool sameName(std::string_view a, std::string_view b) {
  return base::iequals(a, b);
}

int defaultWidth(const data::Field& f) {
  using data::FieldType;
  const FieldType t = f.DataType();
  if (data::IsIntegerType(t)) return 64;
  if (data::IsFloatType(t)) return 90;
  if (t == FieldType::ftDate) return 90;
  if (t == FieldType::ftTime) return 70;
  if (data::IsDateTimeType(t)) return 130;
  if (t == FieldType::ftBoolean) return 50;
  if (t == FieldType::ftMemo || t == FieldType::ftWideMemo) return 200;
  const int chars = std::max(f.Size(), static_cast<int>(f.DisplayLabel().size()));
  return std::clamp(chars * 7 + 12, 40, 300);
}

// The first of the ";"-separated texts, trimmed.
std::string firstValue(std::string_view list) {
  return base::trim(list.substr(0, list.find(';')));
}

bool checkedValue(const data::Field& f, const DBGridCheckBox& box) {
  if (f.IsNull()) return false;
  if (f.DataType() == data::FieldType::ftBoolean) return f.AsBoolean();
  return base::iequals(base::trim(f.AsString()), firstValue(box.FieldValues));
}

// The attributes a draw callback set, as the cell's JSON keys; "" when none.
std::string attributesJson(const CellAttributes& a) {
  std::string json;
  auto add = [&json](std::string_view key, const std::string& value) {
    json += ",\"" + std::string(key) + "\":" + value;
  };
  if (!a.CssClass.empty()) add("cls", base::jsonString(a.CssClass));
  if (auto c = base::colorToCss(a.Font.Color); !c.empty()) add("color", base::jsonString(c));
  if (auto c = base::colorToCss(a.Color); !c.empty()) add("bg", base::jsonString(c));
  if (a.Font.Bold) add("bold", "true");
  if (a.Font.Italic) add("italic", "true");
  if (a.Font.Underline) add("underline", "true");
  if (!a.Font.Name.empty()) add("font", base::jsonString(a.Font.Name));
  if (a.Font.Size > 0) add("size", std::to_string(a.Font.Size));
  return json;
}

// Ends a dataset's peek however the drawing ends.
struct PeekScope {
  data::DataSet& ds;
  ~PeekScope() { ds.EndPeek(); }
};

}  // namespace

// ---- columns ----

DBGridColumn& DBGridColumns::Add() {
  if (!custom_) {
    columns_.clear();  // the defaults give way to the application's columns
    custom_ = true;
  }
  return addDefault();
}

DBGridColumn& DBGridColumns::addDefault() {
  columns_.push_back(std::make_unique<DBGridColumn>());
  columns_.back()->index_ = static_cast<int>(columns_.size()) - 1;
  return *columns_.back();
}

DBGridColumn& DBGridColumns::Items(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("grid column " + std::to_string(index) + " out of range");
  return *columns_[static_cast<size_t>(index)];
}

DBGridColumn* DBGridColumns::Find(std::string_view fieldName) const {
  for (const auto& c : columns_)
    if (sameName(c->FieldName, fieldName)) return c.get();
  return nullptr;
}

void DBGridColumns::Clear() {
  columns_.clear();
  custom_ = false;
  fieldsSeen_.clear();
}

// ---- the grid ----

// A grid that is not paged shows its one page as a scrolling list, and the
// browser holds only a window of it: the rows near the view, asked for as
// the user scrolls. The first window fills a tall view with a margin.
constexpr int kFirstWindowRows = 100;
constexpr int kMostWindowRows = 500;

// What the browser is shown: the rows drawn last and, for a grid that is not
// paged, where its window of the page starts and how many rows it holds.
struct DBGrid::PageView {
  int windowStart = 0;  // rows of the page before the window
  int windowRows = kFirstWindowRows;
  bool built = false;
  Print key = 0;
  std::string rowsJson = "[]";
  Print rowsPrint = 0;

  // The rows drawn (first record number, count): a paged grid's whole page,
  // the window of a grid that is not paged; none while the grid is hidden
  // (a screen's export grid, a grid on a page not shown yet), which gets its
  // rows, and its draw-cell calls, when it is shown.
  std::pair<int, int> drawn(const DBGrid& grid) const {
    const auto [first, count] = grid.pageRange();
    if (!grid.Visible) return {first, 0};
    if (grid.pageRows() > 0) return {first, count};
    const int rows = std::min(windowRows, count);
    // Near the end the window stays full rather than running past the last row.
    return {first + std::clamp(windowStart, 0, count - rows), rows};
  }
  void show(long long start, long long rows) {
    windowStart =
        static_cast<int>(std::clamp<long long>(start, 0, std::numeric_limits<int>::max()));
    windowRows = static_cast<int>(std::clamp<long long>(rows, 1, kMostWindowRows));
  }
};

DBGrid::DBGrid(Component* owner)
    : Control(owner),
      SourceBinding(static_cast<const Component&>(*this)),
      view_(std::make_unique<PageView>()) {
  Width = 320;
  Height = 120;
  TabStop = true;
}

DBGrid::~DBGrid() = default;

const ClassInfo& DBGrid::staticClassInfo() {
  using T = DBGrid;
  static const ClassInfo info =
      dataSourceProp(ClassBuilder<T>("TUniDBGrid", &Control::staticClassInfo())
                         .prop("PageSize", &T::PageSize)
                         .prop("Title", &T::Title)
                         .prop("WebOptions.PageSize", &T::PageSize)
                         .prop("Paged", &T::Paged)
                         .prop("WebOptions.Paged", &T::Paged)
                         .prop("ShowPagingToolbar", &T::ShowPagingToolbar)
                         .prop("ForceFit", &T::ForceFit)
                         .prop("LoadMask.ShowMessage", &T::LoadMaskShow)
                         .prop("LoadMask.Message", &T::LoadMaskMessage)
                         .prop("Options", &T::Options))
          .build();
  return info;
}

DBGridColumns& DBGrid::Columns() {
  syncColumns();
  return columns_;
}

void DBGrid::syncColumns() const {
  if (columns_.custom_) return;
  const data::DataSet* ds = DataSet();
  // Called for every look at the columns: compares in place, copies nothing.
  std::vector<std::string>& seen = columns_.fieldsSeen_;
  const int count = ds ? ds->FieldCount() : 0;
  bool same = static_cast<int>(seen.size()) == count;
  for (int i = 0; same && i < count; ++i)
    same = seen[static_cast<size_t>(i)] == ds->Fields(i).Name();
  if (same) return;
  columns_.columns_.clear();
  seen.clear();
  for (int i = 0; i < count; ++i) seen.push_back(ds->Fields(i).Name());
  if (!ds) return;
  for (int i = 0; i < ds->FieldCount(); ++i) {
    const data::Field& f = ds->Fields(i);
    DBGridColumn& c = columns_.addDefault();
    c.FieldName = f.Name();
    c.Title.Caption = f.DisplayLabel();
    const bool number = data::IsFloatType(f.DataType()) || data::IsIntegerType(f.DataType());
    c.Alignment = number ? "taRightJustify" : "taLeftJustify";
    c.Width = defaultWidth(f);
    c.Visible = f.Visible();
  }
}

std::vector<DBGridColumn*> DBGrid::shownColumns() const {
  syncColumns();
  // Locked columns come first: they stay at the left edge.
  std::vector<DBGridColumn*> out;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& c : columns_.columns_)
      if (c->Visible && c->Locked == (pass == 0)) out.push_back(c.get());
  return out;
}

int DBGrid::pageRows() const {
  return Paged && PageSize > 0 ? PageSize : 0;
}

long long DBGrid::RecordTotal() const {
  const data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return 0;
  if (remotePaging() && TotalRecords >= 0) return TotalRecords;
  return ds->RecordCount();
}

int DBGrid::PageCount() const {
  const int rows = pageRows();
  if (rows == 0) return 1;
  return static_cast<int>(std::max(1LL, (RecordTotal() + rows - 1) / rows));
}

int DBGrid::CurrentPage() const {
  if (remotePaging()) return std::max(1, page_);
  return std::clamp(page_, 1, PageCount());
}

int DBGrid::shownTotal() const {
  const data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return 0;
  // A list that scrolls starts with the rows its dataset holds when their
  // count is not known yet; the count follows once the browser has them.
  return pageRows() == 0 && !remotePaging() ? ds->RecordCountAtLeast() : ds->RecordCount();
}

std::pair<int, int> DBGrid::pageRange() const {
  const data::DataSet* ds = DataSet();
  if (!ds || !ds->Active()) return {1, 0};
  const int rows = pageRows();
  if (rows == 0) return {1, shownTotal()};
  const int count = ds->RecordCount();
  if (remotePaging()) return {1, std::min(rows, count)};
  const int first = (CurrentPage() - 1) * rows + 1;
  return {first, std::clamp(count - first + 1, 0, rows)};
}

// ---- drawing ----

CellAttributes& DBGrid::CellAttribs() {
  if (!drawing_.attribs) throw std::logic_error("cell attributes exist only while a cell is drawn");
  return *drawing_.attribs;
}

const DBGrid::PageView& DBGrid::view() const {
  // What the rows depend on; the columns' titles and widths do not count.
  auto keyNow = [this] {
    Print key = PropWriter::mix(generation_, redraws_);
    key = PropWriter::mix(key, static_cast<Print>(page_));
    const auto [drawnFirst, drawnCount] = view_->drawn(*this);
    key =
        PropWriter::mix(key, static_cast<Print>(drawnFirst) << 32 | static_cast<Print>(drawnCount));
    key = PropWriter::mix(key, static_cast<Print>(pageRows()) * 2 + (remotePaging() ? 1 : 0));
    key = PropWriter::mix(key, hasEvent("OnDrawColumnCell") ? 1 : 2);
    const data::DataSet* ds = DataSet();
    key = PropWriter::mix(key, reinterpret_cast<std::uintptr_t>(ds));
    // Not the total: a list learning its count later keeps the rows it drew
    // (the rows drawn, above, follow the total where it moves them).
    if (ds) {
      key = PropWriter::mix(key, static_cast<Print>(ds->State()));
      key = PropWriter::mix(key, static_cast<Print>(ds->RecNo()));
    }
    for (const DBGridColumn* c : shownColumns()) {
      key = mixText(key, c->FieldName);
      key = PropWriter::mix(key, c->CheckBoxField.Enabled ? 1 : 2);
      key = mixText(key, c->CheckBoxField.FieldValues);
      if (const data::Field* f = ds ? ds->FindField(c->FieldName) : nullptr)
        key = mixText(mixText(key, f->DisplayFormat()), f->EditMask());
    }
    return key;
  };
  PageView& v = *view_;
  Print key = keyNow();
  if (v.built && v.key == key) return v;
  // A callback may change the columns and formats as it draws (hide a
  // column, set a mask): then the rows are drawn once more with what it left.
  for (int pass = 0; pass < 2; ++pass) {
    drawPage(v);
    const Print after = keyNow();
    if (after == key) break;
    key = after;
  }
  v.key = key;
  v.built = true;
  return v;
}

void DBGrid::drawPage(PageView& into) const {
  std::string json = "[";
  data::DataSet* ds = DataSet();
  const auto [first, count] = view_->drawn(*this);
  // "row" counts from the page's first row, whichever rows are drawn.
  const int pageFirst = pageRange().first;
  if (ds && count > 0) {
    // The handler gets the grid itself, as every event's sender does.
    DBGrid& self = const_cast<DBGrid&>(*this);
    const EventHandler* found = findEvent("OnDrawColumnCell");
    const EventHandler handler = found ? *found : EventHandler{};
    const std::vector<DBGridColumn*> columns = shownColumns();
    static std::atomic<unsigned long long> drawings{0};
    const unsigned long long pass = ++drawings;
    // Each column's field is looked up once per page, not once per cell.
    std::vector<const data::Field*> fields;
    fields.reserve(columns.size());
    for (const DBGridColumn* c : columns) fields.push_back(ds->FindField(c->FieldName));
    PeekScope peek{*ds};
    // Rows outside what the dataset holds are read here; a failed read
    // draws the rows it has and leaves the error to the log.
    try {
      ds->PrepareRows(first, count);
    } catch (const std::exception& e) {
      base::logLine(std::string(">>> rows of ") + Name + " could not be read: " + e.what());
    }
    for (int r = 0; r < count; ++r) {
      try {
        ds->PeekRow(first + r);
      } catch (const std::exception&) {
        break;
      }
      json += r ? ",[" : "[";
      for (size_t i = 0; i < columns.size(); ++i) {
        DBGridColumn& column = *columns[i];
        std::string attributes;
        if (handler) {
          CellAttributes attribs;
          drawing_ = {&column, &attribs, pass};
          EventArgs args;
          args.browserEvent = "drawcell";
          args.params = {{"col", std::to_string(column.Index())},
                         {"field", column.FieldName},
                         {"row", std::to_string(first - pageFirst + r)},
                         {"recno", std::to_string(first + r)}};
          try {
            handler(self, args);
          } catch (const std::exception& e) {
            base::logLine(std::string(">>> cell drawing of ") + Name + " failed: " + e.what());
          }
          drawing_ = {};
          attributes = attributesJson(attribs);
        }
        // Read after the callback: it may have set the field's display format.
        const data::Field* f = fields[i];
        if (i) json += ",";
        if (!attributes.empty()) json += "{\"v\":";
        if (column.CheckBoxField.Enabled)
          json += f && checkedValue(*f, column.CheckBoxField) ? "true" : "false";
        else
          base::appendJsonString(json, f ? fieldDisplayText(*f) : std::string());
        if (!attributes.empty()) json += attributes + "}";
      }
      json += "]";
    }
  }
  json += "]";
  into.rowsPrint = PropWriter::fingerprintOf(json);
  into.rowsJson = std::move(json);
}

std::string DBGrid::pageRowsJson() const {
  return view().rowsJson;
}

void DBGrid::describe(PropWriter& out) const {
  Control::describe(out);
  // Rows first: a draw callback may change the columns as it draws.
  const PageView& v = view();
  const std::vector<DBGridColumn*> shown = shownColumns();
  Print columnsPrint = 12;
  for (const DBGridColumn* c : shown) {
    columnsPrint = PropWriter::mix(mixText(mixText(columnsPrint, c->FieldName), c->Title.Caption),
                                   static_cast<Print>(c->Index()));
    columnsPrint = mixText(mixText(columnsPrint, c->Title.Alignment), c->Alignment);
    columnsPrint = PropWriter::mix(
        columnsPrint, static_cast<Print>(c->Width) << 32 | static_cast<Print>(c->MinWidth));
    columnsPrint = PropWriter::mix(columnsPrint, static_cast<Print>(c->Flex));
    columnsPrint = PropWriter::mix(columnsPrint, (c->Locked ? 1 : 0) | (c->Sortable ? 2 : 0) |
                                                     (c->DisplayMemo ? 4 : 0) | (c->Html ? 8 : 0) |
                                                     (c->CheckBoxField.Enabled ? 16 : 0));
    columnsPrint = mixText(columnsPrint, c->CheckBoxField.DisplayValues);
  }
  out.addLazy("columns", columnsPrint, [&] {
    std::string json = "[";
    for (const DBGridColumn* c : shown) {
      if (json.size() > 1) json += ",";
      json += "{\"index\":" + std::to_string(c->Index()) +
              ",\"field\":" + base::jsonString(c->FieldName) +
              ",\"title\":" + base::jsonString(c->Title.Caption) +
              ",\"titleAlign\":" + base::jsonString(c->Title.Alignment) +
              ",\"align\":" + base::jsonString(c->Alignment) +
              ",\"width\":" + std::to_string(c->Width) +
              ",\"minWidth\":" + std::to_string(c->MinWidth) +
              ",\"flex\":" + std::to_string(c->Flex) +
              ",\"locked\":" + (c->Locked ? "true" : "false") +
              ",\"sortable\":" + (c->Sortable ? "true" : "false") +
              ",\"memo\":" + (c->DisplayMemo ? "true" : "false") +
              ",\"html\":" + (c->Html ? "true" : "false");
      if (c->CheckBoxField.Enabled) {
        const std::string& d = c->CheckBoxField.DisplayValues;
        const size_t semi = d.find(';');
        json += ",\"check\":" +
                base::jsonStringArray(
                    {d.substr(0, semi), semi == std::string::npos ? "" : d.substr(semi + 1)});
      }
      json += "}";
    }
    return json + "]";
  });
  // Before the rows: the browser draws both at once.
  out.add("rowStart", view_->drawn(*this).first - pageRange().first);
  out.addLazy("rows", v.rowsPrint, [&] { return v.rowsJson; });
  std::vector<std::string> summary;
  bool anySummary = false;
  for (const DBGridColumn* c : shown) {
    summary.push_back(c->Summary);
    anySummary = anySummary || !c->Summary.empty();
  }
  if (!anySummary) summary.clear();
  out.add("summary", summary);
  // The cursor's row on the page, -1 when it is elsewhere.
  int selected = -1;
  if (const data::DataSet* ds = DataSet();
      ds && ds->Active() && ds->State() != data::DataSetState::dsInsert) {
    const auto [first, count] = pageRange();
    const int at = ds->RecNo() - first;
    if (at >= 0 && at < count) selected = at;
  }
  out.addLazy("selected",
              PropWriter::mix(static_cast<Print>(selected + 1), static_cast<Print>(rowRefusals_)),
              [selected] { return std::to_string(selected); });
  out.add("page", CurrentPage());
  out.add("pageCount", PageCount());
  out.add("total", pageRows() == 0 && !remotePaging() ? static_cast<long long>(shownTotal())
                                                      : RecordTotal());
  out.add("pageSize", pageRows());
  out.add("pagingBar", ShowPagingToolbar && pageRows() > 0);
  const Session::PagingWords words = session() ? session()->pagingWords : Session::PagingWords{};
  out.add("pageWord", words.page);
  out.add("ofWord", words.of);
  out.add("noRowsWord", words.none);
  out.add("sortField", sortField_);
  out.add("sortDesc", sortDescending_);
  out.add("forceFit", ForceFit);
  out.add("title", Title);
  auto option = [this](std::string_view o) {
    return std::any_of(Options.begin(), Options.end(),
                       [o](const std::string& x) { return sameName(x, o); });
  };
  out.add("titles", option("dgTitles"));
  out.add("colLines", option("dgColLines"));
  out.add("rowLines", option("dgRowLines"));
  out.add("loadMask", LoadMaskShow);
  out.add("loadMaskMessage", LoadMaskMessage);
  out.add("load", loads_);
}

// ---- what the browser does ----

bool DBGrid::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long row;
  if (prop != "row" || !propToInt(value, row)) return false;
  data::DataSet* ds = DataSet();
  const auto [first, count] = pageRange();
  bool taken = false;
  if (ds && ds->Active() && ds->State() == data::DataSetState::dsBrowse && row >= 0 &&
      row < count) {
    try {
      ds->SetRecNo(first + static_cast<int>(row));
      taken = ds->RecNo() == first + static_cast<int>(row);
    } catch (const data::EAbortOperation&) {
      // a BeforeScroll handler kept the row
    }
  }
  if (!taken) ++rowRefusals_;  // the browser marked the row already: mark the right one
  return taken;
}

bool DBGrid::takesWhileUnreachable(const EventArgs& args) const {
  // A grid hidden while its list is empty has its load counted all the same.
  return args.browserEvent == "loaded";
}

bool DBGrid::handleOwnEvent(EventArgs& args) {
  const std::string& name = args.browserEvent;
  if (name == "page") {
    if (auto page = base::parseInt(args.param("page"))) loadPage(static_cast<int>(*page), true);
    return true;
  }
  if (name == "rows") {
    // The browser scrolled a grid that is not paged: the rows near its view.
    auto start = base::parseInt(args.param("start"));
    auto rows = base::parseInt(args.param("count"));
    if (pageRows() == 0 && start && rows) view_->show(*start, *rows);
    return true;
  }
  if (name == "loaded") {
    // The browser has the rows of a load made on the server.
    auto load = base::parseInt(args.param("load"));
    if (load && *load == loads_ && loadsCounted_ != loads_) fireRecordCount();
    return true;
  }
  if (name == "sort") {
    const std::string field = args.param("field");
    const bool descending = base::iequals(args.param("direction"), "DESC");
    const DBGridColumn* column = nullptr;
    for (const DBGridColumn* c : shownColumns())
      if (c->Sortable && sameName(c->FieldName, field)) column = c;
    data::DataSet* ds = DataSet();
    if (!column || !ds || !ds->Active() || !ds->FindField(column->FieldName)) return true;
    // Only the column's own field name goes on, never the browser's text.
    const std::string own = ds->FindField(column->FieldName)->Name();
    loading_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{loading_};
    sortField_ = own;
    sortDescending_ = descending;
    if (const EventHandler* h = findEvent("OnColumnSort")) {
      EventHandler handler = *h;
      EventArgs sortArgs;
      sortArgs.browserEvent = name;
      sortArgs.params = {{"col", std::to_string(column->Index())},
                         {"field", own},
                         {"direction", descending ? "DESC" : "ASC"}};
      handler(*this, sortArgs);
    } else {
      try {
        SortDataSet(own, descending);
      } catch (const data::EAbortOperation&) {
      }
    }
    page_ = 1;
    view_->show(0, view_->windowRows);
    ++generation_;
    fireRecordCount();
    return true;
  }
  if (name == "cellclick") {
    // The click made its row the current one as the value "row"; the
    // handler runs only when that was taken.
    auto col = base::parseInt(args.param("col"));
    auto row = base::parseInt(args.param("row"));
    const data::DataSet* ds = DataSet();
    if (!col || !row || !ds || !ds->Active()) return true;
    const DBGridColumn* column = nullptr;
    for (const DBGridColumn* c : shownColumns())
      if (c->Index() == *col) column = c;
    const auto [first, count] = pageRange();
    if (!column || *row < 0 || *row >= count || ds->RecNo() != first + *row) return true;
    if (const EventHandler* h = findEvent("OnCellClick")) {
      EventHandler handler = *h;
      EventArgs clickArgs;
      clickArgs.browserEvent = name;
      clickArgs.params = {{"col", std::to_string(column->Index())},
                          {"field", column->FieldName},
                          {"row", std::to_string(*row)}};
      // Where the pointer was, for a menu opened at the click.
      auto x = base::parseInt(args.param("x"));
      auto y = base::parseInt(args.param("y"));
      if (x && y) {
        clickArgs.params.emplace_back("x", std::to_string(*x));
        clickArgs.params.emplace_back("y", std::to_string(*y));
      }
      handler(*this, clickArgs);
    }
    return true;
  }
  return false;
}

bool DBGrid::SortDataSet(const std::string& fieldName, bool descending) {
  data::DataSet* ds = DataSet();
  const data::Field* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
  // The name goes into an index list, where ";" and ":" have a meaning.
  if (!f || f->Name().find_first_of(";:") != std::string::npos) return false;
  ds->SetIndexFieldNames(descending ? f->Name() + ":D" : f->Name());
  ds->First();
  sortField_ = f->Name();
  sortDescending_ = descending;
  return true;
}

void DBGrid::LoadPage(int page) {
  loadPage(page, false);
}

void DBGrid::loadPage(int page, bool fromBrowser) {
  data::DataSet* ds = DataSet();
  if (!ds) return;
  page_ = remotePaging() ? std::max(1, page) : std::clamp(page, 1, PageCount());
  view_->show(0, view_->windowRows);
  ++generation_;
  {
    loading_ = true;
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{loading_};
    const int rows = pageRows();
    if (remotePaging()) {
      EventHandler handler = *findEvent("OnLoadPage");
      EventArgs args;
      args.browserEvent = "page";
      args.params = {{"page", std::to_string(page_)},
                     {"start", std::to_string(static_cast<long long>(page_ - 1) * rows)},
                     {"limit", std::to_string(rows)}};
      handler(*this, args);
    } else if (ds->Active() && ds->State() == data::DataSetState::dsBrowse) {
      const auto [first, count] = pageRange();
      const int recNo = ds->RecNo();
      if (count > 0 && (recNo < first || recNo >= first + count)) {
        try {
          ds->SetRecNo(first);
        } catch (const data::EAbortOperation&) {
        }
      }
    }
  }
  if (fromBrowser) {
    fireRecordCount();
  } else {
    ++loads_;  // the browser confirms it, then the count runs
  }
}

void DBGrid::fireRecordCount() {
  loadsCounted_ = loads_;
  // Counted here also without a handler: a list that scrolls learns its
  // length after its first rows are drawn.
  const long long total = RecordTotal();
  if (const EventHandler* h = findEvent("OnRecordCount")) {
    EventHandler handler = *h;
    EventArgs args;
    args.browserEvent = "recordcount";
    args.params.emplace_back("count", std::to_string(total));
    handler(*this, args);
  }
}

void DBGrid::reloaded() {
  page_ = 1;
  view_->show(0, view_->windowRows);
  ++loads_;
}

void DBGrid::sourceStateChanged() {
  ++generation_;
  const data::DataSet* ds = SourceBinding::DataSet();
  const bool active = ds && ds->Active();
  if (active && !wasActive_ && !loading_) reloaded();
  wasActive_ = active;
}

void DBGrid::sourceDataChanged(data::Field*) {
  ++generation_;
}

void DBGrid::sourceAttached() {
  ++generation_;
  const data::DataSet* ds = SourceBinding::DataSet();
  wasActive_ = ds && ds->Active();
  if (wasActive_ && !loading_) reloaded();
}

}  // namespace ui
