// TfrmDashboardHOSPITAL: the hospital dashboard of the "DashBoards" menu.
// Counter cards and billing figures (fixed), the year's bars from the chart
// table, and the best doctors: one row per user with photo, name, specialty
// and score.
#pragma once

#include "platform/ui/Forms.h"

namespace reports {

class TfrmDashboardHOSPITAL : public ui::Frame {
 public:
  explicit TfrmDashboardHOSPITAL(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void ov_UpdateCharts();
};

}  // namespace reports
