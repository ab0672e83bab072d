// TfrmBaseCRUD: the base of every record-maintenance screen. Over the root
// frame it lays a title bar (exit, title, state, quick search and the icon
// labels of the actions), a button bar, and a page control whose tab bar is
// hidden: the search tab with the grid, its "no records" panel and the filter
// panel, and the record tab into which a derived screen's definition places
// its record controls. It holds the grid query and the record query on the
// session connection, their data sources, the export grid, the options menu
// and the hidden state edits (ed_*), which never reach the browser: they hold
// the screen's table, key, filter and order, and what the form launcher asked
// of the screen.
//
// A derived screen sets its SQL template, filter, order and grid directives
// in its own create handler and then calls this one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/DataSetOwner.h"
#include "platform/data/Query.h"
#include "records/frame/BaseFrame.h"

namespace ui {
class DataSourceComponent;
class DBGrid;
class Edit;
}  // namespace ui

namespace records {

class TfrmBaseCRUD : public TfrmBase, public core::DataSetOwner {
 public:
  explicit TfrmBaseCRUD(ui::Component* owner);
  ~TfrmBaseCRUD() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- handlers ----
  // Lays the screen out for the session's language and the grid hint's
  // button layout, copies the opening contract into the hidden edits and
  // expands the SQL template into the record and grid queries
  // (RecordCreation.cpp).
  void UniFrameCreate(ui::Component* sender);
  // Places the filter panel, translates the screen and lists its records,
  // or opens the record the launcher asked for.
  void UniFrameReady(ui::Component* sender);
  // The record's state drives the buttons, labels, title and tabs
  // (RecordStates.cpp).
  void dsMasterStateChange(ui::Component* sender);
  void dsSearchMasterStateChange(ui::Component* sender);
  // ---- delete, grid action columns and options (RecordActionButtons.cpp) ----
  // Deletes the grid's current record after the delete permission, the
  // in-use check and the question; the rows that refer to it go with it.
  void btnDeleteRegClick(ui::Component* sender);
  // A click in a column named ovAction_new, _edit, _delete or _options.
  void dbgSearchCRUDCellClick(ui::Component* sender, ui::EventArgs& args);
  // The options menu under the button or label.
  void btnOptionsClick(ui::Component* sender);
  // The export items: Excel, Html, Xml, Csv of every row of the grid query.
  void Excel1Click(ui::Component* sender);
  void Excel2Click(ui::Component* sender);
  void Xml1Click(ui::Component* sender);
  void Csv1Click(ui::Component* sender);
  // Before a row of either query goes, the rows that refer to it go
  // (RecordDeletion.cpp).
  void sqlMasterBeforeDelete();
  void sqlSearchMasterBeforeDelete();
  void UniFrameDestroy(ui::Component* sender);
  void pgBaseCadControlChangeValue(ui::Component* sender);
  // Commits what the record query's applied updates wrote.
  void FDSchemaAdapter1AfterApplyUpdate();

  // ---- search (RecordSearchScreen.cpp) ----
  // The filter search: the filter panel's fields, or a pending quick search,
  // under the screen's fixed filter and order.
  void btnSearchCRUDClick(ui::Component* sender);
  // The quick-search text looked for in every search field.
  void btnQuickSearchClick(ui::Component* sender);
  // Enter in the quick-search edit searches as its button does.
  void edQuickSearchKeyDown(ui::Component* sender, ui::EventArgs& args);
  // Enter in the filter panel's first content searches as its button does.
  void edSearchCRUD1KeyDown(ui::Component* sender, ui::EventArgs& args);
  void btnSearchClick(ui::Component* sender);
  void btnSearchMoreFiltersClick(ui::Component* sender);
  void cbxSearchCRUDPeriodChange(ui::Component* sender);
  void cbxAndOrChange(ui::Component* sender);
  // A column title's click sorts the rows the grid query holds, in memory:
  // no new query runs.
  void dbgSearchCRUDColumnSort(ui::Component* sender, ui::EventArgs& args);
  // Each cell of the grid is drawn by the column directives of its hint.
  void dbgSearchCRUDDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  // Value-list combos follow the record (data change) and write their
  // chosen values into it (before post).
  void dsMasterDataChange(ui::Component* sender);
  void sqlMasterBeforePost();

  // ---- editing (RecordEditing.cpp) ----
  void btnNewRegClick(ui::Component* sender);
  void btnEditRegClick(ui::Component* sender);
  void dbgSearchCRUDDblClick(ui::Component* sender);
  // Validates, keys, stamps and saves the record. A refused save keeps the
  // record being inserted or edited with what the user typed.
  void btnSaveRegClick(ui::Component* sender);
  void btnCancelRegClick(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);

  // ---- what the form launcher asked, as the hidden edits hold it ----
  // ed_CodMaster's tag: how to open the record of RequestedRecord().
  enum class TOVOpenMode { None = 0, List = -1, Edit = -2, Show = -3 };
  struct TOVOpeningRequest {
    long long record = 0;  // ed_CodMaster's hint; 0 none
    TOVOpenMode mode = TOVOpenMode::None;
    bool insertAtOnce = false;    // the frame's Tag is 1: New after the first search
    bool closeAfterSave = false;  // opened from a lookup's add button
  };
  TOVOpeningRequest ov_OpeningRequest() const;

  // The hidden edit of that name; throws std::logic_error when there is none.
  ui::Edit& stateEdit(const char* name) const;

