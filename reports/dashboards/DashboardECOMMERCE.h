// TfrmDashboardECOMMERCE: the sales dashboard that the main screen opens in
// its first tab after the log-in. Counter cards with fixed figures, the
// year's sales of products and services as bars (from the chart table), a
// fixed list of featured products whose search icons post "_dashboard" to
// the main screen, a fixed price curve and the best-selling product.
#pragma once

#include "platform/ui/Forms.h"

namespace reports {

class TfrmDashboardECOMMERCE : public ui::Frame {
 public:
  explicit TfrmDashboardECOMMERCE(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void ov_UpdateCharts();
};

// The fixed parts, apart for the tests.
std::string ov_FeaturedProductsHtml();
std::string ov_SalesCurveHtml();

}  // namespace reports
