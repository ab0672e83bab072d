// The service data module's routines for the main screen's tabs.
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Text.h"
#include "platform/data/Query.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"

namespace core {

namespace {

// A tab's screen is named as the tab without its "tab" prefix and one more
// character: tabTFRMCADclientes__3 holds frmCadCLIENTES__3.
std::string screenNameOfTab(std::string_view tabName) {
  return tabName.size() > 4 ? std::string(tabName.substr(4, 100)) : std::string();
}

// The record query of a screen, when it has one.
data::Query* recordQueryOf(ui::Component& screen) {
  auto* owner = dynamic_cast<DataSetOwner*>(&screen);
  if (!owner) return nullptr;
  for (data::DataSet* ds : owner->ownedDataSets())
    if (auto* query = dynamic_cast<data::Query*>(ds); query && query->Name() == "sqlMaster")
      return query;
  return nullptr;
}

}  // namespace

bool tdm_ov::ov_CloseTab(ui::Component* pForm, const std::string& pPgCtrlName,
                         const std::string& pTabName) {
  if (!pForm) return false;
  auto* tab = dynamic_cast<ui::TabSheet*>(pForm->FindComponent(pTabName));
  if (!tab) return false;
  ui::Component* screen = toolkit::ov_FindControl(screenNameOfTab(pTabName), pForm);
  if (!screen) {
    auto* pages = dynamic_cast<ui::PageControl*>(pForm->FindComponent(pPgCtrlName));
    if (pages && tab->pageControl() == pages) tab->Close();
    return false;
  }
  if (data::Query* record = recordQueryOf(*screen);
      record && record->SQL().find("tb_reports") == std::string::npos &&
      (record->State() == data::DataSetState::dsEdit ||
       record->State() == data::DataSetState::dsInsert)) {
    ov_ShowSweetAlertSimple(mainModule().MSG_BUGERROR_REGISTER_IN_USE);
    return true;
  }
  if (auto* form = dynamic_cast<ui::Form*>(screen)) {
    form->setParent(nullptr);
    form->Close();
  }
  tab->Close();
  return false;
}

std::string tdm_ov::ov_GetActiveFormFrameNameInMainTab() {
  const ui::PageControl* pages = mainModule().oPgGeneral;
  if (!pages) return {};
  const ui::TabSheet* active = pages->ActivePage();
  return active ? screenNameOfTab(active->Name) : std::string();
}

}  // namespace core
