#include "tests/screens/TestRecordScreens.h"

#include <mutex>
#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"

void registerTestScreenForms();

namespace screens {

namespace {

template <class T>
const ui::ClassInfo& classOf(const char* name, const char* definition) {
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &records::TfrmBaseCRUD::staticClassInfo())
          .definition(definition)
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .build();
  return info;
}

}  // namespace

void TfrmCadCIDADES::UniFrameCreate(ui::Component* sender) {
  sqlMaster.Close();
  sqlMaster.SetSQL(
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] SELECT "
      "tab.[[pk]], tab.descricao, tab.uf, tab.codiibge FROM [[table]] tab ");
  part<ui::Control>("dbgSearchCRUD").Hint =
      "[[fieldmasks:grid-resize| descricao[[title:Cidade]]; uf[[title:Estado|align:c|"
      "cls:{=RJ,ov-uf-rj,}]]; codiibge[[title:Código Ibge|mask:#,##0]]; ]]";
  records::TfrmBaseCRUD::UniFrameCreate(sender);
}

const ui::ClassInfo& TfrmCadCIDADES::staticClassInfo() {
  return classOf<TfrmCadCIDADES>("TfrmCadCIDADES", "tests/screens/untCadCIDADES.form");
}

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
  return classOf<TfrmCadCLIENTES>("TfrmCadCLIENTES", "tests/screens/untCadCLIENTES.form");
}

void registerMainScreenTestScreens() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerTestScreenForms();
    ui::RegisterClass(TfrmCadCIDADES::staticClassInfo());
    ui::RegisterClass(TfrmCadCLIENTES::staticClassInfo());
  });
}

}  // namespace screens
