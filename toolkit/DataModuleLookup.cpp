// Finding a data module of the session by the name a hint gives it.
#include "core/ServiceDataModule.h"
#include "platform/ui/Session.h"

namespace core {

ui::DataModule* tdm_ov::ov_FindDataModule(std::string_view pName) {
  ui::Session* session = this->session() ? this->session() : ui::Session::current();
  if (!session) return nullptr;
  ui::DataModule* found = nullptr;
  for (ui::DataModule* module : session->modules())
    if (module && module->Name == pName) found = module;
  return found;
}

}  // namespace core
