/*
 * Runs a three-car race demo. Creation lays out the track, the finish and the cars for the screen
 * size. Start resets the cars and lamps and enables the timer. Each of three timer ticks switches
 * off one start lamp, and the third runs the whole race in one call, pushing each move to the
 * browser. The start button's Tag counts the lamps already switched off and is zeroed when the
 * race begins.
 */
#include "reports/RacingScreen.h"

#include <random>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "platform/ui/Timer.h"

namespace reports {

namespace {

constexpr int kStartTop = 647;
constexpr const char* kCars[] = {"imgCarYellow", "imgCarBlue", "imgCarRed"};
constexpr base::Color kLime = 0x00FF00;

}  // namespace

const ui::ClassInfo& TfrmOVRACING::staticClassInfo() {
  using T = TfrmOVRACING;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmOVRACING", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/RacingScreen.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .handler("btnStartClick", &T::btnStartClick)
          .handler("UniTimer1Timer", &T::UniTimer1Timer)
          .build();
  return info;
}

void TfrmOVRACING::UniFrameCreate(ui::Component*) {
  renderDemoLayout(this);
  part<ui::Button>("btnStart").AddCls("ov-pulse");
  for (const char* light : {"imgRedOFF", "imgYellowOFF", "imgGreenOFF"})
    part<ui::Control>(light).Visible = true;
  if (const core::Tmm* m = core::mm(); m && m->varI_ScreenWidth > 0) {
    Left = 0;
    Top = 0;
    Width = m->varI_ScreenWidth;
    Height = m->varI_ScreenHeight;
  }
  auto& track = part<ui::Control>("paPista");
  const auto& picture = part<ui::Control>("imgPista");
  // Centres the track picture in the width minus 260 pixels: with Width 1280 and a 400-wide
  // picture, Left is 1020 / 2 - 200 = 310.
  track.Left = (Width - 260) / 2 - picture.Width / 2;
  track.Top = Height / 2 - picture.Height / 2;
  auto& finish = part<ui::Control>("paFinish");
  finish.Top = track.Top + 37;
  finish.Left = track.Left + 150;
  int left = track.Left + 193;
  // The cars stand side by side at offsets 193, 283 and 382 from the track's left edge; with Left
  // 310 they land at 503, 593 and 692.
  const int gaps[] = {0, 90, 99};
  for (int i = 0; i < 3; ++i) {
    auto& car = part<ui::Control>(kCars[i]);
    left += gaps[i];
    car.Left = left;
    car.Top = kStartTop;
  }
}

void TfrmOVRACING::UniFrameReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

void TfrmOVRACING::btnStartClick(ui::Component*) {
  for (const char* car : kCars) {
    auto& image = part<ui::Control>(car);
    image.Top = kStartTop;
    image.Font.Color = base::clDefault;
  }
  for (const char* light : {"imgRedOFF", "imgYellowOFF", "imgGreenOFF"})
    part<ui::Control>(light).Visible = true;
  part<ui::Timer>("UniTimer1").Enabled = true;
}

void TfrmOVRACING::UniTimer1Timer(ui::Component*) {
  auto& start = part<ui::Button>("btnStart");
  start.RemoveCls("ov-pulse");
  switch (start.Tag) {
    case 0:
      part<ui::Control>("imgRedOFF").Visible = false;
      start.Tag = 1;
      break;
    case 1:
      part<ui::Control>("imgYellowOFF").Visible = false;
      start.Tag = 2;
      break;
    case 2:
      part<ui::Control>("imgGreenOFF").Visible = false;
      start.Tag = 3;
      StartRace();
      break;
    default:
      break;
  }
}

std::string TfrmOVRACING::StartRace() {
  auto& start = part<ui::Button>("btnStart");
  // Tag goes back to 0 and the timer off, so no further tick reaches the lamp switch; the button
  // stays disabled until a winner is found.
  start.Tag = 0;
  start.Enabled = false;
  part<ui::Timer>("UniTimer1").Enabled = false;
  // The top of the track picture, in this frame's coordinates (the cars').
  const int finishLine = part<ui::Control>("paPista").Top + part<ui::Control>("imgPista").Top;
  std::random_device seed;
  std::mt19937 random(seed());
  // A draw of 0 moves no car and is drawn again, so each car moves on a quarter of the draws, by 1
  // to 7 pixels upward.
  std::uniform_int_distribution<int> whichCar(0, 3), step(1, 7);
  ui::Session* s = session();
  racePushes = 0;
  std::string winner;
  while (winner.empty()) {
    const int n = whichCar(random);
    if (n == 0) continue;
    auto& car = part<ui::Control>(kCars[n - 1]);
    car.Top = car.Top - step(random);
    // Cars climb from kStartTop, so the first car whose Top reaches the track picture's top wins
    // and ends the loop.
    if (car.Top <= finishLine) {
      car.Font.Color = kLime;
      winner = kCars[n - 1];
    }
    // Each move is flushed to the browser while the loop runs; racePushes counts the moves.
    if (s) s->flush();
    ++racePushes;
  }
  start.Enabled = true;
  start.AddCls("ov-pulse");
  return winner;
}

}  // namespace reports
