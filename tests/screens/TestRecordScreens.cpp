#include "tests/screens/TestRecordScreens.h"

#include <chrono>
#include <mutex>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

void registerTestScreenForms();

namespace screens {

namespace {

template <class T>
const ui::ClassInfo& classOf(const char* name, const char* definition) {
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &records::TfrmBaseCRUD::staticClassInfo())
          .definition(definition)
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

}  // namespace

void TestRecordScreen::UniFrameReady(ui::Component* sender) {
  const auto start = std::chrono::steady_clock::now();
  records::TfrmBaseCRUD::UniFrameReady(sender);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
  ui::Component* owner = Owner();
  if (auto* label = owner ? dynamic_cast<ui::Label*>(owner->FindComponent("labTime")) : nullptr) {
    const std::string before = label->Caption;
    label->Caption = "ready " + std::to_string(micros) + " " + before;
  }
}

void TfrmCadFERIADOS::UniFrameCreate(ui::Component* sender) {
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  if (core::tdm_ov* dm = core::dm_ov()) {
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.codigo", "CÓDIGO");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.descricao", "DESCRIÇÃO");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDFieldDate", "tab.data", "DATA");
  }
}

void TfrmCadFERIADOSActions::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
      "tab.[[pk]], tab.data, tab.descricao, tab.facultativo,        [[grid-btn:edit]]  "
      "[[grid-btn:delete]]  [[grid-btn:options]]  FROM [[table]] tab ");
  part<ui::Control>("dbgSearchCRUD").Hint =
      "[[fieldmasks:grid-resize|model-crud:3(btns:nobg)(search:full)|]]";
  TfrmCadFERIADOS::UniFrameCreate(sender);
}

void TfrmCadFUNCIONARIOS::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  SELECT    "
      "tab.[[pk]] as \"CÓDIGO\", tab.nome,          [[allpks]]  FROM  [[table]] tab ");
  if (const core::Tmm* m = core::mm())
    stateEdit("ed_Where_Search").Text = " tab.codiemp = " + std::to_string(m->varI_Code_Company);
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  if (core::tdm_ov* dm = core::dm_ov()) {
    const std::string key = "tab." + base::trim(stateEdit("ed_PK").Text);
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", key + " as \"CÓDIGO\"", "CÓDIGO");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.nome", "NOME");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField2", "", "");
  }
}

const ui::ClassInfo& TfrmCadFERIADOS::staticClassInfo() {
  return classOf<TfrmCadFERIADOS>("TfrmCadFERIADOS", "tests/screens/untCadFERIADOS.form");
}

const ui::ClassInfo& TfrmCadFERIADOSActions::staticClassInfo() {
  return classOf<TfrmCadFERIADOSActions>("TfrmCadFERIADOS", "tests/screens/untCadFERIADOS.form");
}

void TfrmCadFORNECEDORES::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  SELECT    "
      "tab.[[pk]] as \"CÓDIGO\", tab.nome ,         [[allpks]]  FROM  [[table]] tab ");
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  if (core::tdm_ov* dm = core::dm_ov()) {
    const std::string key = "tab." + stateEdit("ed_PK").Text + " as \"CÓDIGO\"";
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", key, "CÓDIGO");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.nome", "NOME ");
  }
}

const ui::ClassInfo& TfrmCadFORNECEDORES::staticClassInfo() {
  return classOf<TfrmCadFORNECEDORES>("TfrmCadFORNECEDORES",
                                      "tests/screens/untCadFORNECEDORES.form");
}

void TfrmCadCIDADES::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
      "tab.[[pk]], tab.descricao, tab.uf, tab.codiibge FROM [[table]] tab ");
  part<ui::Control>("dbgSearchCRUD").Hint =
      "[[fieldmasks:grid-resize| descricao[[title:Cidade]]; uf[[title:Estado|align:c|"
      "cls:{=RJ,ov-uf-rj,}]]; codiibge[[title:Código Ibge|mask:#,##0]]; ]]";
  records::TfrmBaseCRUD::UniFrameCreate(sender);
}

const ui::ClassInfo& TfrmCadCIDADES::staticClassInfo() {
  return classOf<TfrmCadCIDADES>("TfrmCadCIDADES", "tests/screens/untCadCIDADES.form");
}

const ui::ClassInfo& TfrmCadFUNCIONARIOS::staticClassInfo() {
  return classOf<TfrmCadFUNCIONARIOS>("TfrmCadFUNCIONARIOS",
                                      "tests/screens/untCadFUNCIONARIOS.form");
}

const ui::ClassInfo& TfrmCadBasics::staticClassInfo() {
  return classOf<TfrmCadBasics>("TfrmCadBasics", "tests/screens/untCadBasics.form");
}

namespace {

void registerScreens(const ui::ClassInfo& holidays) {
  registerTestScreenForms();
  ui::RegisterClass(holidays);
  ui::RegisterClass(TfrmCadCIDADES::staticClassInfo());
  ui::RegisterClass(TfrmCadFORNECEDORES::staticClassInfo());
  ui::RegisterClass(TfrmCadFUNCIONARIOS::staticClassInfo());
  ui::RegisterClass(TfrmCadBasics::staticClassInfo());
}

}  // namespace

void registerTestRecordScreens() {
  static std::once_flag once;
  std::call_once(once, [] { registerScreens(TfrmCadFERIADOS::staticClassInfo()); });
}

void registerMainScreenTestScreens() {
  static std::once_flag once;
  std::call_once(once, [] { registerScreens(TfrmCadFERIADOSActions::staticClassInfo()); });
}

}  // namespace screens
