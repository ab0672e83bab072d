#include "tests/screens/TestRecordScreens.h"

#include <mutex>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

void registerTestScreenForms();

namespace screens {

void TfrmCadCLIENTES::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  SELECT    "
      "tab.[[pk]] as \"CÓDIGO\", tab.nome,    cidades.descricao as cidade ,    ufs.descricao as uf "
      ",         [[allpks]]  FROM  [[table]] tab  LEFT JOIN ufs ufs ON ufs.codigo = tab.codiuf  "
      "LEFT JOIN cidades cidades ON cidades.codigo = tab.codicidade ");
  if (const core::Tmm* m = core::mm())
    stateEdit("ed_Where_Search").Text = " tab.codiemp = " + std::to_string(m->varI_Code_Company);
  records::TfrmBaseCRUD::UniFrameCreate(sender);
  if (core::tdm_ov* dm = core::dm_ov()) {
    const std::string key = "tab." + base::trim(stateEdit("ed_PK").Text) + " as \"CÓDIGO\"";
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", key, "CÓDIGO");
    dm->ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.nome", "NOME ou FANTASIA");
  }
}

const ui::ClassInfo& TfrmCadCLIENTES::staticClassInfo() {
  static const ui::ClassInfo info =
      ui::ClassBuilder<TfrmCadCLIENTES>("TfrmCadCLIENTES", &records::TfrmBaseCRUD::staticClassInfo())
          .definition("tests/screens/untCadCLIENTES.form")
          .handler("UniFrameCreate", &TfrmCadCLIENTES::UniFrameCreate)
          .build();
  return info;
}

void registerMainScreenTestScreens() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerTestScreenForms();
    ui::RegisterClass(TfrmCadCLIENTES::staticClassInfo());
  });
}

}  // namespace screens
