/*
 * Registers the products record screen with its form definition. On creation it passes one
 * template holding a detail query for a single record and, after the "[grid]" marker, the grid
 * query with code, description and both prices, then runs the base creation and adds the search
 * fields.
 */
#include "records/ProductsScreen.h"

#include "records/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadPRODUTOS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadPRODUTOS>("TfrmCadPRODUTOS", "records/ProductsScreen.form").build();
  return info;
}

void TfrmCadPRODUTOS::UniFrameCreate(ui::Component* sender) {
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]] as \"CÓDIGO\", tab.descricao , tab.valor_compra, "
      "tab.valor_venda,         [[allpks]]  FROM  [[table]] tab ");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRICAO", "tab.descricao");
  // The second search box gets one entry with an empty caption and an empty field.
  ov_AddSearchField(*this, "cbxSearchCRUDField2", "", "");
}

}  // namespace records
