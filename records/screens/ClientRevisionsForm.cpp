/*
 * The revisions detail form sets, before the base detail create, a template whose grid joins each
 * revision to its vehicle and car and adds edit, delete and options buttons. It also clears the
 * fixed filter and order and lays out the grid's columns. The vehicle lookup is filtered by the
 * master client's code.
 */
#include "records/screens/ClientRevisionsForm.h"

#include <string>

#include "core/GenericModalForm.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

namespace records {

const ui::ClassInfo& TfrmCadCLIENTES_REVISOES::staticClassInfo() {
  using T = TfrmCadCLIENTES_REVISOES;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadCLIENTES_REVISOES", &TfrmBaseCRUDDetail::staticClassInfo())
          .definition("records/screens/ClientRevisionsForm.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("edLkpCLIENTES_VEICULOSClick", &T::edLkpCLIENTES_VEICULOSClick)
          .build();
  return info;
}

void TfrmCadCLIENTES_REVISOES::UniFormCreate(ui::Component* sender) {
  const core::Tmm& m = *core::mm();
  // The vehicle as its plate and car, at most 35 characters, in the
  // database's own concatenation.
  const std::string vehicle = core::dm_ov()->ov_GetSQL(m.CONFIG_DATABASE_FIREDAC, "cmd_concat", 0,
                                                       0, "v.placa,' ',c.descricao:35");
  sqlMaster.Close();
  // The record query has no key condition, and the LEFT JOINs keep revisions whose vehicle or car
  // row is missing.
  sqlMaster.SetSQL(" SELECT [[fields]]    FROM [[table]] tab  [grid]  SELECT    ( " + vehicle +
                   " ) as Veiculo , "
                   "   tab.km_revisao as Revisao, "
                   "   tab.data, "
                   "   tab.total ,"
                   "   [[allpks]], "
                   "        [[grid-btn:edit]] "
                   "        [[grid-btn:delete]] "
                   "        [[grid-btn:options]] "
                   " FROM [[table]] tab "
                   " LEFT JOIN clientes_veiculos v "
                   " ON v.codigo = tab.codiveiculo "
                   " LEFT JOIN carros c "
                   " ON c.codigo = v.codicarro ");
  stateEdit("ed_Where_Search").Text.clear();
  stateEdit("ed_Order_Search").Text.clear();
  // Unlike ov_PrepareScreen, a form without dbgSearchCRUD goes on without the hint.
  if (auto* grid = dynamic_cast<ui::Control*>(FindComponent("dbgSearchCRUD")))
    grid->Hint =
        "[[fieldmasks:grid-resize|veiculo[[title:Veículo]];revisao[[title:KM Revisão|align:r|"
        "width:110]];data[[title:Data|align:c|width:110]];total[[title:Valor Anual|align:r|"
        "width:120]];]]";
  // The base detail create comes last, after the template, filter and hint are in place.
  TfrmBaseCRUDDetail::UniFormCreate(sender);
}

void TfrmCadCLIENTES_REVISOES::edLkpCLIENTES_VEICULOSClick(ui::Component* sender) {
  // The client's code is bound, never written into the search.
  const long long client = base::parseInt(base::trim(stateEdit("ed_CodMaster").Text)).value_or(0);
  core::dm_ov()->ov_LookUpSearchFilter(sender, "codicli = :lkp_w1", "", "placa", "",
                                       {data::Value(std::int64_t{client})});
}

TfrmCadCLIENTES_REVISOES* frmCadCLIENTES_REVISOES() {
  return core::sessionDialog<TfrmCadCLIENTES_REVISOES>();
}

}  // namespace records
