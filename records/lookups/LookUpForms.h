// The two lookup forms: TfrmLookUp, a centred modal dialog with a search
// field, search and clear buttons and a grid, and TfrmLookUp_Lite, a small
// borderless list that opens under the lookup edit and narrows as the user
// types. Both run the lookup statement the search prepared in the session's
// lookup contract, list the rows page by page in a grid bound to the service
// data module's sqlLookUpSearch, and leave the chosen key in
// varC_Lookup_Code ("_ESC_" when cancelled) and its description in
// varC_SelectedItem_LookUp. One instance of each per session.
#pragma once

#include <string>

#include "platform/ui/Forms.h"

namespace ui {
class DBGrid;
class Edit;
class Label;
}  // namespace ui

namespace records {

// The search and choice both forms share.
class TOVLookUpFormBase : public ui::Form {
 public:
  using ui::Form::Form;

  // Runs the search: the contract's statement under the search field's text
  // (any searched column containing it, case ignored), first page.
  void btnLkpSearchClick(ui::Component* sender);
  // Takes the grid's current row as the choice and closes the form.
  void SelectRecordInGrid();
  // A click on a column title: that column's order, then the search again.
  void gridColumnSort(ui::Component* sender, ui::EventArgs& args);
  // Cancels: "_ESC_", nothing chosen.
  void cancelChoice();
  // Whether the person's keys ended this showing, not the mouse: by choosing
  // a row (Enter or Space on it, Enter in the popup's search), after which
  // the focus goes on past the lookup, or by Escape, after which it stays
  // where the keys left it.
  bool chosenByKeys() const { return endedByKeys_ && chose_; }
  bool cancelledByKeys() const { return endedByKeys_ && !chose_; }

  virtual ui::DBGrid& grid() const = 0;
  ui::Edit& searchEdit() const;
  ui::Edit& keyEdit() const;
  ui::Label& countLabel() const;
  // The number of rows the last search found.
  long long foundRows() const { return found_; }
  // The list answers the search edit's text as it is now: a key that acts
  // on the list (Enter, Down) may come before the release of the last key
  // typed, whose search has not run yet.
  bool listAnswersSearchText() const;

 protected:
  // Sets the texts of the session language; binds the grid's paging, sort
  // and drawing.
  void prepareForm(int pageSize);
  // Opens one page of the last search.
  void loadPage(int start, int limit);
  // A row chosen by a double click, or by Enter or Space on it.
  void chooseFromGrid(const ui::EventArgs& args);
  bool endedByKeys_ = false;  // Enter, Space or Escape ended the showing
  bool chose_ = false;        // a row was chosen
  // Columns fitted to the width below this many columns.
  int fitBelow_ = 6;
  std::string cMSG_BUGERROR_RECORDS_SELECTION;
  std::string cMSG_RECORDS_FOUND;
  ui::Form* cFormModal = nullptr;

 private:
  std::string statement_;  // the last search without its order and page
  std::string order_;      // its order, made total
  std::string pattern_;    // ":lkp_s" of the last search
  std::string searched_;   // the search edit's text the last search ran for
  long long found_ = 0;
};

class TfrmLookUp : public TOVLookUpFormBase {
 public:
  using TOVLookUpFormBase::TOVLookUpFormBase;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  ui::DBGrid& grid() const override;

  void UniFormCreate(ui::Component* sender);
  void UniFormBeforeShow(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void UniFormClose(ui::Component* sender, ui::EventArgs& args);
  void UniFormDestroy(ui::Component* sender);
  void edSearchCRUD1KeyDown(ui::Component* sender, ui::EventArgs& args);
  void dbgSearchCRUDLookUpDblClick(ui::Component* sender, ui::EventArgs& args);
  void btnLkpClearClick(ui::Component* sender);
  void timerCloseTimer(ui::Component* sender);

 private:
  // The top that centres the form on the browser's screen.
  int centredTop() const;
};

class TfrmLookUp_Lite : public TOVLookUpFormBase {
 public:
  using TOVLookUpFormBase::TOVLookUpFormBase;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  ui::DBGrid& grid() const override;

  void UniFormCreate(ui::Component* sender);
  void UniFormBeforeShow(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void UniFormClose(ui::Component* sender, ui::EventArgs& args);
  void UniFormDestroy(ui::Component* sender);
  void edSearchCRUD1KeyDown(ui::Component* sender, ui::EventArgs& args);
  void edSearchCRUD1KeyUp(ui::Component* sender, ui::EventArgs& args);
  void edSearchCRUD1Exit(ui::Component* sender);
  void dbgSearchCRUDLookUpLiteDblClick(ui::Component* sender, ui::EventArgs& args);
  void dbgSearchCRUDLookUpLiteCellClick(ui::Component* sender, ui::EventArgs& args);
  void dbgSearchCRUDLookUpLiteExit(ui::Component* sender, ui::EventArgs& args);
  void btnClearLookupClick(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);
};

// The session's forms, made on first use.
TfrmLookUp* frmLookUp();
TfrmLookUp_Lite* frmLookUp_Lite();
// Closes the session's popup lookup form when it is open: every action a
// record form takes for the user starts with it.
void ov_CloseLookUpLite();
// The search window of the session that closed last in the event being run,
// or null.
const TOVLookUpFormBase* ov_LookUpClosedNow();

}  // namespace records
