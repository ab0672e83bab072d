/*
 * Gives four showcase screens their class info: each is a TfrmDemoFrame with its own form
 * definition and no handlers of its own.
 */
#include "reports/DemoShowcaseScreens.h"

namespace reports {

namespace {

template <class T>
const ui::ClassInfo& showcaseClass(const char* name, const char* definition) {
  // The static is per template instantiation, so each T builds its info once, on its first call;
  // the name and definition passed on any later call are not used.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &TfrmDemoFrame::staticClassInfo()).definition(definition).build();
  return info;
}

}  // namespace

const ui::ClassInfo& TfrmDEMO_BUTTONS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_BUTTONS>("TfrmDEMO_BUTTONS", "reports/DemoButtonsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_TABS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_TABS>("TfrmDEMO_TABS", "reports/DemoTabsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_TOOLTIPS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_TOOLTIPS>("TfrmDEMO_TOOLTIPS", "reports/DemoTooltipsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_PANELS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_PANELS>("TfrmDEMO_PANELS", "reports/DemoPanelsScreen.form");
}

}  // namespace reports
