/*
 * Registers the compound-key example screen from its form. On creation it gives the base frame the
 * record and grid SQL with only the grid-resize hint, runs the base setup, then offers code and
 * description as search fields.
 */
#include "records/screens/CompoundKeyScreen.h"

#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadTB_COMPOUNDPK::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadTB_COMPOUNDPK>("TfrmCadTB_COMPOUNDPK",
                                           "records/screens/CompoundKeyScreen.form")
          .build();
  return info;
}

void TfrmCadTB_COMPOUNDPK::UniFrameCreate(ui::Component* sender) {
  // Unlike the screens that restrict by company, this passes empty values in the filter and column
  // positions, so nothing is added to the template beyond the hint.
  ov_PrepareScreen(*this,
                   " SELECT [[fields]]  FROM [[table]] tab  WHERE tab.[[pk]] = :table_pk  [grid]  "
                   "SELECT    tab.[[pk]] ,    tab.ItemDate ,    tab.Description   FROM  [[table]]  "
                   "tab ",
                   {}, {}, "[[fieldmasks:grid-resize|]]");
  TfrmBaseCRUD::UniFrameCreate(sender);
  // Without search fields a search would list every row whatever was typed.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", "tab.id");
  // Both fields go into the first search combo, searching tab.id and tab.description.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRIÇÃO", "tab.description");
}

}  // namespace records
