/*
 * Registers the demonstration screen classes with the UI class registry. This happens once per
 * process, however often and from however many threads the function is called.
 */
#include "reports/demos/DemoScreens.h"

#include <mutex>

#include "platform/ui/Component.h"
#include "reports/demos/DemoBlocksScreen.h"
#include "reports/demos/DemoClientForms.h"
#include "reports/demos/DemoExtrasScreen.h"
#include "reports/demos/DemoFormsScreen.h"
#include "reports/demos/DemoMessagesScreen.h"
#include "reports/demos/DemoShowcaseScreens.h"
#include "reports/demos/DemoVideoImgScreen.h"
#include "reports/demos/FishFactScreen.h"
#include "reports/demos/RacingScreen.h"
#include "reports/demos/WizardScreen.h"

// Declared at global scope, outside the namespace, and run before any class below is registered.
void registerDemoForms();

namespace reports {

void registerDemoScreens() {
  static std::once_flag once;
  // call_once makes concurrent first callers wait until registration ends. If the lambda throws,
  // the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    registerDemoForms();
    // Fifteen class infos; a new screen is registered only once its header is included above and
    // its info is added to this list.
    for (const ui::ClassInfo* info : {
             &TfrmDEMO_BUTTONS::staticClassInfo(),
             &TfrmDEMO_FORMS::staticClassInfo(),
             &TfrmDEMO_TABS::staticClassInfo(),
             &TfrmDEMO_MESSAGES::staticClassInfo(),
             &TfrmDEMO_TOOLTIPS::staticClassInfo(),
             &TfrmDEMO_PANELS::staticClassInfo(),
             &TfrmDEMO_VIDEOIMG::staticClassInfo(),
             &TfrmDEMO_EXTRAS::staticClassInfo(),
             &TfrmDEMOWithForm::staticClassInfo(),
             &TfrmDEMOWithFormMODAL::staticClassInfo(),
             &TfrmOVRACING::staticClassInfo(),
             &TfrmOVBlocks::staticClassInfo(),
             &TfrmFishFact::staticClassInfo(),
             &TfrmWIZARD::staticClassInfo(),
             &TfrmWIZARDDEMO::staticClassInfo(),
         })
      ui::RegisterClass(*info);
  });
}

}  // namespace reports
