// The string grid; see StringGrid.h.
#include "platform/ui/StringGrid.h"

#include <algorithm>
#include <stdexcept>

#include "platform/base/Json.h"

namespace ui {

StringGrid::StringGrid(Component* owner) : Control(owner) {
  Width = 320;
  Height = 120;
  TabStop = true;
}

const ClassInfo& StringGrid::staticClassInfo() {
  using T = StringGrid;
  static const ClassInfo info = ClassBuilder<T>("TUniStringGrid", &Control::staticClassInfo())
                                    .prop("ColCount", &T::ColCount)
                                    .prop("RowCount", &T::RowCount)
                                    .prop("FixedCols", &T::FixedCols)
                                    .prop("FixedRows", &T::FixedRows)
                                    .prop("DefaultColWidth", &T::DefaultColWidth)
                                    .prop("Options", &T::Options)
                                    .prop("Row", &T::Row)
                                    .prop("Col", &T::Col)
                                    .build();
  return info;
}

// Reading through this overload also grows storage: Cells(2,3) on an empty grid makes 4 rows and
// gives row 3 three columns.
std::string& StringGrid::Cells(int col, int row) {
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount)
    throw std::out_of_range("cell " + std::to_string(col) + "," + std::to_string(row) +
                            " outside the grid");
  if (cells_.size() <= static_cast<size_t>(row)) cells_.resize(static_cast<size_t>(row) + 1);
  auto& line = cells_[static_cast<size_t>(row)];
  if (line.size() <= static_cast<size_t>(col)) line.resize(static_cast<size_t>(col) + 1);
  return line[static_cast<size_t>(col)];
}

// Never grows storage; a cell never reached reads as one shared empty string.
const std::string& StringGrid::Cells(int col, int row) const {
  static const std::string empty;
  if (col < 0 || col >= ColCount || row < 0 || row >= RowCount)
    throw std::out_of_range("cell " + std::to_string(col) + "," + std::to_string(row) +
                            " outside the grid");
  if (static_cast<size_t>(row) >= cells_.size()) return empty;
  const auto& line = cells_[static_cast<size_t>(row)];
  return static_cast<size_t>(col) < line.size() ? line[static_cast<size_t>(col)] : empty;
}

// -1 marks a width never set; the first access here fixes it to the current DefaultColWidth, so a
// later DefaultColWidth change leaves that column alone.
int& StringGrid::ColWidths(int col) {
  if (col < 0 || col >= ColCount)
    throw std::out_of_range("column " + std::to_string(col) + " outside the grid");
  if (colWidths_.size() <= static_cast<size_t>(col))
    colWidths_.resize(static_cast<size_t>(col) + 1, -1);
  int& w = colWidths_[static_cast<size_t>(col)];
  if (w < 0) w = DefaultColWidth;
  return w;
}

// An unset width follows the current DefaultColWidth without being fixed.
int StringGrid::ColWidths(int col) const {
  if (col < 0 || col >= ColCount)
    throw std::out_of_range("column " + std::to_string(col) + " outside the grid");
  return static_cast<size_t>(col) < colWidths_.size() && colWidths_[static_cast<size_t>(col)] >= 0
             ? colWidths_[static_cast<size_t>(col)]
             : DefaultColWidth;
}

// Options match case-insensitively, so "GOROWSELECT" counts as "goRowSelect".
bool StringGrid::hasOption(std::string_view option) const {
  return std::any_of(Options.begin(), Options.end(),
                     [option](const std::string& o) { return base::iequals(o, option); });
}

// Nested calls only count; the outermost snapshots the whole description, which describe replays
// until the depth returns to zero.
void StringGrid::BeginUpdate() {
  if (updateDepth_++ > 0) return;
  frozen_ = PropWriter();
  describeNow(frozen_);
}

void StringGrid::EndUpdate() {
  // Extra EndUpdate calls leave the depth at zero.
  if (updateDepth_ > 0) --updateDepth_;
}

