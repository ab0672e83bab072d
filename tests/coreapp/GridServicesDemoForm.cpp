/*
 * Opens five queries on the session connection, each bound to its named data source, but only
 * after the browser first reports its size, so the grids are built once the device is known.
 * Creation runs the first-connection processing and looks up five tables' primary keys. Each
 * resize stores the size and updates the screen. The first resize also opens the queries, renders
 * the purchases grid's page bar from its hint, marks the clients action column as HTML, updates
 * all grids and writes "ready". Cell drawing, column sorting and CSV or HTML export are passed to
 * the service data module.
 */
#include "tests/coreapp/GridServicesDemoForm.h"

#include <string>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Session.h"
#include "tests/coreapp/FindControl.h"
#include "toolkit/GridPageBar.h"
#include "toolkit/LayoutPasses.h"

namespace coreapp {

TfrmGridServicesDemo::TfrmGridServicesDemo(ui::Component* owner) : ui::Form(owner) {}

const ui::ClassInfo& TfrmGridServicesDemo::staticClassInfo() {
  using T = TfrmGridServicesDemo;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmGridServicesDemo", &ui::Form::staticClassInfo())
          .definition("tests/coreapp/untGridServicesDemo.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormScreenResize", &T::UniFormScreenResize)
          .handler("dbgDrawColumnCell", &T::dbgDrawColumnCell)
          .handler("dbgClientsColumnSort", &T::dbgClientsColumnSort)
          .handler("btnExportCsvClick", &T::btnExportCsvClick)
          .handler("btnExportHtmlClick", &T::btnExportHtmlClick)
          .build();
  return info;
}

[[maybe_unused]] const bool gridServicesRegistered =
    (ui::RegisterClass(TfrmGridServicesDemo::staticClassInfo()), true);

// Replaces any query the slot already held, and binds the data source before the query is opened.
void TfrmGridServicesDemo::open(std::unique_ptr<data::Query>& query, const char* source,
                                const char* sql) {
  query = std::make_unique<data::Query>(&core::mm()->SQLConn);
  query->SetSQL(sql);
  findControl<ui::DataSourceComponent>(*this, source).SetDataSet(query.get());
  core::dm_ov()->ov_OpenQuery(*query, false);
}

void TfrmGridServicesDemo::UniFormCreate(ui::Component*) {
  core::dm_ov()->ov_ProcessFirstConnection(false);
  // The key columns the grids hide, as the record screens look them up.
  for (const char* table : {"movcaixa", "fornecedores", "feriados", "clientes", "compras"})
    core::dm_ov()->ov_GetPrimaryKey(table);
}

// The browser reports its size: the device flags follow it, and the grids
// are opened once the device is known.
void TfrmGridServicesDemo::UniFormScreenResize(ui::Component*, ui::EventArgs& args) {
  core::Tmm* m = core::mm();
  m->varI_ScreenWidth = static_cast<int>(base::parseInt(args.param("width")).value_or(0));
  m->varI_ScreenHeight = static_cast<int>(base::parseInt(args.param("height")).value_or(0));
  core::dm_ov()->ov_ScreenUpdate(false);
  // A non-null clients_ means the grids were already opened, so every later resize stops after the
  // screen update.
  if (clients_) return;
  open(cash_, "dsCash", "select codigo, data, caixa_id, saldo_ini from movcaixa order by codigo");
  open(suppliers_, "dsSuppliers", "select * from fornecedores order by codigo");
  open(holidays_, "dsHolidays",
       "select codigo, descricao, facultativo from feriados order by codigo");
  open(clients_, "dsClients",
       "select codigo, nome, cnpj_cpf, fone1, date_update,"
       " '<button class=\"ov-action\">Editar</button>' as ovAction_Actions"
       " from clientes order by codigo");
  open(purchases_, "dsPurchases",
       "select codigo, codiforn, dtcadastro from compras order by codigo");
  auto& purchases = findControl<ui::DBGrid>(*this, "dbgPurchases");
  const std::string hint = purchases.Hint;
  toolkit::ov_RenderPaginator(this, &purchases, hint, "");
  // The action column's buttons are the query's HTML, declared so here.
  auto& clients = findControl<ui::DBGrid>(*this, "dbgClients");
  // If the grid has no such column, nothing is marked.
  if (ui::DBGridColumn* action = clients.Columns().Find("ovAction_Actions")) action->Html = true;
  toolkit::ov_DBGridUpdateAll(this, false, false, true);
  findControl<ui::Label>(*this, "labReady").Caption = "ready";
}

void TfrmGridServicesDemo::dbgDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  // Passes the column being drawn and its cell attributes, both taken from the grid that raised
  // the event.
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

void TfrmGridServicesDemo::dbgClientsColumnSort(ui::Component* sender, ui::EventArgs& args) {
  // Any direction other than exactly "DESC", including a missing one, sorts ascending.
  core::dm_ov()->ov_GridSortColumn(dynamic_cast<ui::DBGrid*>(sender), args.param("field"),
                                   args.param("direction") != "DESC");
}

void TfrmGridServicesDemo::btnExportCsvClick(ui::Component*) {
  // Both export buttons export dbgExport; only the format differs.
  core::dm_ov()->ov_DBGridExport(&findControl<ui::DBGrid>(*this, "dbgExport"), core::etCSV);
}

void TfrmGridServicesDemo::btnExportHtmlClick(ui::Component*) {
  core::dm_ov()->ov_DBGridExport(&findControl<ui::DBGrid>(*this, "dbgExport"), core::etHTML);
}

}  // namespace coreapp
