// The demonstrations that only show what the layout toolkit draws from their
// definitions: buttons, tabs and pills, tool tips, panels and cards. They
// have the family's create and ready handlers and nothing else.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

#define OV_DEMO_SHOWCASE(ClassName)                                               \
  class ClassName : public TfrmDemoFrame {                                        \
   public:                                                                        \
    using TfrmDemoFrame::TfrmDemoFrame;                                           \
    static const ui::ClassInfo& staticClassInfo();                                \
    const ui::ClassInfo& classInfo() const override { return staticClassInfo(); } \
  };

OV_DEMO_SHOWCASE(TfrmDEMO_BUTTONS)
OV_DEMO_SHOWCASE(TfrmDEMO_TABS)
OV_DEMO_SHOWCASE(TfrmDEMO_TOOLTIPS)
OV_DEMO_SHOWCASE(TfrmDEMO_PANELS)

#undef OV_DEMO_SHOWCASE

}  // namespace reports
