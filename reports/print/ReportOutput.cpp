/*
 * Takes report forms from preparation to PDF. ov_fortesReportHeader quiets the report and fills
 * its common header from the session and the calling screen. ov_fortesReportPrint binds the data,
 * copies the session's number and date formats and prints to a PDF file. ov_fortesReportShowPDF
 * and ov_fortesReportSavePDF put that file into a frame or send it as a download. reportOf is how
 * each step finds the report component, and ov_fortesReportUnderMask wraps a whole making step,
 * turning its errors into one message.
 */
#include "reports/print/ReportOutput.h"

#include <exception>

#include "core/Constants.h"
#include "core/DataSetOwner.h"
#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/MaskedText.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemTable.h"
#include "platform/report/ReportControls.h"
#include "platform/report/ReportRenderer.h"
#include "platform/ui/CacheFiles.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/Session.h"

namespace reports {
namespace {

template <class T>
T* named(ui::Component* owner, const char* name) {
  // A null owner, a missing component or a component of another type all give null.
  return owner ? dynamic_cast<T*>(owner->FindComponent(name)) : nullptr;
}

// A tick of the screen's check box: a real check box, or a label drawn as
// one by the widget pass (its Tag holds the tick).
bool ticked(ui::Component* frame, const char* name) {
  ui::Component* box = frame ? frame->FindComponent(name) : nullptr;
  if (auto* check = dynamic_cast<ui::CheckBox*>(box)) return check->Checked;
  return box && box->Tag == 1;
}

// dsMaster reads sqlMaster when nothing else was given to it.
void bindReportData(ui::Component& reportForm, report::TRLReport& rep) {
  // The source is found by the name held in the report's DataSource, and is only set when it has
  // no data set yet. Names are compared without case; if several match, the last one set stays.
  auto* source = named<ui::DataSourceComponent>(&reportForm, rep.DataSource.c_str());
  auto* owner = dynamic_cast<core::DataSetOwner*>(&reportForm);
  if (!source || !owner || source->Source().DataSet()) return;
  for (data::DataSet* set : owner->ownedDataSets())
    if (base::iequals(set->Name(), "sqlMaster")) source->SetDataSet(set);
}

// The company block's lines from the session company's row; a line whose
// data is missing prints nothing rather than its design caption.
void fillCompanyBlock(ui::Component& reportForm, core::tdm_ov& dm, const core::Tmm& m) {
  // Reads one row for the session company's code; a null or empty result leaves every line below
  // empty.
  const data::MemTable* row = dm.ov_GetRecord(
      true, false,
      "SELECT razsoc, cnpj, endereco, numero, bairro, cep, email, site, fone1 FROM empresas "
      "WHERE codigo = :codigo",
      {data::Value(static_cast<std::int64_t>(m.varI_Code_Company))});
  const auto text = [&](const char* field) {
    const data::Field* f = row && !row->IsEmpty() ? row->FindField(field) : nullptr;
    return f ? base::trim(f->AsString()) : std::string();
  };
  // Empty parts are skipped so no separator dangles: street "Rua A", no number, district "Centro",
  // no CEP gives "Rua A - Centro".
  const auto joined = [](std::initializer_list<std::string> parts, const char* between) {
    std::string out;
    for (const std::string& part : parts)
      if (!part.empty()) out += (out.empty() ? "" : between) + part;
    return out;
  };
  const auto set = [&](const char* name, std::string caption) {
    // Lines the design lacks are skipped.
    if (auto* label = named<report::TRLLabel>(&reportForm, name))
      label->Caption = std::move(caption);
  };
  set("labRazSoc", text("razsoc"));
  set("labCnpj",
      text("cnpj").empty() ? std::string() : "CNPJ: " + core::ov_DocumentText(text("cnpj")));
  set("labAddress",
      joined({joined({text("endereco"), text("numero")}, ", "), text("bairro"),
              text("cep").empty() ? std::string()
                                  : "CEP " + core::ov_MaskedText(core::mtCEP, text("cep"))},
             " - "));
  set("labEmail", joined({text("email"), text("site")}, "  "));
  set("labPhone",
      text("fone1").empty() ? std::string() : "Fone: " + core::ov_PhoneText("", text("fone1")));
}

// The link's text in the session language; a session without texts of its
// own keeps the screens' Portuguese.
std::string openPdfText() {
  const std::string text = core::ov_SessionText("MSG_OPEN_PDF");
  return text.empty() ? "Abrir PDF" : text;
}

// Phone browsers show no PDF inside a page (an empty panel, or its first
// page only): there the frame shows pictures of the pages, as wide as the
// screen, under a link that opens the PDF itself.
std::string reportPagesPage(ui::Component& reportForm, const std::string& pdfUrl) {
  // The new cache name without its last four characters, so the pages are written as stem-1.png,
  // stem-2.png and so on, as the image loop below expects.
  std::string stem = ui::NewCacheFileName("png");
  stem.resize(stem.size() - 4);
  const report::PrintFacts facts = report::printToPngPages(reportOf(reportForm), stem, 1.5);
  std::string html =
      "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
      "body{margin:0;background:#e9e9e9;font-family:sans-serif}"
      "a{display:block;padding:12px;text-align:center;color:#0d6efd;font-size:16px}"
      "img{display:block;width:100%;margin:0 0 8px;background:#fff;"
      "box-shadow:0 1px 3px rgba(0,0,0,.3)}</style></head><body>"
      "<a href=\"" +
      base::htmlEscape(pdfUrl) + "\" target=\"_blank\" rel=\"noopener\">" + openPdfText() + "</a>";
  // Pages are numbered from 1 to facts.pages; a report with no pages gets only the link.
  for (int page = 1; page <= facts.pages; ++page)
    html += "<img alt=\"" + std::to_string(page) + "\" src=\"" +
            base::htmlEscape(ui::CacheFileUrl(stem + "-" + std::to_string(page) + ".png")) + "\">";
  return html + "</body></html>";
}

}  // namespace

report::TRLReport& reportOf(ui::Component& reportForm) {
  auto* rep = named<report::TRLReport>(&reportForm, "RLReport");
  // Every helper here depends on this lookup, so a form without RLReport fails with its class
  // name.
  if (!rep) throw report::ReportError(reportForm.ClassName() + " has no RLReport");
  return *rep;
}

report::TRLReport& ov_fortesReportQuiet(ui::Component& reportForm, const char* filterName) {
  // The PDF filter is optional; the report itself is required and throws through reportOf.
  if (auto* filter = named<report::TRLPDFFilter>(&reportForm, filterName))
    filter->ShowProgress = false;
  report::TRLReport& rep = reportOf(reportForm);
  rep.ShowProgress = false;
  rep.PrintDialog = false;
  rep.Visible = false;
  return rep;
}

void ov_fortesReportHeader(ui::Component* pFrame, ui::Component* pReportForm) {
  if (!pReportForm) return;
  ov_fortesReportQuiet(*pReportForm, "RLPDFFilter");
  if (auto* label = named<report::TRLLabel>(pReportForm, "labAppName"))
    label->Caption = std::string(core::kProductWord);
  if (auto* label = named<report::TRLLabel>(pReportForm, "labSite"))
    label->Caption = std::string(core::kProductWebSite);
  if (auto* list = named<ui::ListBox>(pFrame, "lbxreportoptions"))
    if (auto* label = named<report::TRLLabel>(pReportForm, "labTitleRep")) {
      // No chosen model, or an index out of range, gives an empty title.
      const int index = list->ItemIndex;
      const auto& items = list->Items.get();
      label->Caption = index >= 0 && index < static_cast<int>(items.size())
                           ? items[static_cast<std::size_t>(index)]
                           : std::string();
    }
  if (auto* label = named<report::TRLLabel>(pReportForm, "labCompanyName"))
    if (const core::Tmm* m = core::mm()) label->Caption = m->varC_CompanyName;
  // The printing date's word in the session language; a session without
  // texts of its own keeps the screens' Portuguese.
  if (auto* label = named<report::TRLLabel>(pReportForm, "labDate")) {
    const core::Tmm* m = core::mm();
    label->Caption = (m && !m->MSG_DATETYPE.empty() ? m->MSG_DATETYPE : std::string("Data")) + ":";
  }
  // The company block is filled only when the design has the paDataCompany panel.
  if (pReportForm->FindComponent("paDataCompany"))
    if (core::tdm_ov* dm = core::dm_ov(); dm && core::mm())
      fillCompanyBlock(*pReportForm, *dm, *core::mm());

  // Applied only when the calling screen has the check box. Ticking it shrinks the panel from 117
  // to 0 and the band from 175 to 58, so the band loses exactly the panel's height.
  if (pFrame && pFrame->FindComponent("chkReportHeader")) {
    const bool noHeader = ticked(pFrame, "chkReportHeader");
    if (auto* panel = named<report::TRLPanel>(pReportForm, "paDataCompany"))
      panel->Height = noHeader ? 0 : 117;
    if (auto* band = named<report::TRLBand>(pReportForm, "bandHeader"))
      band->Height = noHeader ? 58 : 175;
  }
  if (pFrame && pFrame->FindComponent("chkReportGreenBar")) {
    const bool greenBar = ticked(pFrame, "chkReportGreenBar");
    // Only detail bands take the green-bar setting; other bands keep their design.
    for (const auto& owned : pReportForm->ownedComponents())
      if (auto* band = dynamic_cast<report::TRLBand*>(owned.get());
          band && band->BandType == report::TRLBandType::btDetail)
        band->GreenBarPrint = greenBar;
  }
}

report::PrintFacts ov_fortesReportPrint(ui::Component& reportForm, const std::string& path) {
  report::TRLReport& rep = reportOf(reportForm);
  // Binding comes first so the print reads sqlMaster when the design left the source empty.
  bindReportData(reportForm, rep);
  if (const core::Tmm* m = core::mm()) {
    const auto& f = m->FormatSettings;
    // Only the first character of each separator is taken; empty session settings keep the
    // report's own.
    if (!f.DecimalSeparator.empty()) rep.DecimalSeparator = f.DecimalSeparator[0];
    if (!f.ThousandSeparator.empty()) rep.ThousandSeparator = f.ThousandSeparator[0];
    if (!f.ShortDateFormat.empty()) rep.ShortDateFormat = f.ShortDateFormat;
  }
  if (rep.PictureFolder.empty()) rep.PictureFolder = core::filesFolder();
  return report::printToPdf(rep, path);
}

std::string ov_fortesReportShowPDF(ui::Component& reportForm, ui::URLFrame& frame) {
  // Each view prints to a new cache file.
  const std::string path = ui::NewCacheFileName("pdf");
  ov_fortesReportPrint(reportForm, path);
  std::string url = ui::CacheFileUrl(path);
  frame.URL = url;
  const core::Tmm* m = core::mm();
  // The page pictures are built only for mobile screens; elsewhere HTML is cleared, so a page from
  // an earlier mobile view is not left behind.
  frame.HTML = m && (m->varB_Mobile_Screen || m->varB_Mobile_Screen_Portrait)
                   ? reportPagesPage(reportForm, url)
                   : std::string();
  return url;
}

std::string reportDownloadName(const std::string& formName, double moment) {
  // Form name, the moment as yyyymmdd_hhnnss, then ".pdf".
  return formName + "_" + ui::formatDateTime(moment, "yyyymmdd_hhnnss") + ".pdf";
}

void ov_fortesReportSavePDF(ui::Component*, ui::Component* pReportForm) {
  if (!pReportForm) return;
  // Only the report is quieted here; no header is filled, and the form is printed as the caller
  // set it up.
  ov_fortesReportQuiet(*pReportForm, "RLPDFFilter");
  const std::string shownName = reportDownloadName(pReportForm->Name, ui::nowDateTime());
  // A file of its own under the cache folder; the name the user sees is
  // the time-stamped one.
  const std::string path = ui::NewCacheFileName("pdf");
  ov_fortesReportPrint(*pReportForm, path);
  ui::SendFile(path, shownName, "application/pdf");
}

bool ov_fortesReportUnderMask(std::string_view message, const std::function<void()>& making) {
  struct MaskGuard {
    // The mask is shown and the session flushed before making starts, so the user sees it during a
    // long print; the destructor hides it on every exit, throws included.
    explicit MaskGuard(std::string_view text) {
      ui::ShowScreenMask(text);
      if (ui::Session* s = ui::Session::current()) s->flush();
    }
    ~MaskGuard() { ui::HideScreenMask(); }
    MaskGuard(const MaskGuard&) = delete;
    MaskGuard& operator=(const MaskGuard&) = delete;
  };
  std::string failure;  // what the user is told
  {
    MaskGuard mask(message);
    try {
      making();
      // True only when making finishes without throwing.
      return true;
    } catch (const ui::EAbort&) {
      // EAbort passes through with the mask already hidden and no second message.
      throw;  // already shown by whoever stopped it
    } catch (const std::exception& e) {
      failure = core::ov_ErrorHtml(e, "report");
    }
  }
  // The error is shown after the block has closed, so the message never appears under the mask.
  // Exceptions not derived from std::exception are not caught and pass to the caller.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_ShowError("Relatório não gerado:<br><br>" + failure, 360, 360);
  return false;
}

}  // namespace reports
