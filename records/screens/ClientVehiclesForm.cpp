/*
 * The vehicles detail form, before the base detail create, clears the fixed filter and order and
 * sets a template whose grid shows the plate, car description and active flag beside edit and
 * delete buttons. It also lays out the grid's columns.
 */
#include "records/screens/ClientVehiclesForm.h"

#include "core/GenericModalForm.h"
#include "platform/ui/Controls.h"

namespace records {

const ui::ClassInfo& TfrmCadCLIENTES_VEICULOS::staticClassInfo() {
  using T = TfrmCadCLIENTES_VEICULOS;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadCLIENTES_VEICULOS", &TfrmBaseCRUDDetail::staticClassInfo())
          .definition("records/screens/ClientVehiclesForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .build();
  return info;
}

void TfrmCadCLIENTES_VEICULOS::UniFormCreate(ui::Component* sender) {
  stateEdit("ed_Where_Search").Text.clear();
  stateEdit("ed_Order_Search").Text.clear();
  // The list shows the car by its description, and each row its own edit
  // and delete buttons.
  sqlMaster.Close();
  // The LEFT JOIN keeps a vehicle whose car row is missing; the record query has no key condition.
  sqlMaster.SetSQL(
      " SELECT [[fields]]     FROM [[table]] tab [grid] SELECT tab.placa as Placa, c.descricao "
      "as Veiculo, tab.ativo as Ativo, [[allpks]],   [[grid-btn:edit]] [[grid-btn:delete]]  "
      "FROM [[table]] tab LEFT JOIN carros c ON c.codigo = tab.codicarro ");
  // Ativo shows as a checkbox over S and N; without dbgSearchCRUD, the hint is skipped.
  if (auto* grid = dynamic_cast<ui::Control*>(FindComponent("dbgSearchCRUD")))
    grid->Hint =
        "[[fieldmasks:grid-resize|placa[[title:Placa|width:110 "
        "mobile:80]];veiculo[[title:Veículo]];"
        "ativo[[title:Ativo|checkbox:S;N|titlealign:c|align:c|width:80 mobile:50]];]]";
  TfrmBaseCRUDDetail::UniFormCreate(sender);
}

TfrmCadCLIENTES_VEICULOS* frmCadCLIENTES_VEICULOS() {
  return core::sessionDialog<TfrmCadCLIENTES_VEICULOS>();
}

}  // namespace records
