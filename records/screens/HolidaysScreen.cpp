/*
 * Registers the holidays screen and gives the base frame its SQL. The grid shows code, date and
 * description, the optional flag normalised through StoredFlagSql, the type letter spelled out,
 * the key columns and three per-row buttons. The hint string sizes columns, hides them by device
 * and draws the flag as a checkbox. Search covers date, code, description and type.
 */
#include "records/screens/HolidaysScreen.h"

#include <string>

#include "core/StoredFlags.h"
#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadFERIADOS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadFERIADOS>("TfrmCadFERIADOS", "records/screens/HolidaysScreen.form")
          .build();
  return info;
}

void TfrmCadFERIADOS::UniFrameCreate(ui::Component* sender) {
  // The grid's check box is ticked by "S" alone: the yes letters sessions
  // once stored read as "S" there.
  const std::string sql =
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT      "
      "   tab.[[pk]] as \"CÓDIGO\" , tab.data,        tab.descricao as \"DESCRIÇÃO\",         " +
      core::StoredFlagSql("tab.facultativo") +
      " as facultativo,         case coalesce( tab.tipo, '' )           when 'M' then 'municipal'  "
      "         when 'E' then 'estadual'           when 'F' then 'federal'         end as Tipo,   "
      "      [[allpks]] ,        [[grid-btn:edit]]         [[grid-btn:delete]]         "
      "[[grid-btn:options]]  FROM [[table]] tab ";
  // The description column is passed in the position where the other screens pass their ordering
  // or text column.
  ov_PrepareScreen(
      *this, sql, {}, "tab.descricao",
      "[[fieldmasks:grid-resize|model-crud:3(btns:nobg)|grid-paginator:center|código[[      "
      "align:c|      visible:false mobile-v]];data[[    visible:false mobile-v]];tipo[[    "
      "visible:false mobile]];facultativo[[    checkbox:S;N|    titlealign:c|    align:c|    "
      "visible:false mobile]];]]");
  // The date search goes in before the base creation, while the text searches are added after it.
  ov_AddSearchField(*this, "cbxSearchCRUDFieldDate", "DATA", "tab.data");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRIÇÃO", "tab.descricao as \"DESCRIÇÃO\"");
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DATA", "tab.data");
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "TIPO", "tab.tipo");
}

}  // namespace records
