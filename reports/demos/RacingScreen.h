// TfrmOVRACING: a small car race. Start switches the three lights off one
// per timer tick; then the cars move up the track by random steps, each move
// pushed to the browser at once, until the first reaches the top of the
// track: its caption turns lime.
#pragma once

#include "reports/demos/DemoFrame.h"

namespace reports {

class TfrmOVRACING : public TfrmDemoFrame {
 public:
  using TfrmDemoFrame::TfrmDemoFrame;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFrameCreate(ui::Component* sender);
  void UniFrameReady(ui::Component* sender);
  void btnStartClick(ui::Component* sender);
  void UniTimer1Timer(ui::Component* sender);
  // Runs the race to its end; the winner's name ("imgCarBlue", say).
  std::string StartRace();

  int racePushes = 0;  // moves sent to the browser in the last race

 private:
  // A screen narrower than the track (a phone) shows it scaled to its width.
  void fitNarrowScreen();
  int iStartTop = 647;  // the cars' top at the start line
};

}  // namespace reports
