/*
 * Registers the demo screens' classes with the UI platform, so each can be created from its class
 * name. registerDemoForms runs first inside the same once-only block. Then each class's static
 * info is built on first call and registered.
 */
#include "reports/DemoScreens.h"

#include <mutex>

#include "platform/ui/Component.h"
#include "reports/DemoBlocksScreen.h"
#include "reports/DemoClientForms.h"
#include "reports/DemoExtrasScreen.h"
#include "reports/DemoFormsScreen.h"
#include "reports/DemoMessagesScreen.h"
#include "reports/DemoShowcaseScreens.h"
#include "reports/DemoVideoImgScreen.h"
#include "reports/FishFactScreen.h"
#include "reports/RacingScreen.h"
#include "reports/WizardScreen.h"

void registerDemoForms();

namespace reports {

void registerDemoScreens() {
  static std::once_flag once;
  // call_once keeps repeated or concurrent calls from registering any class twice. A call that
  // arrives while another is inside the block waits for it to finish.
  std::call_once(once, [] {
    registerDemoForms();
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
