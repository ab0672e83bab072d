/*
 * The cities screen's create handler sets a template ordered by city name with a paginated grid.
 * Its state handler shows the IBGE code block only in a pt_BR session, then lays the blocks out
 * again.
 */
#include "records/screens/CitiesScreen.h"

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/ui/Controls.h"
#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadCIDADES::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadCIDADES>("TfrmCadCIDADES", "records/screens/CitiesScreen.form")
          .handler("dsMasterStateChange", &TfrmCadCIDADES::dsMasterStateChange)
          .build();
  return info;
}

void TfrmCadCIDADES::UniFrameCreate(ui::Component* sender) {
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk-show]],    tab.Descricao,    tab.Uf   FROM  [[table]]  tab ",
      {}, "tab.descricao",
      "[[fieldmasks:grid-resize|model-crud:2(btns-cls:ButtonGray)|grid-paginator:"
      "center|codigo[[align:c]];]]");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CIDADE", "tab.descricao");
}

void TfrmCadCIDADES::dsMasterStateChange(ui::Component* sender) {
  TfrmBaseCRUD::dsMasterStateChange(sender);
  // The base handler runs first; while the frame is being freed, its parts are left alone.
  if (freeing()) return;
  const core::Tmm* m = core::mm();
  auto& ibge = part<ui::Control>("ovBlock40");
  // Without a main module the block is hidden, as it is in any language other than pt_BR.
  ibge.Enabled = m && m->CONFIG_LANGUAGE == "pt_BR";
  ibge.Visible = ibge.Enabled;
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

}  // namespace records
