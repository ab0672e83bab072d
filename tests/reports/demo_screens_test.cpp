// The wizard's steps and the race's end, driven on a session without a
// browser.
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "platform/ui/FormLoader.h"
#include "reports/camera/CameraScreens.h"
#include "reports/demos/DemoScreens.h"
#include "reports/demos/RacingScreen.h"
#include "reports/demos/WizardScreen.h"
#include "tests/core/core_session_fixture.h"

namespace {

// Fixture whose suite setup runs the core session's own suite setup first and then registers the
// demo screens, once for all tests of the suite.
class DemoScreens : public core::CoreSessionTest {
 protected:
  static void SetUpTestSuite() {
    CoreSessionTest::SetUpTestSuite();
    reports::registerDemoScreens();
  }
  template <class T>
  T* open() {
    // open builds a screen from its class info with no owner and fires only its create event, so
    // later events such as frame-ready are left to each test.
    auto* screen = static_cast<T*>(ui::instantiate(T::staticClassInfo(), nullptr));
    screen->fireCreate();
    return screen;
  }
  static bool visible(const ui::Component& screen, const char* name) {
    // The named component must be a Control, or the reference dynamic_cast throws std::bad_cast.
    return dynamic_cast<const ui::Control&>(*screen.FindComponent(name)).Visible;
  }
};

TEST_F(DemoScreens, WizardShowsOneStepAtATimeAndFinishesOnTheLast) {
  auto* wizard = open<reports::TfrmWIZARD>();
  wizard->UniFrameReady(wizard);
  // Builds a four-character mask, one digit per step panel in order, so "1000" means only the
  // first step is shown.
  auto shownSteps = [&] {
    std::string shown;
    for (const char* panel : {"paWizard1", "paWizard2", "paWizard3", "paWizard4"})
      shown += visible(*wizard, panel) ? "1" : "0";
    return shown;
  };
  EXPECT_EQ(shownSteps(), "1000");
  EXPECT_FALSE(visible(*wizard, "paEnd"));
  // iWizard counts steps from 1. Prior on step 1 and Next on step 4 leave it unchanged.
  wizard->btnPriorClick(wizard);  // inert on the first step
  EXPECT_EQ(wizard->iWizard, 1);
  // Three Next clicks move from step 1 to step 4, which is the only step that shows the end panel.
  for (int click = 0; click < 3; ++click) wizard->btnNextClick(wizard);
  EXPECT_EQ(shownSteps(), "0001");
  EXPECT_TRUE(visible(*wizard, "paEnd"));
  wizard->btnNextClick(wizard);  // nothing past the last step
  EXPECT_EQ(wizard->iWizard, 4);
  wizard->btnPriorClick(wizard);
  EXPECT_EQ(shownSteps(), "0010");
  EXPECT_FALSE(visible(*wizard, "paEnd"));
}

TEST_F(DemoScreens, EveryRaceEndsWithOneLimeCarAtTheTopOfTheTrack) {
  auto* race = open<reports::TfrmOVRACING>();
  const auto& track = dynamic_cast<ui::Control&>(*race->FindComponent("paPista"));
  // The race is run twenty times, and every run must end with exactly one car coloured 0x00FF00.
  // That car must be the name StartRace returns and sit at or above the track's top, while the
  // others stay below it.
  for (int run = 0; run < 20; ++run) {
    race->btnStartClick(race);
    const std::string winner = race->StartRace();
    int lime = 0;
    for (const char* car : {"imgCarYellow", "imgCarBlue", "imgCarRed"}) {
      const auto& image = dynamic_cast<ui::Control&>(*race->FindComponent(car));
      if (image.Font.Color == 0x00FF00) {
        ++lime;
        EXPECT_EQ(car, winner);
        EXPECT_LE(image.Top, track.Top);
      } else {
        EXPECT_GT(image.Top, track.Top);
      }
    }
    EXPECT_EQ(lime, 1);
    // After each race, racePushes shows that at least one push happened, and the start button is
    // enabled again with Tag back at 0.
    EXPECT_GT(race->racePushes, 0);
    const auto& start = dynamic_cast<ui::Button&>(*race->FindComponent("btnStart"));
    EXPECT_TRUE(start.Enabled);
    EXPECT_EQ(start.Tag, 0);
  }
}

}  // namespace
