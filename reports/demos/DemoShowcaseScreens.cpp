/*
 * Gives the four showcase screens class infos that carry only a name, the demo frame as parent,
 * and a definition file.
 */
#include "reports/demos/DemoShowcaseScreens.h"

namespace reports {

namespace {

// Each instantiation for a class T holds its own static info, so the arguments of T's first call
// stick; a later call with other arguments gets the same info.
template <class T>
const ui::ClassInfo& showcaseClass(const char* name, const char* definition) {
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>(name, &TfrmDemoFrame::staticClassInfo()).definition(definition).build();
  return info;
}

}  // namespace

const ui::ClassInfo& TfrmDEMO_BUTTONS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_BUTTONS>("TfrmDEMO_BUTTONS",
                                         "reports/demos/DemoButtonsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_TABS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_TABS>("TfrmDEMO_TABS", "reports/demos/DemoTabsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_TOOLTIPS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_TOOLTIPS>("TfrmDEMO_TOOLTIPS",
                                          "reports/demos/DemoTooltipsScreen.form");
}
const ui::ClassInfo& TfrmDEMO_PANELS::staticClassInfo() {
  return showcaseClass<TfrmDEMO_PANELS>("TfrmDEMO_PANELS", "reports/demos/DemoPanelsScreen.form");
}

}  // namespace reports
