// The shared report form as a list report derives from it: the header
// routine's company block and "Sem Cabeçalho", the title of the chosen
// model, "page / last page" over several pages, a field the query lacks,
// an empty result, the download name, and a file that cannot be written.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/report/ReportControls.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "platform/ui/Pickers.h"
#include "reports/print/ReportOutput.h"
#include "tests/reports/jpeg_fixture.h"
#include "tests/reports/report_fixture.h"

namespace reports {
namespace {

// Form text for a list report that inherits the base report. It adds bold captions to the
// inherited column header band and a detail band of three fields bound to CODIGO, NOME and
// NAO_EXISTE. The last names a column the test query never returns, so printing has to cope with a
// field the result lacks. The first caption spells one letter by its character code.
constexpr const char* kListDefinition = R"(inherited frmReportTestList: TfrmReportTestList
  inherited RLReport: TRLReport
    inherited bandColumnHeader: TRLBand
      object labColCodigo: TRLLabel
        Left = 4
        Top = 3
        Caption = 'C'#243'digo'
        Font.Style = [fsBold]
      end
      object labColNome: TRLLabel
        Left = 90
        Top = 3
        Caption = 'Cidade'
        Font.Style = [fsBold]
      end
    end
    object bandDetailMaster: TRLBand
      BandType = btDetail
      Height = 18
      object txtCodigo: TRLDBText
        Left = 4
        Top = 1
        Width = 60
        AutoSize = False
        Alignment = taRightJustify
        DataField = 'CODIGO'
      end
      object txtNome: TRLDBText
        Left = 90
        Top = 1
        DataField = 'NOME'
      end
      object txtMissing: TRLDBText
        Left = 400
        Top = 1
        DataField = 'NAO_EXISTE'
      end
    end
  end
end
)";

// Test subclass that only supplies class info. It chains to the base report's class info and names
// the definition registered under tests/reports/list.form, so ui::create builds the base form with
// these bands added.
class TfrmReportTestList : public TfrmBaseReportDefault {
 public:
  using TfrmBaseReportDefault::TfrmBaseReportDefault;
  static const ui::ClassInfo& staticClassInfo() {
    static const ui::ClassInfo info =
        ui::ClassBuilder<TfrmReportTestList>("TfrmReportTestList",
                                             &TfrmBaseReportDefault::staticClassInfo())
            .definition("tests/reports/list.form")
            .build();
    return info;
  }
  // Returns the subclass's own info, so code that asks an instance for its class sees this
  // subclass and not the base.
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }
};

class ListReportTest : public ReportSessionTest {
 protected:
  // Registers the definition text under the same path the class info names, before any test
  // creates a form of this class.
  static void SetUpTestSuite() {
    ReportSessionTest::SetUpTestSuite();
    ui::registerDefinition("tests/reports/list.form", kListDefinition);
  }

  // The calling screen: the model list with its caption chosen and the two
  // check boxes of the report options.
  ui::Frame* callingScreen(bool noHeader) {
    // The frame has no owner, and the list and both check boxes are owned by it. The selected item
    // is the title the tests later look for on the printed page.
    auto* frame = ui::make<ui::Frame>(nullptr);
    auto* list = ui::make<ui::ListBox>(frame);
    list->Name = "lbxReportOptions";
    list->Items = std::vector<std::string>{"Rel. Cidades - Teste"};
    list->ItemIndex = 0;
    auto* header = ui::make<ui::CheckBox>(frame);
    header->Name = "chkReportHeader";
    // A checked chkReportHeader means leaving the header out. The no-header test passes true and
    // then expects no company block and a header band of 58 instead of 175.
    header->Checked = noHeader;
    auto* greenBar = ui::make<ui::CheckBox>(frame);
    greenBar->Name = "chkReportGreenBar";
    greenBar->Checked = true;
    return frame;
  }

