/*
 * Registers the suppliers record screen with its form definition. On creation it passes a template
 * with a detail query for a single record and, after the "[grid]" marker, a grid query of code and
 * name. Then it runs the base creation and offers code and name as search fields.
 */
#include "records/SuppliersScreen.h"

#include "records/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadFORNECEDORES::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadFORNECEDORES>("TfrmCadFORNECEDORES", "records/SuppliersScreen.form")
          .build();
  return info;
}

void TfrmCadFORNECEDORES::UniFrameCreate(ui::Component* sender) {
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]] as \"CÓDIGO\", tab.nome ,         [[allpks]]  FROM  "
      "[[table]] tab ");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "NOME ", "tab.nome");
}

}  // namespace records
