/*
 * Holds what the demonstration frames share: two free helpers, and the create and ready handlers.
 * One helper closes the active main tab; the other runs the layout entry with fixed flags. Every
 * derived class info names this class info as its parent and so can take the two handlers from it.
 * Create sets the colour and slide counters, greets, and lays out with flags from a virtual hook.
 * Ready applies masks, stamps a tick, resizes blocks and translates.
 */
#include "reports/demos/DemoFrame.h"

#include <chrono>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/ui/PageControl.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/LayoutEntry.h"

namespace reports {

void closeActiveMainTab() {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  // Any missing module or page control ends the call without closing anything.
  if (!m || !dm || !m->oPgGeneral) return;
  ui::TabSheet* tab = m->oPgGeneral->ActivePage();
  // The tab's owner, not the tab, is passed to be closed, together with the tab's name; a tab
  // without an owner is left open.
  if (tab && tab->Owner()) dm->ov_CloseTab(tab->Owner(), "pgGeneral", tab->Name);
}

void renderDemoLayout(ui::Component* screen) {
  toolkit::ov_RenderLayout(screen, false, false, true, true, true);
}

const ui::ClassInfo& TfrmDemoFrame::staticClassInfo() {
  using T = TfrmDemoFrame;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmDemoFrame", &ui::Frame::staticClassInfo())
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("UniFrameReady", &T::UniFrameReady)
          .build();
  return info;
}

void TfrmDemoFrame::UniFrameCreate(ui::Component*) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (m) Color = core::ov_HtmlToColor(m->CONFIG_LAYOUT_BG_COLOR, Color);
  // Slide counters restart at slide 1 of 3 each time a frame is created.
  iSlides = 1;
  iSlideCount = 3;
  if (dm) dm->ov_ShowSweetAlert("Orventa", "Do More. Better and Fast!", "info", nullptr, "", "");
  // The virtual hook supplies both the menu and the grids flags; the forms screen overrides it to
  // pass false for both.
  const bool withMenu = layoutWithMainMenu();
  toolkit::ov_RenderLayout(this, false, false, withMenu, withMenu, true);
}

void TfrmDemoFrame::UniFrameReady(ui::Component*) {
  core::Tmm* m = core::mm();
  core::tdm_ov* dm = core::dm_ov();
  if (!m || !dm) return;
  dm->ov_ApplyEditMasks(this);
  // Stores the steady clock's milliseconds cut to 32 bits, so the value wraps about every 49.7
  // days; the steady clock's epoch is unspecified, so only differences between such ticks carry
  // meaning.
  m->varDW_LastTick =
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  dm->ov_ResizeBlocks(this, true, true, true);
  toolkit::ov_Translate(this, nullptr, "", m->CONFIG_LANGUAGE);
}

}  // namespace reports
