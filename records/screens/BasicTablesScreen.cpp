/*
 * The create handler of the basic-tables screen binds the code and description edits to the
 * session's column names. It locks the code edit unless the table's keys are typed, sets the
 * screen's template before the base create, and adds the two search fields after it.
 */
#include "records/screens/BasicTablesScreen.h"

#include <algorithm>
#include <string>

#include "core/MainModule.h"
#include "core/SharedTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "records/screens/BusinessScreens.h"

namespace records {

const ui::ClassInfo& TfrmCadBasics::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadBasics>("TfrmCadBasics", "records/screens/BasicTablesScreen.form")
          .build();
  return info;
}

void TfrmCadBasics::UniFrameCreate(ui::Component* sender) {
  const core::Tmm* m = core::mm();
  // Without a main module, the column names and grid titles fall back to fixed Portuguese
  // defaults, and the field labels keep their form captions.
  const std::string idName = m ? m->ARRAY_BASICS_FLD_ID_NAME : "CODIGO";
  const std::string descriptionName = m ? m->ARRAY_BASICS_FLD_DESCRIPTION_NAME : "DESCRICAO";
  const std::string idAlias = m ? m->ARRAY_BASICS_FLD_ID_ALIAS : "CÓDIGO";
  const std::string descriptionAlias = m ? m->ARRAY_BASICS_FLD_DESCRIPTION_ALIAS : "DESCRIÇÃO";

  auto& id = part<ui::DBEdit>("edID");
  auto& description = part<ui::DBEdit>("edDescription");
  id.DataField = idName;
  description.DataField = descriptionName;
  if (m) {
    part<ui::Label>("labID").Caption = m->MSG_FIELD_NAME_CODE;
    part<ui::Label>("labDescription").Caption = m->MSG_FIELD_NAME_DESCRIPTION;
  }
  // Before the base create the table is not known yet: the key stays
  // editable for the tables whose keys are typed.
  const std::string table = stateEdit("ed_Table_ItemSel").Text;
  id.ReadOnly = std::find(core::ARRAY_PK_NO_INC.begin(), core::ARRAY_PK_NO_INC.end(), table) ==
                core::ARRAY_PK_NO_INC.end();
  // A locked code edit shows grey and an editable one white.
  id.Color = id.ReadOnly ? base::Color{0x808080} : base::Color{0xFFFFFF};

  // The grid names the key under an alias, so it also lists [[allpks]]; the grid is ordered by
  // description.
  ov_PrepareScreen(*this,
                   " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk "
                   "[grid] SELECT  tab.[[pk]] as \"" +
                       idAlias + "\", tab." + descriptionName + " as \"" + descriptionAlias +
                       "\",  [[allpks]]  FROM [[table]] tab ",
                   {}, "tab." + descriptionName);
  TfrmBaseCRUD::UniFrameCreate(sender);
  // The key search field reads ed_PK, which the base create writes, so both search fields come
  // after it.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", idAlias, ov_KeySearchField(*this, idAlias));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", descriptionAlias,
                    "tab." + descriptionName + " as \"" + descriptionAlias + "\"");
}

}  // namespace records
