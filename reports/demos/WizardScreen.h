// TfrmWIZARD: a four-step wizard whose step panels slide in and out;
// "FINALIZAR" shows on the last step.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmWIZARD : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void btnNextClick(ui::Component* sender);
  void btnPriorClick(ui::Component* sender);
  void labPhoneClick(ui::Component* sender);

  int iWizard = 0;       // the step shown, 0 before the first
  int iWizardCount = 4;  // steps there are

 private:
  ui::Control& stepPanel(int step) const;
  void hideSteps();
  void updateEnd();
};

}  // namespace reports
