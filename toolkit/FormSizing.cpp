// Form sizing: each open form takes its size and place from its hint
// ("modal:", "width:", "height:", "frm-align:"), the device and the screen.
// A form's design size is written into its hint on its first sizing
// ("width:800|ov_wupd"), so that later sizings start from it.
#include <string>

#include "core/Strings.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Session.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutSession.h"
#include "toolkit/MainScreen.h"

namespace toolkit {

using layout::contains;

namespace {

std::string withoutOpenBrackets(std::string_view text) {
  return core::replaceAll(text, "[[", "");
}

// The design size goes in front of the hint once.
void recordDesignSize(ui::Form& form) {
  const bool fillsParent = form.Align == ui::TAlign::alClient && form.Parent();
  auto* parent = form.Parent();
  if (!contains(form.Hint, "width:")) {
    const int width = fillsParent ? parent->Width : form.Width;
    std::string rest = withoutOpenBrackets(form.Hint);
    form.Hint = "width:" + std::to_string(width) + "|ov_wupd" + (rest.empty() ? "" : "|") + rest;
  }
  if (!contains(form.Hint, "height:")) {
    const int height = fillsParent ? parent->Height : form.Height;
    std::string rest = withoutOpenBrackets(form.Hint);
    form.Hint = "height:" + std::to_string(height) + "|ov_hupd" + (rest.empty() ? "" : "|") + rest;
  }
  if (!contains(form.Hint, "]]")) form.Hint += "]]";
  if (!contains(form.Hint, "[[")) form.Hint = "[[" + form.Hint;
}

// A size value of the hint: its digits, or the current size when it has
// none; 0 when the hint has no such value. fix tells whether it is kept on
// mobile screens.
struct SizeValue {
  int size = 0;
  bool fix = false;
};

SizeValue readSize(std::string_view key, std::string_view normalised, int current) {
  if (ov_PosHintProperty(key, normalised) == 0) return {};
  const std::string value = ov_GetHintProperty(key, normalised);
  return {layout::digitsOr(value, current), contains(value, "fix")};
}

void sizeForm(ui::Form& form, const core::Tmm& m, const ui::Control* menuPanel,
              bool pResizeBlocks) {
  const bool heightMax = contains(form.Hint, "height:max");
  const bool widthMax = contains(form.Hint, "width:max");
  const bool modal = contains(form.Hint, "modal:");
  const bool left = contains(form.Hint, "frm-align:left");
  const bool right = contains(form.Hint, "frm-align:right");
  const bool top = contains(form.Hint, "frm-align:top");
  const bool bottom = contains(form.Hint, "frm-align:bottom");
  const bool aligned = left || right || top || bottom;
  const bool dialog = modal || aligned;

  recordDesignSize(form);
  const std::string hint = ov_NormalizeHintProperty(form.Hint);
  const SizeValue w = readSize("width:", hint, form.Width);
  const SizeValue h = readSize("height:", hint, form.Height);
  const int screenW = m.varI_ScreenWidth;
  const int screenH = m.varI_ScreenHeight;

  if (!(heightMax && widthMax)) {
    if (form.Name == "frmMessage") {
      if (m.varB_Mobile_Screen_Landscape) form.Height = screenH - 10;
    } else if (m.varB_Mobile_Screen_Landscape) {
      if (dialog) {
        form.Width = w.fix ? w.size : std::min(w.size, 500);
        form.Height = h.fix ? h.size : screenH;
      } else {
        form.Width = screenW;
        form.Height = h.size;
      }
    } else if (m.varB_Mobile_Screen) {
      if (dialog) {
        form.Width = w.fix && !widthMax ? w.size : layout::widthBesideMenu(m, menuPanel);
        form.Height = h.fix && !heightMax ? h.size : screenH;
      } else {
        form.Width = screenW;
        form.Height = screenH;
      }
    } else if (dialog) {
      if (w.size > 0) form.Width = w.size;
      if (h.size > 0) form.Height = h.size;
    } else {
      form.Width = screenW;
      form.Height = h.size;
    }

    // The place is ours from now on, not the browser's centring.
    form.Position = "poDesigned";
    if (dialog) {
      const int centredLeft = screenW / 2 - form.Width / 2;
      const int centredTop = screenH / 2 - form.Height / 2;
      if (left) {
        form.Left = 0;
        form.Top = 0;
      } else if (right) {
        form.Left = screenW - form.Width;
        form.Top = 0;
      } else if (top) {
        form.Left = centredLeft;
        form.Top = 0;
      } else if (bottom) {
        form.Left = centredLeft;
        form.Top = screenH - form.Height;
      } else {
        form.Left = centredLeft;
        form.Top = centredTop;
      }
    } else {
      form.Left = 0;
      form.Top = 0;
    }
  }

  if (heightMax) form.Height = screenH;
  if (widthMax) form.Width = layout::widthBesideMenu(m, menuPanel);
  if (pResizeBlocks)
    if (core::tdm_ov* dm = layout::services()) dm->ov_ResizeBlocks(&form, modal, true, true);
}

// The detail form fills the screen less the margins it was placed with, and
// stays centred.
void sizeDetailForm(ui::Form& detail, const core::Tmm& m, bool pResizeBlocks) {
  recordDesignSize(detail);
  const int screenW = m.varI_ScreenWidth;
  const int screenH = m.varI_ScreenHeight;
  detail.Width = detail.Left > 0 ? screenW - 2 * detail.Left : screenW;
  detail.Height = detail.Top > 0 ? screenH - 2 * detail.Top : screenH;
  if (contains(detail.Hint, "height:max")) detail.Height = screenH;
  if (contains(detail.Hint, "width:max")) detail.Width = screenW;
  detail.Position = "poDesigned";
  detail.Left = screenW / 2 - detail.Width / 2;
  detail.Top = screenH / 2 - detail.Height / 2;
  if (pResizeBlocks)
    if (core::tdm_ov* dm = layout::services()) dm->ov_ResizeBlocks(&detail, true, true, true);
}

}  // namespace

void ov_AdjustFormsSize(ui::Control* pMainMenu, bool pResizeBlocks) {
  core::Tmm* m = layout::module();
  ui::Session* session = ui::Session::current();
  // Until the browser reports its screen there is nothing to size against.
  if (!m || !session || m->varI_ScreenWidth <= 0 || m->varI_ScreenHeight <= 0) return;

  ui::Control* menuPanel = pMainMenu;
  if (ui::Form* detail = recordedDetailForm(session)) {
    sizeDetailForm(*detail, *m, pResizeBlocks);
  } else if (!menuPanel) {
    if (ui::Component* screen = ov_MainScreen(session))
      menuPanel = dynamic_cast<ui::Control*>(screen->FindComponent("paLayoutMainMenu"));
  }

  // A layout pass may open or free forms: walk a copy, and skip what went.
  std::vector<int> ids;
  for (const auto& root : session->roots())
    if (auto* form = dynamic_cast<ui::Form*>(root.get()); form && form->Name != "MainForm")
      ids.push_back(form->id());
  for (int id : ids)
    if (auto* form = dynamic_cast<ui::Form*>(session->findById(id)))
      sizeForm(*form, *m, menuPanel, pResizeBlocks);
}

}  // namespace toolkit