  // A list of rows cities numbered 1 to rows, printed for the screen; a
  // logo file given takes the place of the shipped one.
  std::filesystem::path print(int rows, bool noHeader, const std::string& name,
                              const std::filesystem::path& logo = {}) {
    // The header routine reads the calling screen before the logo path is replaced. That order
    // lets a given logo override whatever the routine set.
    auto* form = ui::create<TfrmReportTestList>(nullptr);
    ov_fortesReportHeader(callingScreen(noHeader), form);
    if (!logo.empty()) form->part<report::TRLImage>("imgLogoReport").PictureFile = logo.string();
    // A recursive query yields codigo 1 to rows with names "Cidade n". For rows 3 this gives 1, 2
    // and 3. For rows 0 the seed row 1 fails x <= 0, so the result is empty.
    form->sqlMaster.SetSQL(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
        std::to_string(rows) +
        ") SELECT x AS codigo, 'Cidade ' || x AS nome FROM n WHERE x <= " + std::to_string(rows));
    // The query is opened before printing. The printed facts must count every row, and their page
    // count must match the page count read back from the PDF itself.
    EXPECT_TRUE(dm_->ov_OpenQuery(form->sqlMaster, false));
    const std::filesystem::path pdf = pdfPath(name);
    const report::PrintFacts facts = ov_fortesReportPrint(*form, pdf.string());
    EXPECT_EQ(facts.rows, rows);
    EXPECT_EQ(pdfPages(pdf), facts.pages);
    keepForLooking(pdf);
    // The header band height is read here, before Free, since the form is released right after.
    headerBandHeight_ = form->part<report::TRLBand>("bandHeader").Height;
    form->Free();
    return pdf;
  }

  // Height of bandHeader from the last print, or 0 before any print.
  int headerBandHeight_ = 0;
};

// 150 rows must fill at least three pages. The first page carries "1 / N" with N the last page,
// the company block, the title, the captions and the first row. The last page carries "N / N" and
// row 150.
TEST_F(ListReportTest, EveryPageCountsItselfAgainstTheLastAndCarriesTheHeader) {
  const auto pdf = print(150, false, "list");
  const int pages = pdfPages(pdf);
  ASSERT_GE(pages, 3);
  const std::string last = std::to_string(pages);
  const std::string first = squeezed(pdfText(pdf, 1, 1));
  EXPECT_NE(first.find("1 / " + last), std::string::npos) << first;
  EXPECT_NE(first.find("EMPRESA EXEMPLO LTDA"), std::string::npos);
  EXPECT_NE(first.find("EMPRESA EXEMPLO COMÉRCIO E SERVIÇOS LTDA"), std::string::npos);
  // The company's numbers as its screen's edits show them.
  EXPECT_NE(first.find("CNPJ: 99.000.000/0001-59"), std::string::npos) << first;
  EXPECT_NE(first.find("RUA EXEMPLO, 100 - CENTRO - CEP 00.000-000"), std::string::npos) << first;
  EXPECT_NE(first.find("Fone: (11)90000-0000"), std::string::npos) << first;
  EXPECT_NE(first.find("Rel. Cidades - Teste"), std::string::npos);
  EXPECT_NE(first.find("ORVENTAPLISTO"), std::string::npos);
  EXPECT_NE(first.find("Código Cidade"), std::string::npos);
  // The trailing blank keeps this from matching Cidade 10 or Cidade 100 in the squeezed text.
  EXPECT_NE(first.find("Cidade 1 "), std::string::npos);
  const std::string end = squeezed(pdfText(pdf, pages, pages));
  EXPECT_NE(end.find(last + " / " + last), std::string::npos) << end;
  EXPECT_NE(end.find("Cidade 150"), std::string::npos);
  // Column captions on every page, each row once.
  EXPECT_NE(end.find("Código Cidade"), std::string::npos);
  const std::string all = pdfText(pdf);
  // find and rfind agree only when "Cidade 77 " occurs once, so no row is printed twice across a
  // page break.
  EXPECT_EQ(all.find("Cidade 77 "), all.rfind("Cidade 77 "));
  EXPECT_EQ(headerBandHeight_, 175);
}

// Each word pdftotext -bbox finds on page 1: its text and box (points).
struct PdfWord {
  std::string text;
  double top, bottom;
};

