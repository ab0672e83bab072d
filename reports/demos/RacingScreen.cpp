/*
 * Runs a three-car race demo. On creation the frame takes the session's screen size and centres
 * the track in the area right of the start lights. It lines the cars up at the bottom of the
 * track, and scales the whole layout down when the screen is too narrow. A start click resets the
 * cars and lights and enables the timer; three timer ticks switch the lights off one by one, and
 * the third tick calls StartRace. StartRace moves random cars up in a blocking loop, flushing each
 * move to the session, until one reaches the top of the track. iStartTop, the start button's Tag
 * and its pulse class are the state these handlers share.
 */
#include "reports/demos/RacingScreen.h"

#include <algorithm>
#include <random>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Session.h"
#include "platform/ui/Timer.h"

namespace reports {

namespace {

// Top of every car on a wide screen; UniFrameCreate copies it into iStartTop, which btnStartClick
// resets the cars to.
constexpr int kStartTop = 647;
// The start button and the lights stand left of the track.
constexpr int kLightsWidth = 260;
// On a narrow screen the track goes below the lights, across the width.
constexpr int kNarrowMargin = 5;
constexpr int kNarrowTrackTop = 240;
constexpr const char* kCars[] = {"imgCarYellow", "imgCarBlue", "imgCarRed"};
constexpr base::Color kLime = 0x00FF00;

}  // namespace

const ui::ClassInfo& TfrmOVRACING::staticClassInfo() {
  using T = TfrmOVRACING;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmOVRACING", &TfrmDemoFrame::staticClassInfo())
          .definition("reports/demos/RacingScreen.form")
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
  // Centres the track in the width left after the 260-pixel lights column: Width 1280 and a
  // 700-wide picture give (1280 - 260) / 2 - 350 = 160.
  track.Left = (Width - 260) / 2 - picture.Width / 2;
  track.Top = Height / 2 - picture.Height / 2;
  auto& finish = part<ui::Control>("paFinish");
  finish.Top = track.Top + 37;
  finish.Left = track.Left + 150;
  // The gaps accumulate, so the cars sit 193, 283 and 382 pixels right of the track's left edge.
  int left = track.Left + 193;
  const int gaps[] = {0, 90, 99};
  for (int i = 0; i < 3; ++i) {
    auto& car = part<ui::Control>(kCars[i]);
    left += gaps[i];
    car.Left = left;
    car.Top = kStartTop;
  }
  iStartTop = kStartTop;
  // Narrow when the full-size track and the lights column do not both fit, e.g. Width 400 with a
  // 700-wide track; the narrow layout then recomputes every bound set above.
  if (Width < track.Width + kLightsWidth) fitNarrowScreen();
}

void TfrmOVRACING::fitNarrowScreen() {
  auto& track = part<ui::Control>("paPista");
  auto& picture = part<ui::Image>("imgPista");
  // Maps the picture's natural width to the screen width less both margins, with a 100-pixel
  // floor: Width 400 and a 780-wide picture give 390 / 780 = 0.5.
  const double scale =
      std::max(Width - 2 * kNarrowMargin, 100) / static_cast<double>(picture.Width);
  auto scaled = [scale](int length) { return static_cast<int>(length * scale); };
  picture.Stretch = true;
  // Both scaled sizes use the picture's natural size, read here before picture.SetBounds replaces
  // it.
  track.SetBounds(kNarrowMargin, kNarrowTrackTop, scaled(picture.Width), scaled(picture.Height));
  picture.SetBounds(0, 0, track.Width, track.Height);
  auto& finish = part<ui::Control>("paFinish");
  // Same finish offsets as the wide layout (150 right, 37 down), multiplied by the scale.
  finish.SetBounds(track.Left + scaled(150), track.Top + scaled(37), scaled(finish.Width),
                   scaled(finish.Height));
  int left = track.Left + scaled(193);
  const int gaps[] = {0, 90, 99};
  for (int i = 0; i < 3; ++i) {
    auto& car = part<ui::Image>(kCars[i]);
    // Same 0, 90, 99 gaps as the wide layout, scaled, so each car keeps its place relative to the
    // one before.
    left += scaled(gaps[i]);
    car.Stretch = true;
    // Stretch makes the image fill its scaled bounds; Top is set just below once the track's
    // bottom is known.
    car.SetBounds(left, 0, scaled(car.Width), scaled(car.Height));
    // At the bottom of the track, as on a wide screen.
    iStartTop = track.Top + track.Height - car.Height;
    car.Top = iStartTop;
  }
}

void TfrmOVRACING::UniFrameReady(ui::Component*) {
  if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

// Puts the cars back at the start line with the default caption colour, shows all three off-lights
// and enables the countdown timer.
void TfrmOVRACING::btnStartClick(ui::Component*) {
  for (const char* car : kCars) {
    auto& image = part<ui::Control>(car);
    image.Top = iStartTop;
    image.Font.Color = base::clDefault;
  }
  for (const char* light : {"imgRedOFF", "imgYellowOFF", "imgGreenOFF"})
    part<ui::Control>(light).Visible = true;
  part<ui::Timer>("UniTimer1").Enabled = true;
}

void TfrmOVRACING::UniTimer1Timer(ui::Component*) {
  auto& start = part<ui::Button>("btnStart");
  // The pulse cue goes on the first tick; StartRace adds it back when the race is over.
  start.RemoveCls("ov-pulse");
  // The button's Tag counts the lights switched off: each tick hides the next one, and the third
  // tick starts the race, which resets Tag to 0 for the next click.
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
  start.Tag = 0;
  start.Enabled = false;
  // The timer stops before the blocking race loop, so no further tick re-enters the countdown.
  part<ui::Timer>("UniTimer1").Enabled = false;
  // The top of the track picture, in this frame's coordinates (the cars').
  const int finishLine = part<ui::Control>("paPista").Top + part<ui::Control>("imgPista").Top;
  std::random_device seed;
  std::mt19937 random(seed());
  // whichCar draws 0 to 3, and 0 moves no car, so each draw moves a given car with chance 1 in 4;
  // a move is 1 to 7 pixels up.
  std::uniform_int_distribution<int> whichCar(0, 3), step(1, 7);
  ui::Session* s = session();
  racePushes = 0;
  std::string winner;
  // Runs synchronously inside the timer handler; each move is flushed to the browser at once, so
  // the race shows move by move.
  while (winner.empty()) {
    const int n = whichCar(random);
    if (n == 0) continue;
    auto& car = part<ui::Control>(kCars[n - 1]);
    car.Top = car.Top - step(random);
    // Cars move up, so a Top at or above the finish line ends the loop with that car as the
    // winner.
    if (car.Top <= finishLine) {
      car.Font.Color = kLime;
      winner = kCars[n - 1];
    }
    if (s) s->flush();
    // Counts only real moves, since draws of 0 skip to the next draw through continue.
    ++racePushes;
  }
  start.Enabled = true;
  start.AddCls("ov-pulse");
  return winner;
}

}  // namespace reports
