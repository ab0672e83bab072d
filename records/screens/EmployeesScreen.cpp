/*
 * Builds the employees screen. The grid SQL is restricted to the session's company, and code and
 * name search fields are added after the base setup. A two-row in-memory table of situations is
 * then filled and attached to dsSituacao. The destructor detaches dsSituacao before that member is
 * destroyed. edLkpUFSEnter copies the state lookup's current value and tag into a plain edit.
 */
#include "records/screens/EmployeesScreen.h"

#include <string>

#include "core/MainModule.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "records/screens/BusinessScreens.h"

namespace records {

TfrmCadFUNCIONARIOS::TfrmCadFUNCIONARIOS(ui::Component* owner) : TfrmBaseCRUD(owner) {
  memSituacao.SetName("memSituacao");
}

TfrmCadFUNCIONARIOS::~TfrmCadFUNCIONARIOS() {
  // The list's data source outlives this member: the base frees its
  // components after it.
  if (auto* list = dynamic_cast<ui::DataSourceComponent*>(FindComponent("dsSituacao")))
    list->SetDataSet(nullptr);
}

const ui::ClassInfo& TfrmCadFUNCIONARIOS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadFUNCIONARIOS>("TfrmCadFUNCIONARIOS",
                                          "records/screens/EmployeesScreen.form")
          .handler("edLkpUFSEnter", &TfrmCadFUNCIONARIOS::edLkpUFSEnter)
          .build();
  return info;
}

void TfrmCadFUNCIONARIOS::UniFrameCreate(ui::Component* sender) {
  const core::Tmm* m = core::mm();
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]] as \"CÓDIGO\", tab.nome,          [[allpks]]  FROM  "
      "[[table]] tab ",
      m ? " tab.codiemp = " + std::to_string(m->varI_Code_Company) : std::string());
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "NOME", "tab.nome");
  ov_AddSearchField(*this, "cbxSearchCRUDField2", "", "");

  // Closing and clearing the definitions first means each run rebuilds the table from nothing
  // instead of adding fields to an open one.
  memSituacao.Close();
  memSituacao.SetCachedUpdates(false);
  memSituacao.ClearFieldDefs();
  // One character is enough for the codes E and T.
  memSituacao.AddFieldDef("codigo", data::FieldType::ftString, 1);
  memSituacao.AddFieldDef("descricao", data::FieldType::ftString, 50);
  memSituacao.CreateDataSet();
  for (const auto& [code, description] : {std::pair{"E", "EFETIVO"}, {"T", "TEMPORÁRIO"}}) {
    memSituacao.Append();
    memSituacao.FieldByName("codigo").SetAsString(code);
    memSituacao.FieldByName("descricao").SetAsString(description);
    memSituacao.Post();
  }
  // The data source is attached only after both rows are posted.
  part<ui::DataSourceComponent>("dsSituacao").SetDataSet(&memSituacao);
}

void TfrmCadFUNCIONARIOS::edLkpUFSEnter(ui::Component*) {
  const auto& lookup = part<ui::DBEdit>("edLkpUFS");
  auto& result = part<ui::Edit>("ed_lkp_teste");
  // The lookup edit shows the chosen row's field, not a text of its own.
  const data::Field* field = lookup.Field();
  // The bound field is read when there is one, and a null gives an empty text; without a field the
  // edit's own text is used.
  const std::string text =
      field ? (field->IsNull() ? std::string() : field->AsString()) : lookup.Text.str();
  // e.g. text SP with Tag 25 gives "SP Pk=25"; an empty text leaves the result edit empty rather
  // than showing " Pk=25".
  result.Text = text.empty() ? std::string() : text + " Pk=" + std::to_string(lookup.Tag);
}

}  // namespace records
