// A stand-in main screen of the core test application for the form launcher:
// a tree menu, a page control whose first tab is the dashboard, and a label
// that counts the tabs. Its creation logs the seed's administrator in and
// lays out a few side-menu options (holidays, an unregistered screen, the
// update link, a master option and spare options for the tab limit); a click
// on a leaf goes to the launcher as the main screen's click does.
// The holidays options open the test holidays screens of RecordScreensForm.h.
//
// Shown first when OV_TEST_MAIN names TfrmLauncherHost.
#pragma once

#include <optional>

#include "platform/ui/Forms.h"
#include "shell/FormLauncher.h"

namespace coreapp {

class TfrmLauncherHost : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void FormCreate(ui::Component* sender);
  void treeMenuClick(ui::Component* sender, ui::EventArgs& args);
  void btnPingClick(ui::Component* sender);
  // Runs the search of the record screen in the active tab, as its search
  // button does, whose panel these screens do not slide in.
  void btnSearchAgainClick(ui::Component* sender);
  void btnCurrentRowClick(ui::Component* sender);
  // Opens and closes the screen's first-page query alone, for the benchmark.
  void btnBareQueryClick(ui::Component* sender);

  // The launcher's time for the last click, in microseconds.
  long long lastClickMicros = 0;

 private:
  std::optional<shell::TOVFormLauncher> launcher_;
  int pings_ = 0;
};

}  // namespace coreapp
