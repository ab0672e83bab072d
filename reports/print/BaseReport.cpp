/*
 * Shows a report in a window of its own rather than only printing it, as the base form does. On
 * show it runs the same path as the print button. The report is first readied through the
 * RLPDFFilter1 component, then, under a wait mask, the resulting PDF is shown in UniURLFrame1. The
 * exit button closes the window.
 */
#include "reports/print/BaseReport.h"

#include "core/ServiceDataModule.h"
#include "platform/report/ReportControls.h"
#include "platform/ui/Controls.h"
#include "reports/print/ReportOutput.h"
#include "toolkit/LayoutEntry.h"

namespace reports {

TfrmBaseReport::TfrmBaseReport(ui::Component* owner) : TfrmBaseReportDefault(owner) {
  // Unlike the print-only report forms, this one is a window.
  ServerOnly = false;
}

const ui::ClassInfo& TfrmBaseReport::staticClassInfo() {
  using T = TfrmBaseReport;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmBaseReport", &ui::Form::staticClassInfo())
          .definition("reports/print/BaseReport.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("btnGerarPDFClick", &T::btnGerarPDFClick)
          .handler("btnExitClick", &T::btnExitClick)
          .handler("ov_DocumentBeforePrint", &T::ov_DocumentBeforePrint)
          .build();
  return info;
}

ui::URLFrame& TfrmBaseReport::UniURLFrame1() const {
  return part<ui::URLFrame>("UniURLFrame1");
}

void TfrmBaseReport::UniFormCreate(ui::Component*) {
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
}

void TfrmBaseReport::UniFormReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

void TfrmBaseReport::UniFormShow(ui::Component* sender) {
  // Showing the window prints at once, so the report appears without a click.
  btnGerarPDFClick(sender);
}

void TfrmBaseReport::btnGerarPDFClick(ui::Component*) {
  // The filter named RLPDFFilter1 is passed first; the masked step then loads the output into the
  // URL frame.
  ov_fortesReportQuiet(*this, "RLPDFFilter1");
  ov_fortesReportUnderMask("Preparando Relatório...",
                           [this] { ov_fortesReportShowPDF(*this, UniURLFrame1()); });
}

void TfrmBaseReport::btnExitClick(ui::Component*) {
  Close();
}

}  // namespace reports