// Runs pdftotext -bbox on page 1 alone and matches each word element. Group 1 (yMin) becomes top,
// group 2 (yMax) becomes bottom, and group 3 is the word. In this output y grows down the page.
std::vector<PdfWord> firstPageWords(const std::filesystem::path& pdf) {
  const std::string html =
      commandOutput("timeout 60 pdftotext -bbox -f 1 -l 1 '" + pdf.string() + "' -");
  static const std::regex word(
      R"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it)
    words.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
  return words;
}

TEST_F(ListReportTest, TheLastRowOfAPageEndsAboveItsFooter) {
  const auto pdf = print(150, false, "footer");
  const std::string last = std::to_string(pdfPages(pdf));
  const std::vector<PdfWord> words = firstPageWords(pdf);
  // The footer's "1 / N": the lowest "/" with "1" before and N after it.
  double footerTop = -1;
  // Looks for the three words "1", "/" and the last page number in a row, for example "1", "/",
  // "4" when there are four pages. The smallest top of the three is the footer's top. Keeping the
  // largest such value picks the lowest match on the page.
  for (std::size_t i = 1; i + 1 < words.size(); ++i)
    if (words[i].text == "/" && words[i - 1].text == "1" && words[i + 1].text == last)
      footerTop = std::max(footerTop, std::min({words[i - 1].top, words[i].top, words[i + 1].top}));
  ASSERT_GT(footerTop, 0) << "no footer \"1 / " << last << "\" on page 1";
  double rowsBottom = -1;
  for (const PdfWord& w : words)
    if (w.text == "Cidade") rowsBottom = std::max(rowsBottom, w.bottom);
  ASSERT_GT(rowsBottom, 0);
  // With y growing downward, rows that end above the footer have a bottom smaller than the
  // footer's top.
  EXPECT_LT(rowsBottom, footerTop);
}

TEST_F(ListReportTest, PicturesPrintFromPngAndJpegFiles) {
  const std::filesystem::path jpeg = folder_ / "logo.jpg";
  {
    std::ofstream out(jpeg, std::ios::binary);
    out << jpegOf(40, 30, {0x20, 0x60, 0xC0});
  }
  // The damaged picture keeps only the first half of a valid JPEG's bytes, so it ends in the
  // middle of its data.
  const std::filesystem::path damaged = folder_ / "damaged.jpg";
  {
    const std::string bytes = jpegOf(40, 30, {0x20, 0x60, 0xC0});
    std::ofstream out(damaged, std::ios::binary);
    out << bytes.substr(0, bytes.size() / 2);
  }
  // listed is a piece expected in the first image line of pdfimages -list, and nullptr means no
  // image may appear at all.
  const struct {
    std::filesystem::path logo;
    const char* listed;  // in pdfimages' line: width, height, colour, encoding
  } cases[] = {
      {std::filesystem::path(OV_FILES_DIR) / "images/logo_login.png", " image "},
      {jpeg, " image 40 30 rgb 3 8 jpeg "},
      {damaged, nullptr},  // its place stays empty, the report prints
  };
  for (const auto& c : cases) {
    const auto pdf = print(3, false, c.logo.stem().string(), c.logo);
    std::istringstream lines(commandOutput("timeout 60 pdfimages -list '" + pdf.string() + "'"));
    std::vector<std::string> images;
    std::string line;
    // The empty loop skips the two header lines that pdfimages prints before its image lines.
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) images.push_back(squeezed(line));
    // A picture that cannot be read leaves no image, yet the rows still print down to the last
    // one.
    if (!c.listed) {
      EXPECT_TRUE(images.empty()) << c.logo;
      EXPECT_NE(squeezed(pdfText(pdf)).find("Cidade 3"), std::string::npos);
      continue;
    }
    // "page num type width height color comp bpc enc ..."; a PNG with
    // transparency adds its mask.
    ASSERT_FALSE(images.empty()) << c.logo;
    EXPECT_NE(images[0].find(c.listed), std::string::npos) << images[0];
  }
}

TEST_F(ListReportTest, SemCabecalhoLeavesTheCompanyBlockOut) {
  const auto pdf = print(30, true, "no-header");
  const std::string text = squeezed(pdfText(pdf));
  EXPECT_EQ(text.find("EMPRESA EXEMPLO"), std::string::npos) << text;
  EXPECT_NE(text.find("Rel. Cidades - Teste"), std::string::npos);
  EXPECT_NE(text.find("Cidade 30"), std::string::npos);
  EXPECT_EQ(headerBandHeight_, 58);
}

// With rows 0 the query returns nothing, yet a single page still prints with its header and a "1 /
// 1" footer.
TEST_F(ListReportTest, AnEmptyResultIsOnePageOfHeaderAndFooter) {
  const auto pdf = print(0, false, "empty");
  EXPECT_EQ(pdfPages(pdf), 1);
  const std::string text = squeezed(pdfText(pdf));
  EXPECT_NE(text.find("1 / 1"), std::string::npos) << text;
  // The caption "Cidade" still prints, so the test checks for "Cidade 1", which only a data row
  // would produce.
  EXPECT_EQ(text.find("Cidade 1"), std::string::npos);
}

// No query is opened. A target inside a folder that does not exist must throw report::ReportError
// out of the print call.
TEST_F(ListReportTest, AFileThatCannotBeWrittenIsAReportError) {
  auto* form = ui::create<TfrmReportTestList>(nullptr);
  EXPECT_THROW(ov_fortesReportPrint(*form, (folder_ / "no-such-folder" / "x.pdf").string()),
               report::ReportError);
  form->Free();
}

