/*
 * Prints one receipt row and loads it into the session's receipt window. ov_PrintReciboSimples
 * calls ov_PrepareReciboSimples, which checks the key and the key column, fills the common header,
 * opens SELECT * on recibos for that key and titles the window, then shows the window modally.
 * While the report prints, RLBand1BeforePrint writes the amount in words and RLDBText10BeforePrint
 * formats each amount text with the report's separators.
 */
#include "reports/print/ReceiptReport.h"

#include <regex>

#include "core/GenericModalForm.h"
#include "core/MainModule.h"
#include "core/NumberToWords.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/report/ReportControls.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/Controls.h"
#include "records/frame/BaseRecordFrame.h"
#include "reports/print/ReportOutput.h"

namespace reports {

const ui::ClassInfo& TfrmReportReciboSimples::staticClassInfo() {
  using T = TfrmReportReciboSimples;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmReportReciboSimples", &TfrmBaseReport::staticClassInfo())
          .definition("reports/print/ReceiptReport.form")
          .handler("RLBand1BeforePrint", &T::RLBand1BeforePrint)
          .handler("RLDBText10BeforePrint", &T::RLDBText10BeforePrint)
          .build();
  return info;
}

std::string receiptAmountInWords(double value) {
  // Written as !(value > 0) so NaN is rejected along with zero and negatives.
  if (!(value > 0)) return {};
  std::string words = core::ov_NumberExtension(value, core::ltpt_BR, "Real", "Reais", "R$");
  // A leading " e" is cut, keeping at most 200 characters after it.
  if (words.starts_with(" e")) words = words.substr(2, 200);
  return words;
}

void TfrmReportReciboSimples::RLBand1BeforePrint(ui::Component*) {
  const data::DataSet* rows = reportOf(*this).dataSet();
  const data::Field* value = rows ? rows->FindField("Valor") : nullptr;
  if (!value || value->IsNull()) return;
  const double amount = value->AsFloat();
  // For zero or less the label keeps the caption it already had.
  if (amount > 0) part<report::TRLLabel>("labExtenso").Caption = receiptAmountInWords(amount);
}

void TfrmReportReciboSimples::RLDBText10BeforePrint(ui::Component* sender) {
  auto* text = dynamic_cast<report::TRLDBText*>(sender);
  const report::TRLReport& rep = reportOf(*this);
  const data::DataSet* rows = rep.dataSet();
  const data::Field* field = text && rows ? rows->FindField(text->DataField) : nullptr;
  // A sender that is not a TRLDBText is left untouched.
  if (!text) return;
  if (!field || field->IsNull()) {
    // A missing or null field prints nothing instead of the design's text.
    text->printText.clear();
    return;
  }
  double amount = 0;
  // Numeric columns are read directly; any other type is parsed from its text.
  if (data::IsFloatType(field->DataType()) || data::IsIntegerType(field->DataType())) {
    amount = field->AsFloat();
  } else {
    const std::string written = field->AsString();
    try {
      amount = core::StrToFloat_Universal(written);
    } catch (const std::exception&) {
      // Printing a made-up amount on a receipt would be worse than none.
      throw report::ReportError("O valor do recibo não é um número: \"" + written + "\"");
    }
  }
  // Uses the report's separators, which ov_fortesReportPrint copies from the session format:
  // 1234.5 with ',' decimal and '.' thousands prints "1.234,50".
  text->printText =
      report::formatMaskedNumber(amount, "#,##0.00", rep.DecimalSeparator, rep.ThousandSeparator);
}

TfrmReportReciboSimples* frmReportReciboSimples() {
  return core::sessionDialog<TfrmReportReciboSimples>();
}

TfrmReportReciboSimples* ov_PrepareReciboSimples(records::TfrmBaseCRUD& screen, long long key,
                                                 const std::string& caption) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return nullptr;
  // A key of zero or less stops here, before the window is made or any query runs.
  if (key <= 0) {
    dm->ov_ShowMessage(m->MSG_SELECT_VALID_RECORD, "info", 360, 360);
    return nullptr;
  }
  // The key column comes from the catalogue; it goes into the text only
  // when it is a plain identifier.
  const std::string keyField = base::trim(screen.stateEdit("ed_PK").Text);
  // The key column is spliced into the SQL text, so only a plain identifier passes; the key value
  // itself is bound as a parameter.
  static const std::regex identifier("^[A-Za-z_][A-Za-z0-9_]*$");
  if (!std::regex_match(keyField, identifier)) {
    dm->ov_ShowError("Chave inválida para o recibo: " + base::htmlEscape(keyField), 360, 360);
    return nullptr;
  }

  // From here the form is freed on a failed open or any throw; on success the caller owns the
  // returned form.
  TfrmReportReciboSimples* form = frmReportReciboSimples();
  try {
    ov_fortesReportHeader(&screen, form);
    data::Query& query = form->sqlMaster;
    query.Close();
    // The whole row: the screen's record query names only its bound columns.
    query.SetSQL("SELECT * FROM recibos WHERE " + keyField + " = :table_pk");
    query.ParamByName("table_pk").SetValue(static_cast<std::int64_t>(key));
    // A failed open frees the window and returns null, so the caller shows nothing.
    if (!dm->ov_OpenQuery(query, true)) {
      query.Close();
      form->Free();
      return nullptr;
    }
    form->part<ui::Label>("labTitleFrm").Caption = caption;
  } catch (...) {
    form->Free();
    throw;
  }
  return form;
}

void ov_PrintReciboSimples(records::TfrmBaseCRUD& screen, long long key,
                           const std::string& caption) {
  // Closing the window frees it.
  if (TfrmReportReciboSimples* form = ov_PrepareReciboSimples(screen, key, caption))
    form->ShowModal();
}

}  // namespace reports
