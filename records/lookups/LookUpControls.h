// The lookup group of a lookup edit, made at run time from its directive:
// the code edit, the extra edit, the search and add buttons, the lookup
// query "LKP_" + table part that reads the looked-up row by its key and its
// data source "dsLkp_" + table part, to which the lookup edit and its
// companion edits are bound. The lookup pass also does the form's general
// chores (label fonts, masked edits, lookup button classes).
#pragma once

#include <string>

#include "platform/data/Query.h"
#include "platform/ui/Component.h"
#include "platform/ui/DBControls.h"

namespace records {

// A query a form owns as a component, so that it is found by name like the
// form's other parts; answers to the class name "TFDQuery".
class TOVLookUpQuery : public ui::Component, public ui::DataSetHolder {
 public:
  explicit TOVLookUpQuery(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
  data::DataSet* heldDataSet() override { return &query; }
  data::Query query;
};

// The lookup fields' keys, once at start: each field names its search
// button ("opener") and the hint of the keys that press it ("openerHint"),
// which the browser's js/ov-lookup-keys.js acts on.
void registerLookUpKeys();

// The first pass of the lookup pass over pForm: general chores and every
// lookup group. A second run makes nothing twice.
void ov_BuildLookUpGroups(ui::Component& pForm);

// The parts of the lookup group of lookup edit L on pForm (null when
// missing): code edit, extra edit, search and add buttons, lookup query.
struct TOVLookUpGroup {
  ui::DBEdit* edit = nullptr;
  ui::DBEdit* code = nullptr;
  ui::DBEdit* extra = nullptr;
  ui::Component* searchButton = nullptr;
  ui::Component* addButton = nullptr;
  data::Query* query = nullptr;
  std::string tablePart;  // as the edit's name spells it
};
TOVLookUpGroup ov_LookUpGroupOf(ui::Component& pForm, ui::Component& lookUpEdit);

// The query of a form named name: a lookup query component, or one of the
// queries the form keeps as members (core::DataSetOwner); null when none.
data::Query* ov_FormQuery(ui::Component& pForm, std::string_view name);

// The data source a lookup's "ds:" names ("" the form's dsMaster; "dm.ds"
// a data source of the session's data module dm); null when missing.
data::DataSource* ov_LookUpMasterSource(ui::Component& pForm, const std::string& dsName);

}  // namespace records
