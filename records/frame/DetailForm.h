// TfrmBaseCRUDDetail: the modal form that lists and maintains the rows of a
// detail table belonging to one record of a master record screen (a
// client's vehicles, say). Its grid holds every detail row of the master
// record, bound to the master's code; New, Edit, Delete, Save and Cancel
// work on the record query as the record screen's do, and Save stores the
// row in a transaction of its own.
//
// The master screen calls ov_PrepareDetailForm, then shows the session's
// instance of the concrete detail form modally. A concrete form brings its
// record controls (bound to dsMaster) and may set ed_Where_Search,
// ed_Order_Search and sqlMaster's SQL template before this create handler.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/DataSetOwner.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace ui {
class Edit;
}

namespace records {

class TfrmBaseCRUD;

class TfrmBaseCRUDDetail : public ui::Form, public core::DataSetOwner {
 public:
  explicit TfrmBaseCRUDDetail(ui::Component* owner);
  ~TfrmBaseCRUDDetail() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // Copies the session's detail contract into the hidden edits, expands the
  // SQL template and lists the master record's detail rows
  // (DetailFormCreation.cpp).
  void UniFormCreate(ui::Component* sender);
  // The layout passes over the form and its record blocks.
  void UniFormBeforeShow(ui::Component* sender);
  // The form comes in at the top of the screen and slides to its centre.
  void UniFormShow(ui::Component* sender);
  // Translates the form into the session's language.
  void UniFormReady(ui::Component* sender);
  // Esc closes the form, unless a row is being edited.
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void UniFormDestroy(ui::Component* sender);
  // The record's state drives the buttons, labels and state text; also
  // fired by the master record's copy (DetailFormStates.cpp).
  void dsMasterStateChange(ui::Component* sender);
  void dsMasterDataChange(ui::Component* sender);
  // The list's state shows the grid, or the not-found panel while it is
  // empty.
  void dsSearchMasterStateChange(ui::Component* sender);
  void btnNewRegClick(ui::Component* sender);
  void btnEditRegClick(ui::Component* sender);
  void dbgSearchCRUDDblClick(ui::Component* sender);
  // A column title's click sorts the listed rows; each cell is drawn by the
  // grid's column directives.
  void dbgSearchCRUDColumnSort(ui::Component* sender, ui::EventArgs& args);
  void dbgSearchCRUDDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  // Keys, stamps and stores the row; a refused row stays in the form with
  // what the user typed.
  void btnSaveRegClick(ui::Component* sender);
  void btnCancelRegClick(ui::Component* sender);
  void btnDeleteRegClick(ui::Component* sender);
  // On the record page back to the list; on the list the form slides out
  // and closes.
  void btnCloseFormClick(ui::Component* sender);
  // The options menu (export) under the button.
  void btnOptionsClick(ui::Component* sender);
  void pgBaseCadControlChangeValue(ui::Component* sender);
  void timerCloseTimer(ui::Component* sender);
  // The row action column's options button: every listed row exported as
  // xlsx, HTML, XML or CSV.
  void Excel1Click(ui::Component* sender);
  void Html1Click(ui::Component* sender);
  void Xml1Click(ui::Component* sender);
  void Xml2Click(ui::Component* sender);

  // Captions in the session language and the button layout the grid hint's
  // "model-crud:" asks for (DetailFormLayout.cpp).
  void ov_UpdateLayout();

  ui::Edit& stateEdit(const char* name) const;
  std::vector<data::DataSet*> ownedDataSets() override {
    return {&sqlSearchMaster, &sqlMaster, &mem_MASTER};
  }

  data::Query sqlSearchMaster;  // the master record's detail rows
  data::Query sqlMaster;        // the row on the record page, opened by its key
  data::MemTable mem_MASTER;    // the master record, for controls that show its fields

 private:
  template <class T>
  T& part(const char* name) const {
    auto* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw std::logic_error(std::string("TfrmBaseCRUDDetail has no ") + name);
    return *found;
  }
  // The detail table's key columns, lower case, in key order.
  std::vector<std::string> keyColumns() const;
  // Closes the popup lookup and checks the user's right at `position` (2
  // insert, 3 edit, 4 delete) on the detail table's permission column, or on
  // the master screen's when the detail table has none of its own.
  bool ov_TableActionAllowed(int position);
  // Opens the record query on the grid's current row; false without one.
  bool openCurrentRow();
  void showRecordPage();
  void showListPage();
  bool reopenList();
  // Expands the SQL template into the record and grid queries and lists the
  // rows; false when the form cannot list them.
  bool ov_PrepareQueries();
  // Fits the title bar and the button column to the layout.
  void ov_SetBarGeometry();
  // Slides the form up out of view over `duration` ms; the timer closes it.
  void ov_SlideOutAndClose(int duration);
  // The top that centres the form on the screen.
  int centredTop() const;

  bool freeing_ = false;
  int slideTop_ = 0;      // where the create's slide takes the window
  int iFirstShow = 0;     // the grid's first-show count (kept, not used here)
  bool bActions = false;  // the grid query carries action buttons
  bool bModelCrud1 = false, bModelCrud2 = false, bModelCrud3 = false;
  bool bPaged = true;
  std::string cBTN_SEARCH_CAPTION, cBTN_NEW_CAPTION, cBTN_EDIT_CAPTION, cBTN_DEL_CAPTION,
      cBTN_SAVE_CAPTION, cBTN_CANCEL_CAPTION, cBTN_OPTIONS_CAPTION;
  // The master screen's table (its permission column), read at creation.
  std::string cMasterTable;
};

// Selects the master screen's current grid row for a detail form: its code,
// or 0 or less (after "Selecione um registro válido.") when no valid row is
// chosen. On a valid row the master's record query holds that record and
// the session's detail contract names the detail table, its foreign-key
// column, the master code and the title.
int ov_PrepareDetailForm(TfrmBaseCRUD& pForm, const std::string& pTable_Detail,
                         const std::string& pCode_ID_Field, const std::string& pTitle);

void registerDetailForm();

}  // namespace records
