/*
 * Builds a demo screen over a SQLite file. On creation it points the session's connection at the
 * file, creates and fills the pessoas table with 23 rows, and opens a master query on dsMaster and
 * a parameterised search query on dsSearch. UniFormReady lays out the blocks and runs the combo
 * and data-state checks once both sources are set; after that, the data-source events repeat those
 * checks on each state or data change. Buttons move, append, edit, post or cancel the master
 * record, validate a typed rule, or rerun the search with a limit of 0 or 99. labRecord shows the
 * current codigo and sexo.
 */
#include "tests/coreapp/DataStateDemoForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/DataState.h"
#include "toolkit/FormValidation.h"
#include "toolkit/LayoutEntry.h"

namespace coreapp {

TfrmDataStateDemo::TfrmDataStateDemo(ui::Component* owner) : ui::Form(owner) {}
TfrmDataStateDemo::~TfrmDataStateDemo() = default;

const ui::ClassInfo& TfrmDataStateDemo::staticClassInfo() {
  using T = TfrmDataStateDemo;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDataStateDemo", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untDataStateDemo.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("dsMasterDataChange", &T::dsMasterDataChange)
          .handler("dsSearchChange", &T::dsSearchChange)
          .handler("btnEofClick", &T::btnEofClick)
          .handler("btnLastClick", &T::btnLastClick)
          .handler("btnInsertClick", &T::btnInsertClick)
          .handler("btnEditClick", &T::btnEditClick)
          .handler("btnSaveClick", &T::btnSaveClick)
          .handler("btnCancelClick", &T::btnCancelClick)
          .handler("btnValidateClick", &T::btnValidateClick)
          .handler("btnSearchNoneClick", &T::btnSearchNoneClick)
          .handler("btnSearchAllClick", &T::btnSearchAllClick)
          .build();
  return info;
}

[[maybe_unused]] const bool dataStateRegistered =
    (ui::RegisterClass(TfrmDataStateDemo::staticClassInfo()), true);

void TfrmDataStateDemo::UniFormCreate(ui::Component*) {
  core::Tmm* m = core::mm();
  m->varI_ScreenWidth = session()->screenWidth();
  m->varI_ScreenHeight = session()->screenHeight();
  // The validation texts in the system's own language.
  m->CONFIG_LANGUAGE = "pt_BR";
  core::ov_ConfigTranslateMessages();
  // The session's own connection, so that the validation's look-ups read
  // the same table.
  m->varB_Use_FireDac = true;
  m->CONFIG_DATABASE_FIREDAC = "SQLITE";
  // The CREATE TABLE below needs this file to hold no pessoas table yet.
  m->CONFIG_DATABASE_NAME = ui::NewCacheFileName(".sqlite");
  m->DATABASE_ACTIVE.clear();
  core::dm_ov()->ov_ConnectFireDAC(m->CONFIG_DATABASE_FIREDAC, m->SQLConn, false);
  m->SQLConn.ExecSQL(
      "CREATE TABLE pessoas (codigo INTEGER PRIMARY KEY, nome VARCHAR(40), sexo CHAR(1))");
  // The recursive CTE yields i from 1 to 23. Even codes get 'F' and odd codes get 'M'; for
  // example, row 2 is 'Pessoa 2' with 'F'.
  m->SQLConn.ExecSQL(
      "INSERT INTO pessoas (codigo, nome, sexo) "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 23) "
      "SELECT i, 'Pessoa ' || i, CASE WHEN i % 2 = 0 THEN 'F' ELSE 'M' END FROM n");

  // Both queries are owned by the form through unique_ptr. The master is ordered by codigo, with
  // codigo as its key field.
  master_ = std::make_unique<data::Query>(&m->SQLConn);
  master_->SetName("sqlMaster");
  master_->SetSQL("SELECT codigo, nome, sexo FROM pessoas ORDER BY codigo");
  master_->SetKeyFields("codigo");
  master_->Open();
  findControl<ui::DataSourceComponent>(*this, "dsMaster").SetDataSet(master_.get());
  search_ = std::make_unique<data::Query>(&m->SQLConn);
  search_->SetName("sqlSearch");
  search_->SetSQL("SELECT codigo FROM pessoas WHERE codigo <= :upto");
  // The search query is not opened here; search(99) below sets its parameter and opens it.
  findControl<ui::DataSourceComponent>(*this, "dsSearch").SetDataSet(search_.get());
  // 99 is above the highest code, 23, so every row matches.
  search(99);
  toolkit::ov_RenderLayout(this, false, true, false, false, false);
}

