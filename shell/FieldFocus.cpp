// The focus look of edits shared by the log-in screen and the main screen's
// router; see FieldFocus.h.
#include "shell/FieldFocus.h"

#include <string>

#include "platform/ui/Controls.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/HintDirectives.h"

namespace shell {

// Only Edit and Memo text is read; any other control counts as empty, so on blur its required mark
// shows and its label drops.
bool fieldIsEmpty(const ui::Control& field) {
  if (auto* edit = dynamic_cast<const ui::Edit*>(&field)) return edit->Text.empty();
  if (auto* memo = dynamic_cast<const ui::Memo*>(&field)) return memo->Text.empty();
  return true;
}

void ov_FieldFocusLook(ui::Component& screen, ui::Control& field, bool focus, bool rtl) {
  const std::string suffix = rtl ? "-rtl" : "";
  const std::string& hint = field.Hint;
  const bool empty = fieldIsEmpty(field);

  if (toolkit::textContains(hint, "inputico:")) {
    const std::string plain = "inputWithIcon" + suffix + " inputIconBg" + suffix;
    const std::string focused = "inputWithIconFocus" + suffix + " inputIconBg" + suffix;
    // The other state's classes are removed first, so only one set stays on the field whatever
    // order focus and blur arrive in.
    toolkit::ov_RemoveCssClass(&field, focus ? plain : focused);
    toolkit::ov_AddCssClass(&field, focus ? focused : plain);
  }
  if (toolkit::textContains(hint, "valid-required:"))
    if (auto* mark = dynamic_cast<ui::Control*>(screen.FindComponent("ov__Required" + field.Name)))
      mark->Visible = !focus && empty;
  if (!toolkit::textContains(hint, "form-label:")) return;
  auto* label = dynamic_cast<ui::Control*>(screen.FindComponent("ov__FormLabel" + field.Name));
  if (!label) return;
  const int top = label->Top;
  int to = top;
  if (focus) {
    const bool memo = dynamic_cast<ui::Memo*>(&field) != nullptr;
    const int height = field.Height;
    // Example: an edit 30 high with "form-label:top-in" rises 30/2+3 = 18; without it, 30-4 = 26.
    // A memo rises 18 or 26 whatever its height.
    if (toolkit::textContains(hint, "form-label:top-in"))
      to -= memo ? 18 : height / 2 + 3;
    else
      to -= memo ? 26 : height - 4;
  } else if (!empty) {
    return;  // a field with text keeps its label raised
  }
  // On blur of an empty field, to keeps the label's Top, so the label is animated back to that
  // position over "350".
  toolkit::ov_jQueryAnimate(label, "top", std::to_string(to), "350", "", "", "", "", "", "");
}

}  // namespace shell
