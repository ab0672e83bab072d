/*
 * Receipts screen: when the frame is made, it sets up the record and grid queries and search by
 * code and description. Its options menu prints the grid's current receipt through a printer
 * function that the report subsystem installs. That function is held in an atomic pointer, so
 * installing it and reading it on a click need no lock. Until a printer is installed, a click
 * shows the in-development message.
 */
#include "records/screens/ReceiptsScreen.h"

#include <atomic>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/PopupMenu.h"
#include "records/screens/BusinessScreens.h"

namespace records {
namespace {
// Null until ov_SetReceiptPrinter runs; each click reads it again with load.
std::atomic<TOVReceiptPrinter> receiptPrinter{nullptr};
}

void ov_SetReceiptPrinter(TOVReceiptPrinter printer) {
  receiptPrinter.store(printer);
}

const ui::ClassInfo& TfrmCadRECIBOS::staticClassInfo() {
  static const ui::ClassInfo info =
      ov_ScreenClass<TfrmCadRECIBOS>("TfrmCadRECIBOS", "records/screens/ReceiptsScreen.form")
          .handler("EmitirReciboSimples1Click", &TfrmCadRECIBOS::EmitirReciboSimples1Click)
          .build();
  return info;
}

void TfrmCadRECIBOS::UniFrameCreate(ui::Component* sender) {
  // The text before [grid] is the record query, which selects one row by :table_pk. The text after
  // it is the grid query, whose key column is captioned CÓDIGO; the first search field below names
  // that caption.
  ov_PrepareScreen(*this,
                   " SELECT [[fields]]    FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk [grid] "
                   "SELECT  tab.[[pk]] as \"CÓDIGO\",  tab.descricao ,         [[allpks]]  FROM "
                   "[[table]] tab ");
  TfrmBaseCRUD::UniFrameCreate(sender);
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "CÓDIGO", ov_KeySearchField(*this, "CÓDIGO"));
  ov_AddSearchField(*this, "cbxSearchCRUDField1", "DESCRIÇÃO", "tab.descricao");
}

void TfrmCadRECIBOS::EmitirReciboSimples1Click(ui::Component* sender) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& grid = part<ui::DBGrid>("dbgSearchCRUD");
  // The selected row's key is kept in the grid's Tag. Zero or below means no valid row is
  // selected, so nothing prints.
  grid.Tag = ov_GridKeyAsInteger(*this);
  if (grid.Tag <= 0) {
    dm.ov_ShowMessage(m.MSG_SELECT_VALID_RECORD, "info", 360, 360);
    return;
  }
  const TOVReceiptPrinter printer = receiptPrinter.load();
  if (!printer) {
    // No report engine in this build: say so rather than do nothing.
    dm.ov_ShowMessage(m.MSG_RESOURCE_IN_DEVELOPMENT, "info", 360, 360);
    return;
  }
  // A sender that is not a menu item, or a null sender, prints under the fixed title.
  auto* item = dynamic_cast<ui::MenuItem*>(sender);
  printer(*this, grid.Tag, item ? item->Caption : "Emitir Recibo Simples");
}

}  // namespace records
