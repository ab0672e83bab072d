// The string grid: a table of texts with fixed (header) rows and columns,
// a selected cell or row, and column widths.
//
// Between BeginUpdate() and EndUpdate() the grid shows the browser what it
// was at BeginUpdate(): a handler that refills it sends the result once.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Component.h"

namespace ui {

class StringGrid : public Control {
 public:
  explicit StringGrid(Component* owner);
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "StringGrid"; }
  void describe(PropWriter& out) const override;
  // "row" and "col": a cell outside the fixed rows and columns.
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  bool handleOwnEvent(EventArgs& args) override;

  int ColCount = 5;
  int RowCount = 5;
  int FixedCols = 0;
  int FixedRows = 1;
  int DefaultColWidth = 64;
  std::vector<std::string> Options;  // "goRowSelect", ...
  int Row = 1;                       // the selected cell
  int Col = 0;

  // Texts by column and row; throws std::out_of_range outside the grid.
  std::string& Cells(int col, int row);
  const std::string& Cells(int col, int row) const;
  // A column's width in pixels; DefaultColWidth until set.
  int& ColWidths(int col);
  int ColWidths(int col) const;
  bool hasOption(std::string_view option) const;

  void BeginUpdate();
  void EndUpdate();
  bool updating() const { return updateDepth_ > 0; }

 private:
  void describeNow(PropWriter& out) const;
  bool selectable(long long col, long long row) const;

  std::vector<std::vector<std::string>> cells_;  // by row, then column; grown on demand
  std::vector<int> colWidths_;
  int updateDepth_ = 0;
  PropWriter frozen_;
};

}  // namespace ui
