// The edit pass: theme and read-only colours of a form's input controls,
// focus colours that tell the main screen which field has the focus, the
// red required mark, the floating label, keyboard suppression and the Enter
// key of memos. Marks and labels are found again by name, so the pass may
// run any number of times.
#include "toolkit/EditDecoration.h"

#include <exception>
#include <string>

#include "core/InterfaceHelpers.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/MainScreen.h"

namespace toolkit {

namespace {

// Installed as the "afterrender" event when the "keyboard:" value is exactly "off". Setting
// inputmode to "none" asks the browser not to raise its on-screen keyboard for the input.
constexpr std::string_view kKeyboardOff =
    "function afterrender(sender, eOpts){  var me=sender.inputEl; me.set({ inputmode: \"none\" }); "
    "}";
// Stops Enter keydown events from leaving the memo's body, so Enter stays inside the memo. It is
// installed on every memo whose hint lacks "focus-color:off".
constexpr std::string_view kMemoEnter =
    "function afterrender(sender, eOpts){  sender.bodyEl.dom.addEventListener( 'keydown', "
    "function(e) {if (e.key=='Enter') {e.stopPropagation()}} ); }";

// Colour and font settings passed to ov_AdjustEditColorsExecute, bundled so the helpers take one
// argument.
struct Theme {
  std::string_view appFont, edlkpColor, edlkpFontColor, editColor, editFontColor, readOnlyColor,
      readOnlyFontColor, focusColor;
  // True only when the main module's CONFIG_LAYOUT_APPLY_FONT_ALL is exactly "ON".
  bool fontAll = false;
};

// An unknown or empty colour name gives clDefault rather than failing.
base::Color colour(std::string_view text) {
  return base::colorFromName(text).value_or(base::clDefault);
}

// Matched by inheritance, so subclasses such as DB-aware edits count too.
bool isEditControl(const ui::Component& c) {
  return c.InheritsFrom("TUniEdit") || c.InheritsFrom("TUniMemo") ||
         c.InheritsFrom("TUniComboBox") || c.InheritsFrom("TUniDateTimePicker");
}

// False when the component has no ReadOnly property or when its value is not a bool.
bool readOnly(const ui::Component& c) {
  if (!c.hasProperty("ReadOnly")) return false;
  const ui::PropValue v = c.getProperty("ReadOnly");
  const bool* b = std::get_if<bool>(&v);
  return b && *b;
}

void applyFont(ui::Control& c, const Theme& t) {
  if (t.fontAll) c.Font.Name = std::string(t.appFont);
}

// The mark stands at the edit's right edge as the browser shows it: an edit
// aligned to the top of its container fills its width, less its margin.
void placeMark(ui::Control& mark, const ui::Control& edit, std::string_view hint) {
  // The "valid-required:" value selects where the star sits relative to the edit's top right
  // corner.
  const std::string v = ov_GetHintProperty("valid-required:", hint);
  const ui::Control* parent = edit.Parent();
  // Example: in a parent 300 wide with a right margin of 27, the edge is 273. Without the top
  // alignment it is simply Left + Width.
  const int right = parent && edit.Align == ui::TAlign::alTop
                        ? parent->Width - (edit.AlignWithMargins ? edit.Margins.Right.get() : 0)
                        : edit.Left + edit.Width;
  const int T = edit.Top, H = edit.Height;
  auto at = [&mark](int left, int top) {
    mark.Left = left;
    mark.Top = top;
  };
  // "top-in" and "bottom-in" are tested before "top" and "bottom" because the shorter words are
  // substrings of the longer ones. A value that contains none of the four leaves the mark where it
  // already is.
  if (v.empty()) {
    at(right - 6, T - 4);
  } else if (v.find("top-in") != std::string::npos) {
    at(right - 8, T + 3);
    mark.AddCls("ov-mirror-h");
  } else if (v.find("top") != std::string::npos) {
    at(right - 4, T - 5);
  } else if (v.find("bottom-in") != std::string::npos) {
    at(right - 8, T + H - 10);
  } else if (v.find("bottom") != std::string::npos) {
    at(right - 4, T + H - 1);
    mark.AddCls("ov-mirror-h");
  }
}

// The marks are named this prefix plus the edit's name, so ov_PlaceRequiredMarks can find the edit
// again by stripping it.
constexpr std::string_view kMarkPrefix = "ov__Required";

// Looks the mark up by name first, so running the pass again reuses the mark and moves it instead
// of adding another.
void placeRequiredMark(ui::Component& form, ui::Control& edit, std::string_view hint) {
  const std::string name = std::string(kMarkPrefix) + edit.Name.str();
  auto* mark = dynamic_cast<ui::HTMLFrame*>(form.FindComponent(name));
  if (!mark) {
    mark = ui::make<ui::HTMLFrame>(&form);
    mark->Name = name;
    mark->setParent(edit.Parent());
    mark->Width = 6;
    mark->Height = 9;
    mark->Anchors = ui::TAnchors{false, true, true, false};
  }
  // The star's background takes the edit's own colour, with white when the colour has no CSS form,
  // so it blends into the field.
  std::string background = base::colorToCss(edit.Color);
  if (background.empty()) background = "#FFFFFF";
  // The HTML is rewritten on every run, so a changed edit colour is picked up.
  mark->HTML = "<span style=\"width:10;background-color:" + background +
               ";color:red;font-weight: 900\" class=\"bringtofront\">*</span>";
  placeMark(*mark, edit, hint);
}

// Unlike the required mark, an existing label is left untouched, so a later change to its hint is
// not applied on rerun.
void addFloatingLabel(ui::Component& form, ui::Control& edit, std::string_view hint) {
  const std::string name = "ov__FormLabel" + edit.Name;
  if (form.FindComponent(name)) return;
  const std::string value = ov_GetHintProperty("form-label:", hint);
  const size_t blank = value.find(' ');
  auto* label = ui::make<ui::Label>(&form);
  label->Name = name;
  label->setParent(edit.Parent());
  // The text after the first blank, trimmed, becomes the caption: "top Full name" gives "Full
  // name". A value without a blank is used whole.
  label->Caption = blank == std::string::npos ? value : base::trim(value.substr(blank + 1));
  label->Color = core::ov_HtmlToColor(ov_GetHintProperty("form-label-bg:", hint), 0x000000);
  label->Font.Color = core::ov_HtmlToColor(ov_GetHintProperty("form-label-color:", hint), 0x000000);
  label->Left = edit.Left + 3;
  // A memo's label sits 8 below its top. Other edits use a third of their height less 2: Top 40
  // and Height 30 give 48.
  label->Top = edit.InheritsFrom("TUniMemo") ? edit.Top + 8 : edit.Top + edit.Height / 3 - 2;
  label->Anchors = ui::TAnchors{true, true, false, false};
}

// Lookup edits are DB edits whose lowercased name starts with "edlkp" and contains neither
// "_pesqextra" nor "_codid". They are forced read-only with the lookup colours, and get no token
// replacement, focus handlers or keyboard setting.
void decorateEdit(ui::Component& form, ui::Control& edit, const Theme& t, const core::Tmm* m) {
  const std::string lowerName = base::asciiLower(edit.Name);
  const bool lookUp = edit.InheritsFrom("TUniDBEdit") && lowerName.starts_with("edlkp") &&
                      lowerName.find("_pesqextra") == std::string::npos &&
                      lowerName.find("_codid") == std::string::npos;
  if (lookUp) {
    edit.setProperty("ReadOnly", true);
    edit.Color = colour(t.edlkpColor);
    edit.Font.Color = colour(t.edlkpFontColor);
    applyFont(edit, t);
  } else {
    // The "[[EDIT_...]]" tokens in the hint are replaced with the main module's configured colours
    // before anything below reads the hint. Without the main module they stay as written.
    if (m && edit.Hint.find("[[EDIT_") != std::string::npos) {
      for (const auto& [token, value] :
           {std::pair{"[[EDIT_COLOR]]", &m->CONFIG_LAYOUT_EDIT_COLOR},
            std::pair{"[[EDIT_FONT_COLOR]]", &m->CONFIG_LAYOUT_EDIT_FONT_COLOR},
            std::pair{"[[EDIT_COLOR_READONLY]]", &m->CONFIG_LAYOUT_EDIT_COLOR_READONLY},
            std::pair{"[[EDIT_FONT_COLOR_READONLY]]", &m->CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY}})
        edit.Hint = core::replaceAll(edit.Hint, token, *value);
    }
    // The edit's own ReadOnly is checked here, after the lookup branch, so a plain read-only edit
    // takes the read-only colours.
    const bool locked = readOnly(edit);
    edit.Color = colour(locked ? t.readOnlyColor : t.editColor);
    edit.Font.Color = colour(locked ? t.readOnlyFontColor : t.editFontColor);
    applyFont(edit, t);
    // Only editable inputs report focus changes to the main screen.
    if (!locked) ov_AddFocusBlur(&form, &edit, t.editColor, t.focusColor, t.editFontColor);
    if (ov_GetHintProperty("keyboard:", edit.Hint) == "off")
      edit.ClientEvents["afterrender"] = std::string(kKeyboardOff);
  }
  // Read after the replacement, so the mark and the label see the substituted hint.
  const std::string& hint = edit.Hint;
  if (hint.find("valid-required:") != std::string::npos) placeRequiredMark(form, edit, hint);
  if (hint.find("form-label:") != std::string::npos) addFloatingLabel(form, edit, hint);
  if (edit.InheritsFrom("TUniMemo") && hint.find("focus-color:off") == std::string::npos)
    edit.ClientEvents["afterrender"] = std::string(kMemoEnter);
  if (edit.InheritsFrom("TUniComboBox")) edit.AddCls("ov-form-text");
}

}  // namespace

// Only marks of top-aligned edits are moved, since only their right edge depends on the block
// width. A mark whose edit is not found is left alone.
void ov_PlaceRequiredMarks(ui::Component& form) {
  for (const auto& owned : form.ownedComponents()) {
    auto* mark = dynamic_cast<ui::HTMLFrame*>(owned.get());
    if (!mark || !mark->Name.str().starts_with(kMarkPrefix)) continue;
    const auto* edit =
        dynamic_cast<ui::Control*>(form.FindComponent(mark->Name.str().substr(kMarkPrefix.size())));
    if (edit && edit->Align == ui::TAlign::alTop) placeMark(*mark, *edit, edit->Hint.str());
  }
}

void ov_AddFocusBlur(ui::Component* pFormFrame, ui::Component* pObj, std::string_view pEDIT_COLOR,
                     std::string_view pEDIT_FOCUS_COLOR, std::string_view pEDIT_FONT_COLOR) {
  auto* control = dynamic_cast<ui::Control*>(pObj);
  if (!pFormFrame || !control) return;
  // Any name that is not a plain script identifier is replaced by "null" before it is spliced into
  // the script text.
  std::string target = core::mainScreenHtmlFrameJSName(control->session());
  if (!core::isScriptIdentifier(target)) target = "null";
  // With "focus-color:off" the handlers still send the events but do not change any colour.
  const bool colours = control->Hint.find("focus-color:off") == std::string::npos;
  // Builds one handler: the head, then optional colour lines on the input element, then an
  // ajaxRequest to the target with the event name and the JSON-quoted form and control names. The
  // final "}" closes the function opened by head.
  auto script = [&](std::string_view head, std::string_view background, std::string_view event) {
    std::string s(head);
    if (colours) {
      s += "  document.getElementById(sender.getInputId( )).style.backgroundColor = \"" +
           core::GetWebColor(background) + "\";" +
           "   document.getElementById(sender.getInputId( )).style.color = \"" +
           core::GetWebColor(pEDIT_FONT_COLOR) + "\";" + "   ajaxRequest( ";
    } else {
      s += "  ajaxRequest( ";
    }
    s += target + "  , \"" + std::string(event) + "\", " + "                [ " +
         "                \"pform=\" + " + base::jsonString(pFormFrame->Name) + ", " +
         "                \"pobj=\" + " + base::jsonString(control->Name) + "                ]);" +
         "}";
    return s;
  };
  // Focus paints the focus colour, and blur restores the edit colour. Both overwrite any earlier
  // focus and blur handlers of the control.
  control->ClientEvents["focus"] =
      script("function focus(sender, eOpts){", pEDIT_FOCUS_COLOR, "_onFocus");
  control->ClientEvents["blur"] =
      script("function focusout(sender, eOpts){", pEDIT_COLOR, "_onBlur");
}

void ov_AdjustEditColorsExecute(ui::Component* pForm, std::string_view pAPP_FONT,
                                std::string_view pEDLKP_COLOR, std::string_view pEDLKP_FONT_COLOR,
                                std::string_view pEDIT_COLOR, std::string_view pEDIT_FONT_COLOR,
                                std::string_view pEDIT_COLOR_READONLY,
                                std::string_view pEDIT_FONT_COLOR_READONLY,
                                std::string_view pEDIT_FOCUS_COLOR) {
  // A null form does nothing.
  if (!pForm) return;
  const core::Tmm* m = core::mm();
  const Theme t{pAPP_FONT,
                pEDLKP_COLOR,
                pEDLKP_FONT_COLOR,
                pEDIT_COLOR,
                pEDIT_FONT_COLOR,
                pEDIT_COLOR_READONLY,
                pEDIT_FONT_COLOR_READONLY,
                pEDIT_FOCUS_COLOR,
                m && m->CONFIG_LAYOUT_APPLY_FONT_ALL == "ON"};
  // Declared outside the try so the catch can report which component failed.
  int index = 0;
  ui::Component* current = nullptr;
  try {
    // Counted once: the marks and labels made here need no decoration.
    const int count = pForm->ComponentCount();
    for (index = 0; index < count; ++index) {
      current = pForm->Components(index);
      const std::string& cls = current->ClassName();
      // Actions and help components are skipped by a substring of their class name.
      if (cls.find("TAction") != std::string::npos || cls.find("THelp") != std::string::npos)
        continue;
      // Any component whose hint holds "[[" has it rewritten as its normalised form wrapped in one
      // pair of brackets, including non-controls.
      if (current->hasProperty("Hint") && current->Hint.find("[[") != std::string::npos)
        current->Hint = "[[" + ov_NormalizeHintProperty(current->Hint) + "]]";
      auto* control = dynamic_cast<ui::Control*>(current);
      if (!control) continue;
      // Buttons, labels and DB check boxes only get the application font. List boxes also get size
      // 10. Edits get the full decoration.
      if (control->InheritsFrom("TUniButton") || control->InheritsFrom("TUniLabel") ||
          control->InheritsFrom("TUniDBCheckBox")) {
        applyFont(*control, t);
      } else if (control->InheritsFrom("TUniListBox")) {
        applyFont(*control, t);
        control->Font.Size = 10;
      } else if (isEditControl(*control)) {
        decorateEdit(*pForm, *control, t, m);
      }
    }
  } catch (const std::exception& e) {
    // The first exception ends the loop, so components after it stay undecorated. The message
    // names the index and component, is HTML-escaped, and is shown only when the service module
    // exists.
    const std::string text = "ov_AdjustEditColorsExecute\r\n\r\nI=" + std::to_string(index) +
                             "\r\n\r\nObj:" + (current ? current->Name : std::string()) +
                             "\r\n\r\n" + e.what();
    if (core::tdm_ov* dm = core::dm_ov()) dm->ov_ShowSweetAlertSimple(base::htmlEscape(text));
  }
}

}  // namespace toolkit
