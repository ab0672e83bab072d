// TfrmReportReciboSimples: the simple receipt, one `recibos` row printed as
// a receipt (number, amount, place and date, payer, amount in words, what
// it refers to, issuer, signature line), shown in its own window. The
// receipts screen prints it through ov_PrintReciboSimples.
#pragma once

#include <string>

#include "reports/print/BaseReport.h"

namespace records {
class TfrmBaseCRUD;
}

namespace reports {

class TfrmReportReciboSimples : public TfrmBaseReport {
 public:
  using TfrmBaseReport::TfrmBaseReport;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The amount in words, for a receipt of more than zero.
  void RLBand1BeforePrint(ui::Component* sender);
  // Both amount texts: the value as "#,##0.00"; a value that is no number
  // stops the print with the reason.
  void RLDBText10BeforePrint(ui::Component* sender);
};

// The session's receipt window, made when it has none.
TfrmReportReciboSimples* frmReportReciboSimples();

// What the receipts screen's "Emitir Recibo Simples" does once it has the
// grid's current key: prints receipt `key` (its whole `recibos` row) in the
// session's receipt window titled caption, and waits until the window
// closes. A key of 0 or less: the session's MSG_SELECT_VALID_RECORD.
void ov_PrintReciboSimples(records::TfrmBaseCRUD& screen, long long key,
                           const std::string& caption);

// The steps of ov_PrintReciboSimples up to showing the window: the receipt
// window with its row read and its title set, or null (after the message)
// when there is nothing to print.
TfrmReportReciboSimples* ov_PrepareReciboSimples(records::TfrmBaseCRUD& screen, long long key,
                                                 const std::string& caption);

// The receipt's amount in words as the receipt prints it; empty for zero
// or less.
std::string receiptAmountInWords(double value);

}  // namespace reports
