// TfrmBaseReport: a report shown in a window of its own. The window is a
// title bar (back, print again, title) over a URL frame; when the window
// shows, its report is printed into a PDF of the session's cache and the
// frame shows it. A derived form adds its report's bands to RLReport.
#pragma once

#include "reports/print/BaseReportDefault.h"

namespace ui {
class URLFrame;
}

namespace reports {

class TfrmBaseReport : public TfrmBaseReportDefault {
 public:
  explicit TfrmBaseReport(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  // Prints and shows the report.
  void UniFormShow(ui::Component* sender);
  // Prints the report into a new PDF under the wait mask and shows it in
  // UniURLFrame1; a failure is shown and the frame stays as it was.
  void btnGerarPDFClick(ui::Component* sender);
  void btnExitClick(ui::Component* sender);

  ui::URLFrame& UniURLFrame1() const;
};

}  // namespace reports
