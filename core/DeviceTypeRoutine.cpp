// Service routines that the session main module's handlers call and whose
// families are built in full by their own modules: the device type. Here each
// does what a session's creation and end need today and runs without error;
// the module that owns a family replaces its routine here when it comes.
//
//   ov_GetDeviceType  complete.
#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {

std::string tdm_ov::ov_GetDeviceType() {
  Tmm& m = mainModule();
  const ui::Session& s = *session();
  // Before the runtime reports the device, the page request's User-Agent
  // tells the same.
  applyDeviceType(m, s.device().userAgent.empty() ? platformsFromUserAgent(s.userAgent())
                                                  : platformsFromDevice(s.device()));
  return {};
}

}  // namespace core
