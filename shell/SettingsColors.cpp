// The colour tab of the settings screen: the colour targets and their
// selection, the colour picker, copy, paste and undo, the presets and the
// live preview on the main screen.
#include <array>

#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Colors.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Session.h"
#include "shell/MainForm.h"
#include "shell/SettingsScreen.h"
#include "shell/SettingsValues.h"

namespace shell {

namespace {

// base::Color keeps blue in the high byte, so 0x00F0CAA6 is the #A6CAF0 of the trailing comment.
constexpr base::Color kSelectedBorder = 0x00F0CAA6;  // #A6CAF0
constexpr base::Color kBlack = 0;

// The swatches whose colours the screen sets; the others keep their design.
constexpr std::array<std::pair<std::string_view, base::Color>, 5> kSwatches = {{
    {"btnBlue", 0x00C78E18},
    {"btnGray", 0x00837074},
    {"btnRed", 0x004545D6},
    {"btnOrange", 0x00378DE3},
    {"btnGreen", 0x00808040},
}};

// The targets a preset repaints: the grid titles and the edit colours keep
// what they showed.
constexpr std::array<std::string_view, 17> kPresetTargets = {
    "btnSelColor_Menu",
    "btnSelColor_MenuFont",
    "btnSelColor_MenuLogoBG",
    "btnSelColor_MenuLogoFont",
    "btnSelColor_Login",
    "btnSelColor_FormLabel",
    "btnSelColor_Button_Color",
    "btnSelColor_Button_Color_Hover",
    "btnSelColor_Button_Color_Crud",
    "btnSelColor_Button_Color_Crud_Hover",
    "btnSelColor_GridSelect",
    "btnSelColor_EditFoco",
    "btnSelColor_LookUp",
    "btnSelColor_Bg",
    "btnSelCOLOR_LINK",
    "btnSelCOLOR_LINKHOVER",
    "btnSelColor_LookUpFont",
};

// This is the shared main-module state. Every handler here reads its colour settings from it and
// writes them back to it.
core::Tmm& state() {
  return *core::mm();
}

// Converts a stored colour text into the form that the CSS scripts need.
std::string web(const std::string& colourText) {
  return core::GetWebColor(colourText);
}

// "$('selector').css({ 'property': '#rrggbb' })"
std::string cssScript(std::string_view selector, std::string_view property,
                      const std::string& colour) {
  // For example, cssScript(".ButtonTheme", "background", "#112233") gives "$('.ButtonTheme').css({
  // 'background': '#112233' })".
  return "$('" + std::string(selector) + "').css({ '" + std::string(property) + "': '" + colour +
         "' })";
}

// The canvas of the colour picker: a click posts the pixel under the pointer
// as "colorpixel" to the frame.
std::string pickerHtml(const std::string& frameJSName) {
  // The click position is scaled by the canvas size over its shown size, so a stretched canvas
  // still reads the right pixel. Each channel becomes two hex digits:
  // ('0'+n.toString(16)).slice(-2) turns 10 into "0a". The frame name is JSON-quoted into the
  // window lookup.
  return "<canvas id=\"colorCanvas\" class=\"color-canvas\" width=\"250\" height=\"250\"></canvas>"
         "<script>(function(){var c=document.getElementById('colorCanvas');if(!c)return;"
         "var x=c.getContext('2d',{willReadFrequently:true});var img=new Image();"
         "img.onload=function(){x.drawImage(img,0,0,250,250);};"
         "img.src='files/images/colortable.jpg';"
         "c.addEventListener('click',function(e){var r=c.getBoundingClientRect();"
         "var p=x.getImageData(Math.floor((e.clientX-r.left)*c.width/r.width),"
         "Math.floor((e.clientY-r.top)*c.height/r.height),1,1).data;"
         "var h=function(n){return ('0'+n.toString(16)).slice(-2);};"
         "ajaxRequest(window[" +
         base::jsonString(frameJSName) +
         "],'colorpixel',['color_hex='+h(p[0])+h(p[1])+h(p[2])]);});})();</script>";
}

// A right button press on a target posts "_mousedown" to the target.
// The right button, or by keys the context-menu key or Shift+F10, opens the copy menu.
constexpr const char* kRightButtonScript =
    "function(sender){sender.el.addEventListener('mousedown',function(e){"
    "if(e.button===2)ajaxRequest(sender,'_mousedown',['button=2']);});"
    "sender.el.addEventListener('keydown',function(e){"
    "if(e.key==='ContextMenu'||(e.shiftKey&&e.key==='F10')){e.preventDefault();"
    "ajaxRequest(sender,'_mousedown',['button=2']);}});}";

}  // namespace

// Order matters here. First the swatches and the picker are set up, then the right-button hooks
// for the copy-menu targets, and last the Login target is made the starting selection.
void TfrmThemes::loadColors() {
  for (const auto& [name, colour] : kSwatches) part<ui::Panel>(name).Color = colour;
  auto& frame = part<ui::HTMLFrame>("htmlFrame");
  frame.HTML = pickerHtml(frame.JSName());

  for (const ColorTarget& target : colorTargets()) {
    if (!target.copyMenu) continue;
    auto& panel = part<ui::Panel>(target.panel);
    panel.ClientEvents["afterrender"] = kRightButtonScript;
    // Only a posted button 2 reaches the menu handler, and that handler opens the menu only for
    // the target that is currently selected.
    panel.event("OnAjaxEvent") = [this](ui::Component& sender, ui::EventArgs& args) {
      if (args.eventName == "_mousedown" && args.param("button") == "2")
        btnSelColor_LoginMouseDown(&sender);
    };
  }

  auto& login = part<ui::Panel>("btnSelColor_Login");
  // Login starts selected. It is painted from the saved settings, and its colour is shown on the
  // selection label. ov_UpdateBorders then marks it and repaints the other targets.
  oSelectedColorPanel = &login;
  paintTarget(login.Name);
  part<ui::Label>("labSelectedColor").Font.Color = login.Color;
  ov_UpdateBorders(&login);
}

// Only targets bound to a settings field are painted. A stored name that colorFromName cannot read
// leaves the panel's colour unchanged.
void TfrmThemes::paintTarget(std::string_view name) {
  for (const ColorTarget& target : colorTargets()) {
    if (target.panel != name || !target.field) continue;
    if (auto colour = base::colorFromName(state().*target.field))
      part<ui::Panel>(name).Color = *colour;
  }
}

void TfrmThemes::ov_UpdateBorders(ui::Panel* target) {
  auto& selected = part<ui::Label>("labSelectedColor");
  // The label's Caption holds the name of the previous selection. That target's border is reset to
  // Tag 0 and black, but only if a component of that name exists.
  if (!selected.Caption.empty() && FindComponent(selected.Caption)) {
    if (auto* border = dynamic_cast<ui::Panel*>(FindComponent(borderPanelName(selected.Caption)))) {
      border->Tag = 0;
      border->Color = kBlack;
    }
  }
  selected.Caption = target->Name;
  if (auto* border = dynamic_cast<ui::Panel*>(FindComponent(borderPanelName(target->Name)))) {
    // Tag 1 on the border is the mark that btnSelColor_LoginMouseDown checks before it opens the
    // copy menu.
    border->Tag = 1;
    border->Color = kSelectedBorder;
  }
  // Every target is repainted from the settings, and then the preview is sent with the
  // record-screen button rules.
  for (const ColorTarget& t : colorTargets()) paintTarget(t.panel);
  previewOnMainScreen(false, true);
}

void TfrmThemes::previewOnMainScreen(bool gridTitles, bool crudButtons) {
  const core::Tmm& m = state();
  TMainForm* main = MainForm(session());
  ui::Session* s = session();
  // Without a main form or a session nothing is previewed.
  if (!main || !s) return;
  core::tdm_ov& dm = *core::dm_ov();
  dm.ov_RenderControls(main, nullptr);
  // The menu font colour and the .ButtonTheme background are always sent. The grid-title rules are
  // sent only when gridTitles is set. The crud-button background, and both border colours, are
  // sent only when crudButtons is set.
  s->addScript(cssScript(".x-treelist-nav .x-treelist-item-text", "color",
                         web(m.CONFIG_LAYOUT_MENUFONT_COLOR)));
  if (gridTitles) {
    s->addScript(cssScript(".x-column-header", "color", web(m.CONFIG_LAYOUT_GRID_TITLE_COLOR)));
    s->addScript(cssScript(".x-column-header", "background", web(m.CONFIG_LAYOUT_GRID_TITLE_BG)));
  }
  // The logo panel and the app name are coloured on the server controls, and only when the stored
  // name parses as a colour.
  if (auto* logo = dynamic_cast<ui::Control*>(main->FindComponent("paLayoutLogo")))
    if (auto colour = base::colorFromName(m.CONFIG_LAYOUT_MENU_LOGO_BG_COLOR))
      logo->Color = *colour;
  if (auto* name = dynamic_cast<ui::Control*>(main->FindComponent("labAppName")))
    if (auto colour = base::colorFromName(m.CONFIG_LAYOUT_MENU_LOGO_FONT_COLOR))
      name->Font.Color = *colour;
  if (crudButtons) {
    s->addScript(
        cssScript(".ButtonThemeCrud", "background", web(m.CONFIG_LAYOUT_BUTTON_COLOR_CRUD)));
    s->addScript(
        cssScript(".ButtonThemeCrud", "border-color", web(m.CONFIG_LAYOUT_BUTTON_COLOR_CRUD)));
  }
  s->addScript(cssScript(".ButtonTheme", "background", web(m.CONFIG_LAYOUT_BUTTON_COLOR)));
  if (crudButtons)
    s->addScript(cssScript(".ButtonTheme", "border-color", web(m.CONFIG_LAYOUT_BUTTON_COLOR)));
  dm.ov_AdjustEditColors(main);
}

void TfrmThemes::btnSelColor_LoginClick(ui::Component* sender) {
  auto* target = dynamic_cast<ui::Panel*>(sender);
  if (!target) return;
  // A click selects the target and records it with its current colour as the undo point.
  // optUndoClick later restores exactly that pair.
  oSelectedColorPanel = target;
  oSelectedColorCopyLast = target->Color;
  oSelectedColorPanelLast = target;
  ov_UpdateBorders(target);
}

void TfrmThemes::btnSelColor_LoginMouseDown(ui::Component* sender) {
  auto* target = dynamic_cast<ui::Panel*>(sender);
  if (!target) return;
  auto* border = dynamic_cast<ui::Panel*>(FindComponent(borderPanelName(target->Name)));
  // The menu opens only on the target whose border is marked, which is the selected one.
  if (!border || border->Tag != 1) return;
  // The browser's own context menu is switched off first, so it does not cover the popup. Each
  // menu option switches it back on.
  contextMenuScript(false);
  part<ui::PopupMenu>("popMenuOptions").PopupBy(*target);
}

void TfrmThemes::contextMenuScript(bool enabled) {
  if (ui::Session* s = session())
    s->addScript(
        std::string(
            "document.oncontextmenu = document.body.oncontextmenu = function () { return ") +
        (enabled ? "true" : "false") + "; }");
}

void TfrmThemes::optCopyClick(ui::Component*) {
  if (oSelectedColorPanel) {
    oSelectedColorPanel->Tag = 1;
    // The copy buffer lasts until the next copy, undo or picked colour.
    oSelectedColorCopy = oSelectedColorPanel->Color;
    part<ui::MenuItem>("optPaste").Enabled = true;
  }
  contextMenuScript(true);
}

void TfrmThemes::optPasteClick(ui::Component*) {
  if (oSelectedColorPanel) {
    oSelectedColorPanel->Color = oSelectedColorCopy;
    // Paste is disabled again after use, so each copy allows one paste. Undo becomes available,
    // and the pasted colour is written to the settings and previewed.
    oSelectedColorPanel->Tag = 0;
    part<ui::MenuItem>("optUndo").Enabled = true;
    part<ui::MenuItem>("optPaste").Enabled = false;
    ov_PreviewSelectedColor();
  }
  contextMenuScript(true);
}

void TfrmThemes::optUndoClick(ui::Component*) {
  // Undo goes back to the target and colour recorded at the last click on a target, not the colour
  // that was there before the last paste or pick. It also refills the copy buffer with that
  // colour.
  part<ui::MenuItem>("optUndo").Enabled = false;
  if (oSelectedColorPanelLast) {
    oSelectedColorPanel = oSelectedColorPanelLast;
    oSelectedColorCopy = oSelectedColorCopyLast;
    oSelectedColorPanel->Tag = 0;
    oSelectedColorPanel->Color = oSelectedColorCopy;
    ov_PreviewSelectedColor();
  }
  contextMenuScript(true);
}

void TfrmThemes::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  if (args.eventName != "colorpixel") return;
  const std::string hex = args.param("color_hex");
  const auto colour = colorFromHex(hex);
  // A value that is not a valid colour leaves everything unchanged and shows an error alert.
  if (!colour) {
    // Nothing changes: not the session, not the targets, not the files.
    base::logLine(">>> TfrmThemes: colour refused: not six hexadecimal digits");
    if (auto* dm = core::dm_ov()) dm->ov_ShowSweetAlertError("Invalid colour.");
    return;
  }
  auto& selected = part<ui::Label>("labSelectedColor");
  // The target is the component named by the selection label. If no component has that name, the
  // pick is dropped.
  auto* target = dynamic_cast<ui::Panel*>(FindComponent(selected.Caption));
  if (!target) return;
  // The target's previous colour goes into the copy buffer before it is overwritten.
  oSelectedColorCopy = target->Color;
  part<ui::MenuItem>("optUndo").Enabled = true;
  selected.Font.Color = *colour;
  target->Color = *colour;
  oSelectedColor = *colour;
  ov_PreviewSelectedColor();
}