TEST_F(ListReportTest, AFailedPrintTakesTheWaitMaskAwayAndSaysWhy) {
  // The message form's pictures.
  std::filesystem::copy(std::filesystem::path(OV_SOURCE_DIR) / "files/images",
                        folder_ / "files/images", std::filesystem::copy_options::recursive);
  // resetBatch returns the pending output and clears it, so the batch read after the call holds
  // only that call's output.
  session_->resetBatch();
  // The wrapped action throws report::ReportError, and the call must return false. The final call,
  // whose action does nothing, must return true.
  EXPECT_FALSE(ov_fortesReportUnderMask("Preparando Relatório...", [] {
    throw report::ReportError("O arquivo do relatório não pôde ser escrito (disco cheio)");
  }));
  const std::string batch = session_->resetBatch();
  const auto masked = batch.find("ov.services.mask(0");
  const auto unmasked = batch.find("ov.services.unmask(0");
  ASSERT_NE(unmasked, std::string::npos) << batch;
  // The mask call may be absent, but if it is present it must come before the unmask, so the wait
  // mask is always removed and never comes back after.
  EXPECT_TRUE(masked == std::string::npos || masked < unmasked) << batch;
  EXPECT_NE(batch.find("disco cheio"), std::string::npos) << batch;
  EXPECT_TRUE(ov_fortesReportUnderMask("Preparando Relatório...", [] {}));
}

// Saves one form twice in quick succession. Each batch must name its download as form name, date
// and time. The cache folder must then hold two separate PDFs, so two saves in the same second do
// not overwrite each other.
TEST_F(ListReportTest, TwoDownloadsInOneSecondKeepTheirOwnFiles) {
  auto* form = ui::create<TfrmReportTestList>(nullptr);
  form->Name = "frmReportTestList";
  form->sqlMaster.SetSQL("SELECT 1 AS codigo, 'Cidade Baixada' AS nome");
  ASSERT_TRUE(dm_->ov_OpenQuery(form->sqlMaster, false));
  ov_fortesReportSavePDF(nullptr, form);
  const std::string first = session_->resetBatch();
  ov_fortesReportSavePDF(nullptr, form);
  const std::string second = session_->resetBatch();
  form->Free();
  const std::regex named(R"("name":"frmReportTestList_\d{8}_\d{6}\.pdf")");
  EXPECT_TRUE(std::regex_search(first, named)) << first;
  EXPECT_TRUE(std::regex_search(second, named)) << second;
  int pdfs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ui::CacheFolder(*session_)))
    if (entry.path().extension() == ".pdf") {
      ++pdfs;
      EXPECT_NE(pdfText(entry.path()).find("Cidade Baixada"), std::string::npos);
    }
  EXPECT_EQ(pdfs, 2);
}

TEST(ReportDownloadName, IsTheFormNameAndTheSecond) {
  // The 700 milliseconds are dropped and every field is zero-padded, so hour 9, minute 5 and
  // second 4 become 090504.
  const auto moment = ui::encodeDateTime({2026, 3, 7, 9, 5, 4, 700});
  ASSERT_TRUE(moment);
  EXPECT_EQ(reportDownloadName("frmReportClientesSimples", *moment),
            "frmReportClientesSimples_20260307_090504.pdf");
}

TEST(MaskedNumbers, FollowTheMaskAndTheSeparators) {
  struct Case {
    double value;
    const char* mask;
    char decimal, thousands;
    const char* expected;
  };
  for (const Case& c : {
           Case{1234.56, "#,##0.00", ',', '.', "1.234,56"},
           Case{487.5, "#,##0.00", ',', '.', "487,50"},
           Case{0, "#,##0.00", ',', '.', "0,00"},
           Case{0.004, "#,##0.00", ',', '.', "0,00"},
           Case{-1234567.891, "#,##0.00", ',', '.', "-1.234.567,89"},
           Case{1234.5, "#,##0.00", '.', ',', "1,234.50"},
           Case{1234.5, "0.0", ',', '.', "1234,5"},
           Case{7, "R$ #,##0.00 total", ',', '.', "R$ 7,00 total"},
           Case{2.675, "#,##0.00", ',', '.', "2,68"},
       })
    EXPECT_EQ(report::formatMaskedNumber(c.value, c.mask, c.decimal, c.thousands), c.expected)
        << c.value << " " << c.mask;
}

}  // namespace
}  // namespace reports
