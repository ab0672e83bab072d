// TfrmDashboardCRM: the task and project dashboard of the "DashBoards" menu.
// Four task gauges with fixed figures, one doughnut per quarter over the
// chart table's pages of three rows with a legend of our own under each, and
// the progress of a project's three stages.
#pragma once

#include "platform/ui/Forms.h"

namespace reports {

class TfrmDashboardCRM : public ui::Frame {
 public:
  explicit TfrmDashboardCRM(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void ov_UpdateCharts();

 private:
  void quarter(int k);
  void progressRows();
};

}  // namespace reports
