/*
 * The create handler of the cash movements screen sets a template with the key, cash box and
 * opening balance in the grid. It fills a date search list before the base create, and the key and
 * cash box search lists after it.
 */
#include "records/screens/CashMovementsScreen.h"

#include <string>

#include "core/MainModule.h"
#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadMOVCAIXA::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadMOVCAIXA>("TfrmCadMOVCAIXA", "records/screens/CashMovementsScreen.form")
          .build();
  return info;
}

void TfrmCadMOVCAIXA::UniFrameCreate(ui::Component* sender) {
  const core::Tmm* m = core::mm();
  // Without a main module, the balance shows as "R$" with the mask #,##0.00.
  const std::string currency = m ? m->FormatSettings.CurrencyString : "R$";
  const std::string number = m ? m->varC_Mask_float : "#,##0.00";
  // The grid hint paints saldo_ini red below zero and black otherwise, masked as the currency
  // followed by the number mask.
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]],    tab.Caixa_ID,    tab.Saldo_Ini   FROM  [[table]]  tab ",
      {}, {},
      "[[fieldmasks:grid-resize|saldo_ini[[   cls:{<0,color-red,color-black}|   mask:" + currency +
          " " + number + "]]; ]]");
  ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "DATA", "tab.data");
  TfrmBaseCRUD::UniFrameCreate(sender);
  // Without search fields a search would list every row whatever was typed.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "ID CAIXA", "tab.caixa_id");
}

}  // namespace records
