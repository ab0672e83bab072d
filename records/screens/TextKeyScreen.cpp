/*
 * Screen for a table with a text key: on creation its record query selects one row by :table_pk,
 * its grid lists the key and the description, and the user can search by code or by description.
 */
#include "records/screens/TextKeyScreen.h"

#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadT040001::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadT040001>("TfrmCadT040001", "records/screens/TextKeyScreen.form")
          .build();
  return info;
}

void TfrmCadT040001::UniFrameCreate(ui::Component* sender) {
  ov_PrepareScreen(*this,
                   " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] "
                   "SELECT  tab.[[pk]] ,         tab.descricao  FROM [[table]] tab ",
                   {}, "tab.descricao");
  TfrmBaseCRUD::UniFrameCreate(sender);
  // No caption is passed here, unlike the receipts screen, because this grid query does not rename
  // its key column to CÓDIGO.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRIÇÃO", "tab.descricao");
}

}  // namespace records
