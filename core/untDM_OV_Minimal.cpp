// Service routines that the session main module's handlers call and whose
// families are built in full by their own modules: configuration load, theme
// load, device type and closing a module's datasets. Here each does what a
// session's creation and end need today and runs without error; the module
// that owns a family replaces its routine here when it comes.
//
//   ov_LoadConfig   reads the session-log switch, the application kind and
//                   sub-kind and the log-in background counter only.
//   ov_LoadTheme    does nothing yet.
//   ov_GetDeviceType  complete.
//   ov_CloseQuerys  complete but for the lite lookup form (closed by its own
//                   module) and the error dialog (the error is logged).
#include <algorithm>

#include "core/MainModule.h"
#include "core/uconsts.h"
#include "core/untDM_OV.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {

int tdm_ov::ov_LoadConfig() {
  Tmm& m = mainModule();
  ui::ServerModule* server = ui::serverModule();
  m.varC_Temp1 = configFilePath(server ? server->filesFolderPath() : std::string());
  base::IniFile config(m.varC_Temp1);
  m.CONFIG_SESSION_LOG = config.readString("App", "session_log", "1") == "1";
  m.CONFIG_APP_TYPE = base::asciiLower(config.readString("App", "type", "default"));
  m.CONFIG_APP_SUBTYPE = config.readString("App", "subtype", "");
  // Any integer is a counter; absurd ones simply find no picture.
  long long counter = std::clamp(config.readInteger("App", "loginBg", 1), -1000000LL, 1000000LL);
  return static_cast<int>(counter + 1);
}

void tdm_ov::ov_LoadTheme(const std::string&) {}

std::string tdm_ov::ov_GetDeviceType() {
  Tmm& m = mainModule();
  const ui::Session& s = *session();
  // Before the runtime reports the device, the page request's User-Agent
  // tells the same.
  applyDeviceType(m, s.device().userAgent.empty() ? platformsFromUserAgent(s.userAgent())
                                                  : platformsFromDevice(s.device()));
  return {};
}

void tdm_ov::ov_CloseQuerys(ui::Component* root, bool closeAll, bool closeConnections) {
  auto* owner = dynamic_cast<DataSetOwner*>(root);
  if (!owner) return;
  for (data::DataSet* ds : owner->ownedDataSets()) {
    if (auto* query = dynamic_cast<data::Query*>(ds)) {
      if (!closeAll && query->Name() == "sqlSearchMaster") continue;
      data::Connection* connection = query->GetConnection();
      if (!connection || !connection->Connected()) continue;
      try {
        if (query->State() == data::DataSetState::dsEdit ||
            query->State() == data::DataSetState::dsInsert)
          query->Cancel();
        query->Close();
      } catch (const std::exception& e) {
        base::logLine(">>> ov_CloseQuerys:( " + query->Name() + " )" + e.what());
      }
    } else if (auto* table = dynamic_cast<data::MemTable*>(ds)) {
      table->Close();
    }
  }
  if (closeConnections)
    for (data::Connection* connection : owner->ownedConnections()) connection->Close();
}

}  // namespace core
