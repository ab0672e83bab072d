// TfrmOVBlocks: the client form laid out in blocks on two tabs.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmOVBlocks : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // The frame's colour and layout, without the family's greeting.
  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void btnCloseFormClick(ui::Component* sender);
};

}  // namespace reports
