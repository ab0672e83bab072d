// The data grid: the rows of a dataset, one page at a time, in columns.
//
// The browser gets only the page's rows, as texts, with the attributes a
// draw callback gave single cells. Two ways to page:
// - over the dataset's rows (the default): page n shows the visible rows
//   (n-1)*PageSize+1 to n*PageSize of the result the dataset holds;
// - by the application, for tables too large to read whole: with an
//   OnLoadPage handler the grid shows the dataset's rows as the page, and the
//   handler opens its query again for the page asked for (parameters "page",
//   "start" (rows before it) and "limit") and sets TotalRecords.
//
// A grid that is not paged sends the browser a window of its rows, and more
// as the user scrolls. Over a dataset that reads its rows on demand (see
// data::DataSet) the browser is first told of the rows read, and of the whole
// count once it has drawn them (the "loaded" confirmation below), so that
// opening never waits for a count of the whole result.
//
// The page is the grid's own. It changes when the browser asks for one (the
// paging toolbar, or <grid>.store.loadPage(n) in a script), by LoadPage(),
// after a sort (page 1) and when the dataset opens again (page 1); it does
// not follow the cursor when code moves it. Loading a page moves the cursor
// to the page's first row unless it is on that page already. After every
// load OnRecordCount runs (parameter "count").
//
// Columns: Columns().Add() makes them by code; while none were added the
// grid has a default column for each field of the dataset, made again when
// the fields change (changes the application makes to them stay until then).
//
// Events (handlers set with event("OnCellClick") or bound by a definition):
// - OnCellClick ("col", "field", "row", and "x", "y": the pointer in window
//   coordinates): a click on a cell, after it made the row the dataset's
//   current one; OnDblClick, OnKeyDown and OnSelect (a
//   keyboard move) follow the same row;
// - OnColumnSort ("col", "field", "direction" "ASC" or "DESC"): a click on a
//   sortable column's title; without a handler the grid sorts the dataset by
//   IndexFieldNames (field, or field:D descending) and goes to its first row;
// - OnRecordCount ("count"), OnLoadPage (above);
// - OnDrawColumnCell ("col", "field", "row" on the page from 0, "recno"):
//   runs on the server for each cell while the page's rows are written, with
//   the dataset reading that row (its fields and RecNo; the cursor does not
//   move). The handler reads DrawingColumn() and sets CellAttribs() for that
//   cell alone; it must not move the cursor or change data. Rows are written
//   again only when the data source reports a change, the page or the
//   columns change, or after Invalidate().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DBControls.h"

namespace ui {

class DBGrid;

// What a draw callback may change in the cell being drawn.
struct CellAttributes {
  TFont Font;                           // colour, style, name and size of the text
  base::Color Color = base::clDefault;  // background
  std::string CssClass;                 // classes added to the cell
};

struct DBGridColumnTitle {
  std::string Caption;
  std::string Alignment = "taLeftJustify";  // "taLeftJustify", "taCenter", "taRightJustify"
};

// A column shown as a check box: checked when the field holds the first of
// FieldValues ("S;N": checked;unchecked, case ignored) or, for a Boolean
// field, true. DisplayValues ("checked;unchecked") are HTML of the
// application shown next to the box.
struct DBGridCheckBox {
  bool Enabled = false;
  std::string FieldValues = "true;false";
  std::string DisplayValues;
};

class DBGridColumn {
 public:
  std::string FieldName;
  DBGridColumnTitle Title;
  std::string Alignment = "taLeftJustify";
  int Width = 64;    // pixels
  int MinWidth = 0;  // pixels, when fitted or flexed
  int Flex = 0;      // > 0: shares the width left over by the other columns
  bool Visible = true;
  bool Locked = false;       // stays in place when the grid scrolls sideways
  bool Sortable = false;     // a click on the title sorts
  bool ReadOnly = false;     // the grid shows data and edits none; kept for the application
  bool DisplayMemo = false;  // the text shown on several lines
  bool Html = false;         // the cell texts are HTML (only for what the application writes)
  DBGridCheckBox CheckBoxField;
  std::string Summary;  // the text of the summary row under this column
  long long Tag = 0;

  int Index() const { return index_; }

 private:
  friend class DBGridColumns;
  int index_ = 0;
};

class DBGridColumns {
 public:
  // A new last column; the first one added replaces the default columns.
  DBGridColumn& Add();
  int Count() const { return static_cast<int>(columns_.size()); }
  // Throws std::out_of_range for a bad index.
  DBGridColumn& Items(int index) const;
  DBGridColumn& operator[](int index) const { return Items(index); }
  // The column of a field (case ignored), or null.
  DBGridColumn* Find(std::string_view fieldName) const;
  // Removes every column: the grid shows default columns again.
  void Clear();
  // The columns were added by the application (not the grid's defaults).
  bool custom() const { return custom_; }

