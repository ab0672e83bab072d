// TfrmCadRECIBOS: the receipts: who receives the payment and how much,
// for what, and who issues the receipt. The options menu prints the grid's
// current receipt through the receipt report, which the report subsystem
// installs at start (ov_SetReceiptPrinter).
#pragma once

#include <string>

#include "records/frame/BaseRecordFrame.h"

namespace records {

class TfrmCadRECIBOS : public TfrmBaseCRUD {
 public:
  using TfrmBaseCRUD::TfrmBaseCRUD;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  // "Emitir Recibo Simples": the grid's current receipt, printed.
  void EmitirReciboSimples1Click(ui::Component* sender);
};

// Prints receipt `key` of the receipts screen (whose record query selects
// one receipt by :table_pk); `title` is the clicked item's caption.
using TOVReceiptPrinter = void (*)(TfrmBaseCRUD& pReceipts, long long key,
                                   const std::string& title);

// Installs the receipt report; once at start.
void ov_SetReceiptPrinter(TOVReceiptPrinter printer);

}  // namespace records