void StringGrid::describe(PropWriter& out) const {
  if (updateDepth_ == 0) return describeNow(out);
  // Replay the frozen state with its own fingerprints, so nothing looks changed.
  const auto& entries = frozen_.entries();
  const auto& prints = frozen_.fingerprints();
  for (size_t i = 0; i < entries.size(); ++i)
    out.addLazy(entries[i].first, prints[i], [&] { return entries[i].second; });
}

void StringGrid::describeNow(PropWriter& out) const {
  Control::describe(out);
  out.add("colCount", ColCount);
  out.add("rowCount", RowCount);
  out.add("fixedCols", FixedCols);
  out.add("fixedRows", FixedRows);
  // Fingerprints of the raw values: the JSON is built only when sent.
  std::uint64_t widthsPrint = PropWriter::mix(11, static_cast<std::uint64_t>(ColCount));
  for (int c = 0; c < ColCount; ++c)
    widthsPrint = PropWriter::mix(widthsPrint, static_cast<std::uint64_t>(ColWidths(c)));
  out.addLazy("colWidths", widthsPrint, [this] {
    std::string json = "[";
    for (int c = 0; c < ColCount; ++c) {
      if (c) json += ',';
      json += std::to_string(ColWidths(c));
    }
    return json + "]";
  });
  std::uint64_t cellsPrint = PropWriter::mix(12, static_cast<std::uint64_t>(RowCount));
  cellsPrint = PropWriter::mix(cellsPrint, static_cast<std::uint64_t>(ColCount));
  // Every describe hashes every cell, but the JSON text is built only when the value is sent.
  for (int r = 0; r < RowCount; ++r)
    for (int c = 0; c < ColCount; ++c)
      cellsPrint = PropWriter::mix(cellsPrint, PropWriter::fingerprintOf(Cells(c, r)));
  out.addLazy("cells", cellsPrint, [this] {
    std::string json = "[";
    for (int r = 0; r < RowCount; ++r) {
      // Rows become nested arrays: two columns and one row give [["a","b"]].
      json += r ? ",[" : "[";
      for (int c = 0; c < ColCount; ++c) {
        if (c) json += ',';
        base::appendJsonString(json, Cells(c, r));
      }
      json += ']';
    }
    return json + "]";
  });
  out.add("rowSelect", hasOption("goRowSelect"));
  out.add("row", Row);
  out.add("col", Col);
}

// Fixed rows and columns can never be the current cell.
bool StringGrid::selectable(long long col, long long row) const {
  return col >= FixedCols && col < ColCount && row >= FixedRows && row < RowCount;
}

bool StringGrid::acceptBrowserValue(std::string_view prop, const PropValue& value) {
  long long n;
  if ((prop != "row" && prop != "col") || !propToInt(value, n)) return false;
  // A row is tested with column FixedCols, a column with row FixedRows: with FixedRows 1 and
  // RowCount 5, row 0 and row 5 are refused, rows 1 to 4 accepted.
  if (prop == "row" ? !selectable(FixedCols, n) : !selectable(n, FixedRows)) return false;
  (prop == "row" ? Row : Col) = static_cast<int>(n);
  return true;
}

bool StringGrid::handleOwnEvent(EventArgs& args) {
  if (args.browserEvent != "cellselect") return false;
  // The selection came as the values row and col; the handler runs only for
  // the cell they made current.
  auto col = base::parseInt(args.param("col"));
  auto row = base::parseInt(args.param("row"));
  // A cellselect is consumed even when the handler does not run, so it never reaches another
  // handling.
  if (!col || !row || *col != Col || *row != Row) return true;
  if (const EventHandler* h = findEvent("OnSelectCell")) {
    // The handler runs on a copy, so it does not rely on the pointer from findEvent staying valid
    // while it runs.
    EventHandler handler = *h;
    handler(*this, args);
  }
  return true;
}

}  // namespace ui
