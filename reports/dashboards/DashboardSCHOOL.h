// TfrmDashboardSCHOOL: the school dashboard of the "DashBoards" menu. Counter
// cards (fixed), the best teachers as a doughnut over the chart table's first
// five rows with a legend of our own, and the best students: one row per
// user with photo, name, course and progress.
#pragma once

#include "platform/ui/Forms.h"

namespace reports {

class TfrmDashboardSCHOOL : public ui::Frame {
 public:
  explicit TfrmDashboardSCHOOL(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void ov_UpdateCharts();
};

}  // namespace reports
