/*
 * Sets up the companies screen's SQL template and search fields and guards its delete. The
 * constructor binds sqlGeneric to the session's connection. The delete handler uses that query to
 * count, table by table, the rows that still refer to the chosen company. It hands over to the
 * base delete only when the key is not 1 and no counted table has rows. A failed catalogue lookup
 * or a failed count ends the handler without deleting.
 */
#include "records/screens/CompaniesScreen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Controls.h"
#include "records/frame/ReferringTables.h"
#include "records/screens/BusinessScreens.h"

namespace records {
namespace {

constexpr const char* kHeadOffice = "Não Posso Excluir a Matriz! ";
constexpr const char* kInUse = "Não Posso Excluir a Empresa. Houve Movimentação! ";

// Yields null when core::mm() returns none, rather than dereferencing it.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

}  // namespace

TfrmCadEMPRESAS::TfrmCadEMPRESAS(ui::Component* owner)
    : TfrmBaseCRUD(owner), sqlGeneric(sessionConnection()) {
  sqlGeneric.SetName("sqlGeneric");
}

const ui::ClassInfo& TfrmCadEMPRESAS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadEMPRESAS>("TfrmCadEMPRESAS", "records/screens/CompaniesScreen.form")
          .handler("btnDeleteRegClick", &TfrmCadEMPRESAS::btnDeleteRegClick)
          .build();
  return info;
}

void TfrmCadEMPRESAS::UniFrameCreate(ui::Component* sender) {
  ov_PrepareScreen(
      *this,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]] as \"CÓDIGO\", tab.descricao as fantasia ,    tab.Fone1 , "
      "tab.descrifone1 ,    tab.email ,    tab.cep ,    tab.endereco , tab.numero ,     "
      "cidades.descricao as cidade ,    ufs.descricao as uf ,         [[allpks]]  FROM  "
      "empresas  tab  LEFT JOIN ufs ufs ON ufs.codigo = tab.codiuf  LEFT JOIN cidades "
      "cidades ON cidades.codigo = tab.codicidade ");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this));
  // The companies' name is their description (the table has no "nome"),
  // listed as "fantasia": the search finds the column's type by that name.
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "NOME ou FANTASIA", "tab.descricao as fantasia");
  // An empty second search field, the same way the products screen fills that slot.
  ov_AddSearchField(*this, "cbxSearchCRUDField2", "", "");
}

void TfrmCadEMPRESAS::btnDeleteRegClick(ui::Component* sender) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // The grid's key is also left in the module's varI_Temp1; e.g. selecting company 7 leaves 7
  // there whatever happens next.
  m.varI_Temp1 = static_cast<int>(ov_GridKeyAsInteger(*this));
  const int key = m.varI_Temp1;
  // Company 1 is refused with the head-office message before any table is counted.
  if (key == 1) {
    dm.ov_ShowMessage(kHeadOffice, "info", 360, 360);
    return;
  }
  if (key > 0) {
    // Purchases and clients first, then every other table the catalogue
    // knows to refer to companies: the base delete would take their rows
    // with the company.
    TOVReferringColumns referring = {{"compras", "codiemp"}, {"clientes", "codiemp"}};
    // An empty result from the catalogue ends the handler with nothing deleted. Otherwise each
    // reported link is added only if it is not listed yet, comparing table and column
    // case-insensitively, so COMPRAS/CODIEMP from the catalogue does not repeat compras/codiemp.
    if (const auto found = ov_GetFKTables("empresas")) {
      for (const auto& link : *found)
        if (std::none_of(referring.begin(), referring.end(), [&](const auto& known) {
              return base::iequals(known.first, link.first) &&
                     base::iequals(known.second, link.second);
            }))
          referring.push_back(link);
    } else {
      return;
    }
    for (const auto& [table, column] : referring) {
      // The names are spliced into the SQL text, so a table or column that is not a plain
      // identifier is skipped rather than counted.
      if (!data::IsPlainIdentifier(table) || !data::IsPlainIdentifier(column)) continue;
      sqlGeneric.Close();
      sqlGeneric.SetSQL(" Select Count(*) as TotReg from " + table + "  Where " + column +
                        " = :codiemp");
      sqlGeneric.ParamByName("codiemp").SetAsInteger(key);
      // A failed count query stops the delete.
      if (!dm.ov_OpenQuery(sqlGeneric, true)) return;
      const long long rows = sqlGeneric.FieldByName("TotReg").AsInteger();
      // The first table with rows ends the loop; e.g. 3 rows in clientes shows the in-use message
      // followed by "Tabela: clientes".
      if (rows > 0) {
        dm.ov_ShowMessage(std::string(kInUse) + "Tabela: " + base::asciiLower(table), "info", 360,
                          360);
        return;
      }
    }
  }
  // Keys of 0 or below also reach this line, since they skip the counting.
  TfrmBaseCRUD::btnDeleteRegClick(sender);
}

}  // namespace records