  // ---- the record's key ----
  // The key columns of the screen's table, in key order, lower case, as the
  // session's key cache holds them; ed_PK alone when the cache has none.
  std::vector<std::string> ov_KeyColumns() const;
  // Sets the record query's key parameters from the grid query's current
  // row: ":table_pk" takes the first key column, ":table_pk2", ":table_pk3"
  // ... the next ones where the record query has them.
  void ov_SetRecordKey();
  // Whether the grid query's current row is one the screen's fixed filter
  // (the company's scope among it) lists, asked of the database by its key.
  // A row from anywhere else is refused with a message: nothing is opened,
  // changed or deleted through it.
  bool ov_CurrentRowInScope();
  // The title without the record's key suffix.
  void ov_DefaultTitleForm();
  // Captions and the button layout for the session language and the grid
  // hint's "model-crud:" (RecordLayout.cpp).
  void ov_UpdateLayout();

  // The grid page that holds the grid query's current row; -1 until set.
  int currentPage() const { return iCurrentPage; }
  // The first search's row limit (0 none); -1 once the first search ran.
  int firstShow() const { return iFirstShow; }
  // The grid query's first-search mark: 1 until a search applied its limit.
  int sqlSearchMasterTag = 0;

  std::vector<data::DataSet*> ownedDataSets() override { return {&sqlSearchMaster, &sqlMaster}; }

  // ---- queries on the session connection ----
  data::Query sqlSearchMaster;  // the grid's rows
  data::Query sqlMaster;        // the record on the record tab, opened by key

 protected:
  // Closes the session's popup lookup form when it is open: every action
  // taken for the user starts with it.
  void ov_CloseLookUpLite();
  // The start of New, Edit and Delete: closes the popup lookup form and
  // checks the user's right at `position` (2 insert, 3 edit, 4 delete) on
  // the screen's table. A refusal shows its message and offers the
  // superior's release; false when neither let the action go on.
  bool ov_TableActionAllowed(int position);
  // Editing steps shared by the handlers (RecordEditing.cpp).
  void ov_ShowRecordTab();
  void ov_ShowSearchTab();
  // The grid again on the page that held the row, or a new search when
  // there is none.
  void ov_ReturnToGrid();
  // Saves the record query's pending row; false when the database refused it.
  // A screen whose other rows go with the record saves them here too.
  virtual bool ov_ApplyMasterRecord();
  // Tells the record tab's block container its width before the blocks are
  // laid out, and the search tab's grid its width before the not-found panel
  // is centred on it.
  void ov_FitRecordArea();
  void ov_FitTitleIcons();
  // The screen is being freed: its handlers leave the going components be.
  bool freeing() const { return freeing_; }

  // Shows a database error of either query; the failed operation stops.
  data::PostErrorAction sqlMasterError(data::DataSet& dataSet, const data::DatabaseError& error);
  data::PostErrorAction sqlSearchMasterError(data::DataSet& dataSet,
                                             const data::DatabaseError& error);

 private:
  bool freeing_ = false;
  // ---- per-screen state of the record operations ----
  int mX = 0, mY = 0;          // last mouse press on the grid
  int iFirstShow = -1;         // row limit of the first search; -1 once done
  bool bSaveMasterPK = false;  // the key was fetched at New
  bool bActions = false;       // the grid carries action buttons
  bool bModelCrud1 = false, bModelCrud2 = false, bModelCrud3 = false;
  bool bSearchComplete = false;
  bool bPaged = false;
  // Rows an unpaged grid's query reads at a time: the browser's first window.
  static constexpr int kRowsReadAtOnce = 100;
  bool countHooked_ = false;         // the grid's count shows the record count
  bool recordCountPending_ = false;  // the search's record count is still to be shown
  void ov_ReadRowsOnDemand(ui::DBGrid& grid);
  void ov_ShowRecordCount();
  std::string cFilters;  // the quick search's text for the next search
  // The grid query without any search's conditions and order, kept from the
  // first search on.
  std::string cSearchBase;
  bool bSearchBaseKept = false;
  // The key values (every key column) of the record this screen inserted in
  // early-key mode; Cancel removes only that row.
  std::vector<std::pair<std::string, data::Value>> earlySavedKey_;
  std::string cTemp2;
  int iCurrentPage = -1;  // grid page to show again; -1 none
  std::string cBTN_SEARCH_CAPTION, cBTN_NEW_CAPTION, cBTN_EDIT_CAPTION, cBTN_DEL_CAPTION,
      cBTN_SAVE_CAPTION, cBTN_CANCEL_CAPTION, cBTN_OPTIONS_CAPTION;

  // ---- creation steps (RecordCreation.cpp) ----
  void ov_FillSearchCombos();
  void ov_PrepareGridHint();
  void ov_ExpandSqlTemplate();
  void ov_PrepareGrids();
  void ov_RemoveGridSettingsMarker();
  // ---- the rules of the states (RecordStates.cpp) ----
  // Enables, shows and hides the buttons, icon labels, quick search and
  // search tab for searching (browse) or not (edit, insert).
  void ov_ApplyStateRules(bool searching);
  void ov_ShowRecordKeyInTitle();
  void ov_SetCurrentPage();
};

// Registers the record frames' definitions and the root frame class; once
// at start, after the platform's classes.
void registerRecordFrames();

}  // namespace records
