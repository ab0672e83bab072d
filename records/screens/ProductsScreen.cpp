/*
 * Registers the products screen and builds it through ov_CreateKeyAndTextScreen. The grid columns
 * are the description and both prices, and the description is the text search. An empty second
 * search field is then added.
 */
#include "records/screens/ProductsScreen.h"

#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadPRODUTOS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadPRODUTOS>("TfrmCadPRODUTOS", "records/screens/ProductsScreen.form")
          .build();
  return info;
}

void TfrmCadPRODUTOS::UniFrameCreate(ui::Component* sender) {
  ov_CreateKeyAndTextScreen(*this, sender, "tab.descricao , tab.valor_compra, tab.valor_venda",
                            "DESCRICAO", "tab.descricao");
  ov_AddSearchField(*this, "cbxSearchCRUDField2", "", "");
}

}  // namespace records