void TfrmThemes::ov_PreviewSelectedColor() {
  core::Tmm& m = state();
  for (const ColorTarget& target : colorTargets())
    if (target.field) m.*target.field = base::colorToName(part<ui::Panel>(target.panel).Color);
  // With the tab option checked, the crud button's colour is stored as decimal digits from
  // std::to_string. Without it, the stored value is "$00FFFFFF".
  m.CONFIG_LAYOUT_TAB_COLOR_FOCUS =
      part<ui::CheckBox>("chkTabColor").Checked
          ? std::to_string(part<ui::Panel>("btnSelColor_Button_Color_Crud").Color)
          : "$00FFFFFF";
  // This preview includes the grid titles but not the crud-button rules.
  previewOnMainScreen(true, false);
}

void TfrmThemes::ov_UpdateColorButtons() {
  // Only the 17 preset targets are repainted from the settings that the preset loaded. The grid
  // titles and edit colours keep what they showed.
  for (std::string_view name : kPresetTargets) paintTarget(name);
  // The record screens' buttons follow the preset at once, as the rebuilt
  // style sheet will draw them.
  previewOnMainScreen(false, true);
}

void TfrmThemes::btnBlueClick(ui::Component* sender) {
  core::Tmm& m = state();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string name = presetThemeName(sender->Name);
  // A button that maps to no theme name changes nothing.
  if (name.empty()) return;
  // Dark mode shows an info alert but is still loaded and saved like any other theme.
  if (name == "darkmode") dm.ov_ShowSweetAlertInfo("In development");
  m.CONFIG_LAYOUT_ACTIVE_THEME = name;
  dm.ov_LoadTheme(name);
  m.CONFIG_LAYOUT_ACTIVE_THEME = name;
  // The loaded theme is saved both as "active" and under its own name.
  dm.ov_SaveTheme("active");
  dm.ov_SaveTheme(name);
  sender->Tag = 1;
  ov_UpdateColorButtons();
}

void TfrmThemes::btnDefaultClick(ui::Component*) {
  core::Tmm& m = state();
  core::tdm_ov& dm = *core::dm_ov();
  // The default theme is loaded and saved as "active". The active theme name is set to "default",
  // and the theme is saved back under that name.
  dm.ov_LoadTheme("default");
  dm.ov_SaveTheme("active");
  m.CONFIG_LAYOUT_ACTIVE_THEME = "default";
  dm.ov_SaveTheme("default");
  ov_UpdateColorButtons();
}

}  // namespace shell
