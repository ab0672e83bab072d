// The receipt printed from a receipts screen over the product's seed: the
// whole row (also the columns the screen does not show), the amounts with
// the Portuguese number format, the amount in words, accents, and a print
// without a key.
#include <filesystem>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/FormLoader.h"
#include "reports/print/ReceiptReport.h"
#include "reports/print/ReportOutput.h"
#include "tests/reports/report_fixture.h"

namespace reports {
namespace {

class ReceiptTest : public ReportSessionTest {
 protected:
  // A receipts screen as the launcher opens one, listing the receipts; its
  // record query binds only the columns of its record tab.
  records::TfrmBaseCRUD* receiptsScreen() {
    m_->varC_Table_Search = " recibos ";
    m_->varC_PK_MasterTable = dm_->ov_GetPrimaryKey("recibos");
    auto* host = make<ui::Form>(nullptr, "frmHost");
    host->Show();
    auto* frame = ui::create<records::TfrmBaseCRUD>(host);
    frame->Name = "frmCadRECIBOS";
    frame->setParent(host);
    auto* edit = ui::make<ui::DBEdit>(frame);
    edit->Name = "edRECEBI_DE";
    edit->DataField = "RECEBI_DE";
    edit->setParent(dynamic_cast<ui::Control*>(frame->FindComponent("paBaseRegData1")));
    frame->fireCreate();
    frame->fireReady();
    return frame;
  }

  std::string printReceipt(int key, const std::string& name) {
    records::TfrmBaseCRUD* screen = receiptsScreen();
    TfrmReportReciboSimples* form = ov_PrepareReciboSimples(*screen, key, "Emitir Recibo Simples");
    if (!form) {
      ADD_FAILURE() << "no receipt form";
      return {};
    }
    EXPECT_EQ(std::string(form->part<ui::Label>("labTitleFrm").Caption), "Emitir Recibo Simples");
    const auto pdf = pdfPath(name);
    ov_fortesReportPrint(*form, pdf.string());
    form->Free();
    EXPECT_EQ(pdfPages(pdf), 1);
    keepForLooking(pdf);
    // As laid out, then as drawn (where letter-spaced words keep blanks).
    return squeezed(pdfText(pdf)) + " || " + squeezed(pdfText(pdf, 0, 0, true));
  }
};

TEST_F(ReceiptTest, ReceiptTwoPrintsTheWholeRowWithTheAmountInWords) {
  const std::string text = printReceipt(2, "receipt-2");
  for (const char* part :
       {"R E C I B O", "No. 2", "487,50", "FULANO DE TAL", "RUA EXEMPLO, 120 - CENTRO",
        "SERVIÇOS DE MANUTENÇÃO", "REVISÃO PERIÓDICA DO VEÍCULO", "EMPRESA EXEMPLO LTDA",
        "Cidade Exemplo, ", "Documto: 99.000.000/0001-59", "Assinatura",
        "( Quatrocentos e Oitenta e Sete Reais, e Cinquenta Centavos. )"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // Both amount texts.
  EXPECT_NE(text.find("487,50"), text.rfind("487,50"));
  // The picture of the first page, for a person to look at.
  const auto png = folder_ / "receipt-2";
  commandOutput("timeout 60 pdftoppm -png -r 60 -f 1 -l 1 '" + pdfPath("receipt-2").string() +
                "' '" + png.string() + "'");
  EXPECT_GT(std::filesystem::file_size(folder_ / "receipt-2-1.png"), 10000u);
  keepForLooking(folder_ / "receipt-2-1.png");
}

TEST_F(ReceiptTest, ThousandsAndCentsAndAZeroAmount) {
  m_->SQLConn.ExecSQL("UPDATE recibos SET valor = 1234.56 WHERE codigo = 3");
  m_->SQLConn.ExecSQL("UPDATE recibos SET valor = 0 WHERE codigo = 4");
  const std::string thousands = printReceipt(3, "receipt-3");
  EXPECT_NE(thousands.find("1.234,56"), thousands.rfind("1.234,56")) << thousands;
  EXPECT_NE(thousands.find("( Um Mil, Duzentos e Trinta e Quatro Reais, e Cinquenta e Seis "
                           "Centavos. )"),
            std::string::npos)
      << thousands;
  const std::string zero = printReceipt(4, "receipt-4");
  EXPECT_NE(zero.find("0,00"), std::string::npos);
  EXPECT_NE(zero.find("( )"), std::string::npos) << zero;
  EXPECT_EQ(receiptAmountInWords(0), "");
  EXPECT_EQ(receiptAmountInWords(-5), "");
}

TEST_F(ReceiptTest, NoKeyShowsTheMessageAndOpensNothing) {
  m_->MSG_SELECT_VALID_RECORD = "Selecione um registro válido";
  // The message form's pictures.
  std::filesystem::copy(std::filesystem::path(OV_SOURCE_DIR) / "files/images",
                        folder_ / "files/images", std::filesystem::copy_options::recursive);
  records::TfrmBaseCRUD* screen = receiptsScreen();
  session_->resetBatch();
  EXPECT_EQ(ov_PrepareReciboSimples(*screen, 0, "Emitir Recibo Simples"), nullptr);
  bool receiptOpen = false;
  for (const auto& root : session_->roots())
    receiptOpen = receiptOpen || dynamic_cast<TfrmReportReciboSimples*>(root.get());
  EXPECT_FALSE(receiptOpen);
  EXPECT_NE(session_->resetBatch().find("Selecione um registro"), std::string::npos);
}

}  // namespace
}  // namespace reports