 private:
  friend class DBGrid;
  DBGridColumn& addDefault();
  std::vector<std::unique_ptr<DBGridColumn>> columns_;
  bool custom_ = false;
  std::vector<std::string> fieldsSeen_;  // the field names the defaults were made for
};

class DBGrid : public Control, public SourceBinding {
 public:
  explicit DBGrid(Component* owner);
  ~DBGrid() override;
  static const ClassInfo& staticClassInfo();
  const ClassInfo& classInfo() const override { return staticClassInfo(); }
  std::string_view browserClass() const override { return "DBGrid"; }
  void describe(PropWriter& out) const override;
  // "row": a row of the page, taken while the dataset is browsing.
  bool acceptBrowserValue(std::string_view prop, const PropValue& value) override;
  bool handleOwnEvent(EventArgs& args) override;
  bool takesWhileUnreachable(const EventArgs& args) const override;
  // Clicks come as the grid's own cell clicks.
  bool wantsBrowserEvent(std::string_view slot) const override {
    return slot != "OnClick" && Control::wantsBrowserEvent(slot);
  }

  int PageSize = 25;
  bool Paged = true;  // false (or PageSize 0): one page of every row, sent by windows
  bool ShowPagingToolbar = true;
  bool ForceFit = false;  // columns share the grid's whole width
  std::string Title;      // the header title above the columns; "" for none
  bool LoadMaskShow = true;
  std::string LoadMaskMessage = "Loading...";
  std::vector<std::string> Options = {"dgTitles", "dgColLines", "dgRowLines", "dgRowSelect"};
  // With an OnLoadPage handler: how many rows the whole result has (-1: the
  // dataset's own count).
  long long TotalRecords = -1;

  // The columns (default ones made first when none were added).
  DBGridColumns& Columns();

  // The page shown (from 1), the number of pages and of records.
  int CurrentPage() const;
  int PageCount() const;
  long long RecordTotal() const;
  // Loads a page as the browser would; OnRecordCount follows once the
  // browser has it.
  void LoadPage(int page);
  // Writes the rows again at the next answer (a draw callback's inputs changed).
  void Invalidate() { ++redraws_; }
  // Sorts the dataset on one field as the grid does without an OnColumnSort
  // handler; false for a field the dataset does not have.
  bool SortDataSet(const std::string& fieldName, bool descending);

  // During OnDrawColumnCell: the column drawn and the attributes of its cell.
  // Outside it DrawingColumn() is null and CellAttribs() throws.
  DBGridColumn* DrawingColumn() const { return drawing_.column; }
  CellAttributes& CellAttribs();
  // During OnDrawColumnCell: the drawing of rows the cell belongs to, a
  // number no other drawing of any grid had (0 outside one). What depends on
  // the column alone is the same for every row of one drawing, so a handler
  // may work it out once per drawing.
  unsigned long long DrawingPass() const { return drawing_.pass; }

  // The visible columns, locked ones first, as the browser shows them. The
  // columns are the grid's state even while it describes itself (a draw
  // callback changes them).
  std::vector<DBGridColumn*> shownColumns() const;

  // The rows of the current page as the browser gets them (JSON), for tests.
  std::string pageRowsJson() const;

 protected:
  void sourceStateChanged() override;
  void sourceDataChanged(data::Field* field) override;
  void sourceAttached() override;

 private:
  struct PageView;
  struct Drawing {
    DBGridColumn* column = nullptr;
    CellAttributes* attribs = nullptr;
    unsigned long long pass = 0;
  };

  bool remotePaging() const { return hasEvent("OnLoadPage"); }
  int pageRows() const;    // rows per page; 0: all
  int shownTotal() const;  // the rows the browser is told of
  // First record number (1-based) and number of rows of the shown page.
  std::pair<int, int> pageRange() const;
  void syncColumns() const;
  const PageView& view() const;
  void drawPage(PageView& into) const;
  void loadPage(int page, bool fromBrowser);
  void fireRecordCount();
  void reloaded();

  mutable DBGridColumns columns_;
  mutable std::unique_ptr<PageView> view_;
  mutable Drawing drawing_;
  int page_ = 1;
  unsigned long long generation_ = 0;  // data source notifications so far
  unsigned long long redraws_ = 0;
  int rowRefusals_ = 0;   // each refused row sends the selection again
  int loads_ = 0;         // loads the browser confirms with a record count
  int loadsCounted_ = 0;  // the last load whose count ran
  bool loading_ = false;  // a load of ours opens the dataset: not a reload
  bool wasActive_ = false;
  std::string sortField_;
  bool sortDescending_ = false;
};

}  // namespace ui