void TfrmDataStateDemo::UniFormReady(ui::Component*) {
  core::dm_ov()->ov_ResizeBlocks(this, false, false, false);
  toolkit::ov_UpdateDBComboBox(this, true);
  toolkit::ov_DSReactiveCheck(this, &findControl<ui::DataSourceComponent>(*this, "dsMaster"));
  toolkit::ov_DSReactiveCheck(this, &findControl<ui::DataSourceComponent>(*this, "dsSearch"));
  showRecord();
}

void TfrmDataStateDemo::dsMasterStateChange(ui::Component* sender) {
  toolkit::ov_DSReactiveCheck(this, dynamic_cast<ui::DataSourceComponent*>(sender));
}

void TfrmDataStateDemo::dsMasterDataChange(ui::Component* sender, ui::EventArgs& args) {
  // A move to another record, not an edit of this one.
  if (args.param("field").empty()) toolkit::ov_UpdateDBComboBox(this, true);
  toolkit::ov_DSReactiveCheck(this, dynamic_cast<ui::DataSourceComponent*>(sender));
  showRecord();
}

void TfrmDataStateDemo::dsSearchChange(ui::Component* sender) {
  toolkit::ov_DSReactiveCheck(this, dynamic_cast<ui::DataSourceComponent*>(sender));
}

void TfrmDataStateDemo::btnEofClick(ui::Component*) {
  master_->Next();
}

void TfrmDataStateDemo::btnLastClick(ui::Component*) {
  master_->Last();
}

void TfrmDataStateDemo::btnInsertClick(ui::Component*) {
  master_->Append();
}

void TfrmDataStateDemo::btnEditClick(ui::Component*) {
  master_->Edit();
}

void TfrmDataStateDemo::btnSaveClick(ui::Component*) {
  // When validation fails, the record stays in its current state and nothing is posted.
  if (!toolkit::ov_FormValidate(this, false)) return;
  toolkit::ov_UpdateDBComboBox(this, false);
  master_->Post();
  showRecord();
}

void TfrmDataStateDemo::btnCancelClick(ui::Component*) {
  master_->Cancel();
}

void TfrmDataStateDemo::btnValidateClick(ui::Component*) {
  // The typed rule, wrapped in brackets, becomes edRule's hint; typing "x" gives "[[x]]".
  findControl<ui::Edit>(*this, "edRule").Hint =
      "[[" + findControl<ui::Edit>(*this, "edRuleText").Text + "]]";
  const bool passed = toolkit::ov_FormValidate(this, false);
  // For example, the third check, if it fails, shows "3 fail".
  findControl<ui::Label>(*this, "labResult").Caption =
      std::to_string(++validations_) + (passed ? " pass" : " fail");
}

void TfrmDataStateDemo::btnSearchNoneClick(ui::Component*) {
  search(0);
}

void TfrmDataStateDemo::btnSearchAllClick(ui::Component*) {
  search(99);
}

void TfrmDataStateDemo::search(int upTo) {
  // Closed before the parameter changes and reopened, so the query runs with the new limit. A
  // limit of 0 matches no row, because codes start at 1.
  search_->Close();
  search_->ParamByName("upto").SetValue(data::Value(static_cast<std::int64_t>(upTo)));
  search_->Open();
}

void TfrmDataStateDemo::showRecord() {
  // Leaves the label unchanged while the master query does not exist yet or is closed.
  if (!master_ || !master_->Active()) return;
  findControl<ui::Label>(*this, "labRecord").Caption =
      "codigo=" + master_->FieldByName("codigo").AsString() +
      " sexo=" + master_->FieldByName("sexo").AsString();
}

}  // namespace coreapp
