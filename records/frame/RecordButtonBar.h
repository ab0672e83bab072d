// The pieces of a record form's button bar that the record screen and the
// detail form share: the buttons' captions in the session language, the
// hint of a captioned button of the title-bar toolbars, a group's buttons
// in a row or a column, and the toolbar's colour class override.
#pragma once

#include <string>
#include <string_view>

#include "core/MainModule.h"

namespace ui {
class Component;
class Control;
class Label;
}  // namespace ui

namespace records {

struct TOVButtonCaptions {
  const char* notFound;  // the empty list's label
  const char *search, *create, *edit, *del, *save, *cancel, *options;
};

// Portuguese of Portugal and a session without a language take the
// Brazilian texts.
const TOVButtonCaptions& ov_ButtonCaptions(core::TOVLanguagesType lang);

// The hint of a captioned button of the title-bar toolbars.
std::string ov_CaptionedButtonHint(std::string_view cls, std::string_view icon, int width,
                                   int upright, bool compactIcon);

// A group's buttons stand in a row in a bar that runs across the screen, as
// the browser lays them from the left (kept one above the other as in the
// left column, all but the first would lie below the bar, out of reach); in
// the column they keep their design places.
void ov_ButtonsInRow(ui::Control& group, bool row);

// The colour class every captioned button takes: the text after
// "model-crud:2(btns-cls:" up to ")" in the grid hint, or "".
std::string ov_ButtonClassOverride(std::string_view gridHint);

// Enables or disables the title bar's close label: its icon black while it
// closes the form, grey while it does not. The grey is darker than the
// label's silver box, so that the disabled icon still shows on it.
void ov_EnableExitLabel(ui::Label& exit, bool enabled);

// What a record form's button bar shows and where, from its grid hint.
struct TOVBarLayout {
  bool modelCrud1 = false;   // icon labels in the title bar
  bool modelCrud2 = false;   // a captioned toolbar in the title bar
  bool modelCrud3 = false;   // that toolbar beside the rows' own buttons
  bool searchShown = false;  // model-crud:3 keeps its search button
  int newGroupWidth = 74;    // model-crud:3's New group
  std::string buttonClass;   // every captioned button's colour class, or ""
};

// Lays out the button bar paBaseButtons of `form` and its groups paP (search),
// paNAE (new, edit, delete), paGC (save, cancel) and paOF (options, close):
// moved into the title card paBaseTopTitle as a captioned toolbar for model
// 2 or 3, a vertical icon column on a desktop (width 0 with model 1's icon
// labels), a row across the top on a phone.
void ov_LayoutButtonBar(ui::Component& form, const TOVBarLayout& layout,
                        const TOVButtonCaptions& captions);

}  // namespace records
