/*
 * Suppliers screen: registers its class with its form and, on creation, builds a key-and-text
 * screen whose text column is tab.nome, shown and searched as NOME.
 */
#include "records/screens/SuppliersScreen.h"

#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadFORNECEDORES::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadFORNECEDORES>("TfrmCadFORNECEDORES",
                                          "records/screens/SuppliersScreen.form")
          .build();
  return info;
}

void TfrmCadFORNECEDORES::UniFrameCreate(ui::Component* sender) {
  ov_CreateKeyAndTextScreen(*this, sender, "tab.nome ", "NOME ", "tab.nome");
}

}  // namespace records
