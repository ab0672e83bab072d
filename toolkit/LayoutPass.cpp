// The layout pass of a form or frame (ov_ResizeBlocks), which each screen
// runs when it is ready and again after a resize, and the walk over the
// frames the main screen shows in its tabs.
#include <string>
#include <vector>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/AlignmentPass.h"
#include "toolkit/BlockGrid.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/LayoutSession.h"
#include "toolkit/MainScreen.h"

namespace core {

using toolkit::layout::contains;

namespace {

template <class T>
T* mainScreenPart(ui::Component* screen, std::string_view name) {
  return screen ? dynamic_cast<T*>(screen->FindComponent(name)) : nullptr;
}

// The floating button and the top bar of the main screen follow the screen.
void mainScreenUpkeep(ui::Component* screen, const Tmm& m) {
  if (auto* fab = mainScreenPart<ui::Control>(screen, "btnFloatingFAB")) {
    fab->Left = m.varI_ScreenWidth - fab->Width - 20;
    fab->Top = m.varI_ScreenHeight - fab->Height - 20;
  }
  if (!mainScreenPart<ui::Component>(screen, "labCompanyName")) return;
  auto* menu = m.CONFIG_LAYOUT_MENU_TYPE != "1"
                   ? mainScreenPart<ui::Control>(screen, "paLayoutMainMenu")
                   : nullptr;
  if (!menu || menu->Tag != 0) return;
  auto* search = mainScreenPart<ui::Control>(screen, "paSearchTop");
  auto* userPanel = mainScreenPart<ui::Control>(screen, "paLayoutBgUser");
  if (m.varI_ScreenHeight > 500) {
    if (search && userPanel) {
      // The search panel goes back above the picture panel.
      search->Visible = false;
      search->Align = ui::TAlign::alNone;
      userPanel->Visible = true;
      search->Align = ui::TAlign::alTop;
      search->Visible = true;
    }
  } else if (userPanel) {
    userPanel->Tag = userPanel->Height;
    userPanel->Visible = false;
  }
}

}  // namespace

void tdm_ov::ov_ResizeBlocks(ui::Component* pFrame, bool pRunBSRender, bool pRunAlignment,
                             bool pScrollTop) {
  Tmm& m = mainModule();
  m.varB_Resizing = true;
  struct Done {
    Tmm& m;
    ~Done() { m.varB_Resizing = false; }
  } done{m};

  ui::Session* s = session() ? session() : ui::Session::current();
  ui::Component* screen = toolkit::ov_MainScreen(s);
  if (!pFrame) pFrame = screen;
  // Nothing to lay out: no form and no main screen.
  if (!pFrame) return;
  auto* frame = dynamic_cast<ui::Control*>(pFrame);
  const bool modal =
      !toolkit::layout::isMainScreenName(pFrame->Name) && contains(pFrame->Hint, "modal:");

  try {
    if (screen) mainScreenUpkeep(screen, m);
    int offset = 15;
    if (auto value = base::parseInt(m.CONFIG_LAYOUT_GRIDBLOCK_OFFSET))
      offset = static_cast<int>(*value);
    const auto* menu = screen && m.CONFIG_LAYOUT_MENU_TYPE != "1"
                           ? mainScreenPart<ui::Control>(screen, "paLayoutMainMenu")
                           : nullptr;
    const int menuWidth = menu ? menu->Width : 0;
    const int availableWidth =
        modal && frame ? frame->Width - 2 : m.varI_ScreenWidth - menuWidth - 2;
    const int availableHeight = m.varI_ScreenHeight - offset;
    // A screen in a tab is as wide as the tab: the screen less the side menu.
    if (frame && !modal && m.varI_ScreenWidth > 0 && toolkit::blockgrid::fillsTab(*frame))
      frame->Width = m.varI_ScreenWidth - menuWidth;

    ov_BootStrapRender(pFrame, false, nullptr);
    if (pFrame->Name != "MainForm" && screen) ov_BootStrapRender(screen, false, nullptr);
    if (pRunAlignment) toolkit::ov_DynamicAlignment(screen);
    toolkit::ov_ResizeBlocksExecute(pFrame, menuWidth, offset, offset, 12, availableWidth,
                                    availableHeight, offset + 150, offset + 150,
                                    m.varB_Mobile_Screen, m.varB_Mobile_Screen_Portrait,
                                    m.varB_Mobile_Screen_Landscape, m.varB_Desktop);
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception&) {
    ov_ShowError("ov_ResizeBlocks: " + m.MSG_ERROR + "<br>" + pFrame->Name, 360, 360);
    throw ui::EAbort();
  }

  if (pRunBSRender) {
    ov_BootStrapRender(pFrame, true, nullptr);
    // Drawing the main screen afresh right after would undo its field updates.
    if (screen && screen != pFrame) ov_BootStrapRender(screen, false, nullptr);
  }
  if (pRunAlignment) {
    if (pFrame != screen) toolkit::ov_DynamicAlignment(screen);
    toolkit::ov_DynamicAlignment(pFrame);
  }
  if (pScrollTop) toolkit::ov_ScrollTop(pFrame);
}

}  // namespace core

namespace toolkit {

void ov_UpdateFormsInsideContainers() {
  core::Tmm* m = layout::module();
  core::tdm_ov* dm = layout::services();
  if (!m || !dm) return;
  // Entries are ";" + name + " ", one after the other.
  std::vector<std::string> names;
  std::string_view list = m->varC_FormsInParent;
  while (!list.empty()) {
    const size_t end = list.find(';');
    std::string name = base::trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (name.empty()) continue;
    bool seen = false;
    for (const auto& n : names) seen = seen || n == name;
    if (!seen) names.push_back(std::move(name));
  }
  for (const std::string& name : names) {
    ui::Component* frame = ov_FindControl(name);
    if (!frame) continue;  // its tab was closed
    dm->ov_ResizeBlocks(frame, true, true, true);
    ui::Form* modal = recordedModalForm();
    ui::Form* detail = recordedDetailForm();
    if (!detail && !modal)
      ov_DBGridUpdateAll(frame, true, false, false);
    else if (detail && !modal)
      ov_DBGridUpdateAll(detail, true, false, false);
    else if (modal)
      ov_DBGridUpdateAll(modal, true, false, false);
  }
}

void ov_ScrollTop(ui::Component* pFormFrame) {
  if (!pFormFrame) return;
  ui::Session* s = pFormFrame->session() ? pFormFrame->session() : ui::Session::current();
  if (!s) return;
  for (const auto& owned : pFormFrame->ownedComponents()) {
    auto* box = dynamic_cast<ui::ScrollBox*>(owned.get());
    // A box the browser has not drawn yet comes at its top.
    if (!box || !s->browserHolds(*box)) continue;
    s->addScript("(function(){var b=document.getElementById(" +
                 base::jsonString(box->JSName() + "_id") +
                 ");if(b){b.scrollTop=0;b.scrollLeft=0;}})();");
  }
}

}  // namespace toolkit
