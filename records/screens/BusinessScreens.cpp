// The create steps the business screens share, and their registration.
#include "records/screens/BusinessScreens.h"

#include <mutex>
#include <string>

#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "records/screens/BasicTablesScreen.h"
#include "records/screens/CashMovementsScreen.h"
#include "records/screens/CitiesScreen.h"
#include "records/screens/ClientRevisionsForm.h"
#include "records/screens/ClientVehiclesForm.h"
#include "records/screens/ClientsScreen.h"
#include "records/screens/CompaniesScreen.h"
#include "records/screens/CompoundKeyScreen.h"
#include "records/screens/EmployeesScreen.h"
#include "records/screens/HolidaysScreen.h"
#include "records/screens/ProductsScreen.h"
#include "records/screens/PurchasesScreen.h"
#include "records/screens/ReceiptsScreen.h"
#include "records/screens/SuppliersScreen.h"
#include "records/screens/TextKeyScreen.h"

// Declared outside the namespace; it runs before any screen class is registered.
void registerBusinessScreenForms();

namespace records {

void ov_PrepareScreen(TfrmBaseCRUD& screen, std::string_view sqlTemplate, std::string_view where,
                      std::string_view order, std::string_view gridHint) {
  // Closed first, so the new template is set on an inactive query.
  screen.sqlMaster.Close();
  screen.sqlMaster.SetSQL(std::string(sqlTemplate));
  screen.stateEdit("ed_Where_Search").Text = std::string(where);
  screen.stateEdit("ed_Order_Search").Text = std::string(order);
  // An empty hint leaves the grid's own hint as it is. A given hint on a screen without
  // dbgSearchCRUD throws std::logic_error instead of being dropped.
  if (!gridHint.empty()) {
    auto* grid = dynamic_cast<ui::Control*>(screen.FindComponent("dbgSearchCRUD"));
    if (!grid) throw std::logic_error(screen.ClassName() + " has no dbgSearchCRUD");
    grid->Hint = std::string(gridHint);
  }
}

std::string ov_KeySearchField(const TfrmBaseCRUD& screen, std::string_view alias) {
  // The key column comes trimmed from ed_PK: " codigo " with alias "CÓDIGO" gives tab.codigo as
  // "CÓDIGO", and with no alias just tab.codigo.
  std::string field = "tab." + base::trim(screen.stateEdit("ed_PK").Text);
  if (!alias.empty()) field += " as \"" + std::string(alias) + "\"";
  return field;
}

void ov_AddSearchField(TfrmBaseCRUD& screen, const char* list, const std::string& caption,
                       const std::string& field) {
  // Without a service data module, nothing is added and no error is raised.
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_FillSearchFieldsCRUD(&screen, list, field, caption);
}

void ov_CreateKeyAndTextScreen(TfrmBaseCRUD& screen, ui::Component* sender,
                               std::string_view gridColumns, const std::string& caption,
                               const std::string& column) {
  // The grid query names the key as "CÓDIGO" and lists [[allpks]], and no filter or order is set.
  // The search fields follow the base create because the key field reads ed_PK.
  ov_PrepareScreen(
      screen,
      " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  "
      "SELECT    tab.[[pk]] as \"CÓDIGO\", " +
          std::string(gridColumns) + ",         [[allpks]]  FROM  [[table]] tab ");
  // Qualified, so the base frame's create runs even when the screen declares its own
  // UniFrameCreate.
  screen.TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(screen, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(screen, "CÓDIGO"));
  ov_AddSearchField(screen, "cbxSearchCRUDField1", caption, column);
}

long long ov_GridKeyAsInteger(const TfrmBaseCRUD& screen) {
  const data::Query& grid = screen.sqlSearchMaster;
  // An inactive or empty grid, or a key column the grid lacks, leaves no field, and parsing the
  // empty text gives 0. A key text of "12" gives 12, and a non-numeric one gives 0.
  const data::Field* key = grid.Active() && !grid.IsEmpty()
                               ? grid.FindField(base::trim(screen.stateEdit("ed_PK").Text))
                               : nullptr;
  return base::parseInt(key ? base::trim(key->AsString()) : "").value_or(0);
}

void registerBusinessScreens() {
  static std::once_flag once;
  // std::call_once lets only the first call register, even when calls race; later calls return at
  // once.
  std::call_once(once, [] {
    registerBusinessScreenForms();
    // Each of the fifteen classes is registered after the form definitions.
    for (const ui::ClassInfo* screen : {
             &TfrmCadCIDADES::staticClassInfo(),
             &TfrmCadFERIADOS::staticClassInfo(),
             &TfrmCadBasics::staticClassInfo(),
             &TfrmCadEMPRESAS::staticClassInfo(),
             &TfrmCadFUNCIONARIOS::staticClassInfo(),
             &TfrmCadFORNECEDORES::staticClassInfo(),
             &TfrmCadPRODUTOS::staticClassInfo(),
             &TfrmCadRECIBOS::staticClassInfo(),
             &TfrmCadMOVCAIXA::staticClassInfo(),
             &TfrmCadT040001::staticClassInfo(),
             &TfrmCadTB_COMPOUNDPK::staticClassInfo(),
             &TfrmCadCLIENTES::staticClassInfo(),
             &TfrmCadCLIENTES_VEICULOS::staticClassInfo(),
             &TfrmCadCLIENTES_REVISOES::staticClassInfo(),
             &TfrmCadCOMPRAS::staticClassInfo(),
         })
      ui::RegisterClass(*screen);
  });
}

}  // namespace records
