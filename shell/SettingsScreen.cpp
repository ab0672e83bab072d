// The settings screen as a whole: creation, showing, Apply, Close and the
// layout tab. The colour targets live in SettingsColors.cpp, the Config tab
// in SettingsConfigTab.cpp.
#include "shell/SettingsScreen.h"

#include <algorithm>
#include <stdexcept>

#include "core/Configuration.h"
#include "core/GenericModalForm.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "shell/MainForm.h"
#include "shell/SettingsValues.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/LayoutEntry.h"

// Declared at global scope and called by registerSettingsScreen before the class itself is
// registered.
void registerSettingsScreenForm();

namespace shell {

namespace {

// Dereferences core::mm() with no check, so each caller needs the session's main module to exist.
core::Tmm& state() {
  return *core::mm();
}

// Prefers the width stored in the session module when it is positive, then the session's own
// width, then 0. Example: varI_ScreenWidth 0 and a session width of 1280 give 1280.
int screenWidth(const ui::Session* s) {
  const core::Tmm* m = core::mm();
  if (m && m->varI_ScreenWidth > 0) return m->varI_ScreenWidth;
  return s ? s->screenWidth() : 0;
}

// The text storeLayout writes for every switch; loadLayout counts only an exact "ON" as checked,
// so any other stored text reads back as off.
const char* onOff(bool on) {
  return on ? "ON" : "OFF";
}

// A check box and the "ON"/"OFF" setting behind it.
struct SwitchSetting {
  std::string_view box;
  std::string core::Tmm::*field;
};
// loadLayout and storeLayout both walk this table, so a new check box needs only its row here.
// part throws logic_error when a name is not on the form.
constexpr SwitchSetting kSwitches[] = {
    {"chkAllFont", &core::Tmm::CONFIG_LAYOUT_APPLY_FONT_ALL},
    {"chkTabsOff", &core::Tmm::CONFIG_LAYOUT_TAB_OFF},
    {"chkBorderRounded", &core::Tmm::CONFIG_LAYOUT_ROUND_EDIT},
    {"chkFormRounded", &core::Tmm::CONFIG_LAYOUT_ROUND_FORM},
    {"chkLabelWrap", &core::Tmm::CONFIG_LAYOUT_LABEL_WRAP},
    {"chkLabelsFormsDefault", &core::Tmm::CONFIG_LAYOUT_LABEL_FORMS_DEFAULT},
    {"chkGridBlockAnim", &core::Tmm::CONFIG_LAYOUT_GRIDBLOCK_ANIM},
    {"chkUserBG", &core::Tmm::CONFIG_LAYOUT_USER_BG},
    {"chkGridUpperCase", &core::Tmm::CONFIG_LAYOUT_GRID_TITLE_UPPER},
    {"chkGridBold", &core::Tmm::CONFIG_LAYOUT_GRID_TITLE_BOLD},
    {"chkGridColumnSeparator", &core::Tmm::CONFIG_LAYOUT_GRID_COLUMN_SEPARATOR},
    {"chkGridPaginator", &core::Tmm::CONFIG_LAYOUT_GRID_OV_PAGINATOR},
};

// A spin edit and the number setting behind it, stored as the edit's text.
struct NumberSetting {
  std::string_view edit;
  std::string core::Tmm::*field;
};
// Each field is read back through a clamp to the edit's range and stored again as decimal text.
constexpr NumberSetting kNumbers[] = {
    {"edMaxOpenTabs", &core::Tmm::CONFIG_LAYOUT_TAB_MAX_OPENED},
    {"edPanelFactor", &core::Tmm::CONFIG_LAYOUT_ROUND_PANEL_FACTOR},
    {"edEditFactor", &core::Tmm::CONFIG_LAYOUT_ROUND_EDIT_FACTOR},
    {"edBtnFactor", &core::Tmm::CONFIG_LAYOUT_ROUND_BTN_FACTOR},
    {"edOffSet", &core::Tmm::CONFIG_LAYOUT_GRIDBLOCK_OFFSET},
    {"edMenuFontSize", &core::Tmm::CONFIG_LAYOUT_MENUFONT_SIZE},
    {"edRowHeight", &core::Tmm::CONFIG_LAYOUT_GRID_ROW_HEIGHT},
    {"edScrollBarSize", &core::Tmm::CONFIG_LAYOUT_SCROLLBAR_SIZE},
};

// The item of a combo box whose text equals a value; none when absent.
void selectItem(ui::ComboBox& combo, std::string_view value) {
  // The match is exact and case-sensitive; with no match the combo gets index -1 and empty text,
  // not the stored value.
  const auto& items = combo.Items;
  const auto it = std::find(items.begin(), items.end(), value);
  combo.ItemIndex = it == items.end() ? -1 : static_cast<int>(it - items.begin());
  combo.Text = it == items.end() ? std::string() : *it;
}

}  // namespace

// Built once in a function-local static; it maps the event names of the form definition to member
// handlers, so a handler left out of this list is never reached by name.
const ui::ClassInfo& TfrmThemes::staticClassInfo() {
  using T = TfrmThemes;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmThemes", &ui::Form::staticClassInfo())
          .definition("shell/SettingsScreen.form")
          .handler("UniFormCreate", &T::UniFormCreate)
          .handler("UniFormShow", &T::UniFormShow)
          .handler("UniFormReady", &T::UniFormReady)
          .handler("UniFormKeyDown", &T::UniFormKeyDown)
          .handler("btnOkClick", &T::btnOkClick)
          .handler("btnExitClick", &T::btnExitClick)
          .handler("btnSelColor_LoginClick", &T::btnSelColor_LoginClick)
          .handler("optCopyClick", &T::optCopyClick)
          .handler("optPasteClick", &T::optPasteClick)
          .handler("optUndoClick", &T::optUndoClick)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .handler("btnBlueClick", &T::btnBlueClick)
          .handler("btnDefaultClick", &T::btnDefaultClick)
          .handler("cbxFontsChange", &T::cbxFontsChange)
          .handler("cbxLabelsFontWeightChange", &T::cbxLabelsFontWeightChange)
          .handler("cbxLoadMaskFileChange", &T::cbxLoadMaskFileChange)
          .handler("chkTabsOffClick", &T::chkTabsOffClick)
          .handler("cbLanguageChange", &T::cbLanguageChange)
          .handler("UniBitBtn1Click", &T::UniBitBtn1Click)
          .handler("btnTestConnectClick", &T::btnTestConnectClick)
          .handler("btnMailTestClick", &T::btnMailTestClick)
          .build();
  return info;
}

void registerSettingsScreen() {
  ::registerSettingsScreenForm();
  ui::RegisterClass(TfrmThemes::staticClassInfo());
}

TfrmThemes* frmThemes() {
  return core::sessionDialog<TfrmThemes>();
}

// ---- creation and showing ----

void TfrmThemes::UniFormCreate(ui::Component*) {
  core::Tmm& m = state();
  // Only a session that gave the administrator password gets the screen.
  if (!m.varB_SettingsAccess)
    throw std::runtime_error("The settings need the administrator password");
  // Copy is the only context-menu item enabled when the screen is made.
  part<ui::MenuItem>("optUndo").Enabled = false;
  part<ui::MenuItem>("optCopy").Enabled = true;
  part<ui::MenuItem>("optPaste").Enabled = false;
  AddCls("form-noborder");
  auto& pages = part<ui::PageControl>("pgConfig");
  // The screen always opens on the Colors tab, whatever tab was active when it was last closed.
  pages.setActivePage(&part<ui::TabSheet>("tabColors"));
  toolkit::ov_Translate(this, nullptr, "", m.CONFIG_LANGUAGE);

  // The three tabs are filled from the session here; the database and mail fields are filled
  // later, on every show.
  loadLanguageAndCurrency();
  loadColors();
  loadLayout();

  // Rendered only after the controls hold their values.
  toolkit::ov_RenderLayout(this, true, true, true, true, true);
  // Parked beyond the right edge until it is shown.
  Left = screenWidth(session()) + 600;
  // In a right-to-left session the form starts at the left edge instead.
  if (session() && session()->rightToLeft()) Left = 0;
}

void TfrmThemes::UniFormShow(ui::Component*) {
  core::Tmm& m = state();
  ui::Session* s = session();
  // Reloaded on each show, unlike the layout tab, which is loaded once at creation.
  loadDatabaseAndMail();
  if (m.varI_ScreenHeight > 0) Height = m.varI_ScreenHeight;
  Top = 0;
  // Right-aligns the form, clamped at 0. Example: screen 1280 and Width 400 give Left 880; a
  // 300-wide screen gives 0.
  Left = std::max(0, screenWidth(s) - Width);
  if (s) s->addScript(toolkit::ov_SlideFormScript(*this, true, ""));
  // Runs on each show because the loader list is read from the files folder each time.
  loadLayoutOnShow();
  if (auto* dm = core::dm_ov()) dm->ov_SetFocus(&part<ui::Button>("btnOk"));
}

void TfrmThemes::UniFormReady(ui::Component*) {
  // Block sizes are set only once the browser reports the form ready.
  if (auto* dm = core::dm_ov()) dm->ov_ResizeBlocks(this, true, true, true);
}

void TfrmThemes::loadLayout() {
  const core::Tmm& m = state();
  // Checked whenever the stored tab focus colour differs from this one literal value.
  part<ui::CheckBox>("chkTabColor").Checked = m.CONFIG_LAYOUT_TAB_COLOR_FOCUS != "$00FFFFFF";
  selectItem(part<ui::ComboBox>("cbxFonts"), m.CONFIG_LAYOUT_APP_FONT);
  selectItem(part<ui::ComboBox>("cbxLabelsFontWeight"), m.CONFIG_LAYOUT_LABEL_WEIGHT);
  for (const SwitchSetting& s : kSwitches) part<ui::CheckBox>(s.box).Checked = m.*s.field == "ON";
  for (const NumberSetting& n : kNumbers) {
    auto& edit = part<ui::SpinEdit>(n.edit);
    // Out of range or no number: the nearest end of the edit's range.
    const auto value = base::parseInt(base::trim(m.*n.field));
    edit.Value = static_cast<int>(
        std::clamp<long long>(value.value_or(edit.MinValue), edit.MinValue, edit.MaxValue));
  }
  // storeLayout writes "1" when checked and "3" otherwise; any other stored value reads as
  // unchecked.
  part<ui::CheckBox>("chkMenu").Checked = m.CONFIG_LAYOUT_MENU_TYPE == "1";
}

void TfrmThemes::loadLayoutOnShow() {
  const core::Tmm& m = state();
  part<ui::CheckBox>("chkLoadMaskBG").Checked = m.CONFIG_LAYOUT_LOADMASK_TYPE == "BG";
  auto& loaders = part<ui::ComboBox>("cbxLoadMaskFile");
  // Without a server module the loader combo keeps whatever items it already has.
  if (const ui::ServerModule* server = ui::serverModule())
    core::ov_ComboBoxGetFiles(loaders, server->filesFolderPath() + "images/loaders/",
                              "*.gif;*.svg;");
  if (!m.CONFIG_LAYOUT_LOADMASK_IMG.empty()) {
    const std::string_view stored = m.CONFIG_LAYOUT_LOADMASK_IMG;
    // The stored text is "index|file" as storeLayout writes it; only the index is used.
    // "2|spin.gif" selects item 2, "|x" has no number and selects item 1, and an index outside the
    // list leaves the combo as it is. Selection is by position, so a changed folder can show
    // another file.
    const auto index = base::parseInt(stored.substr(0, stored.find('|')));
    const int wanted = index ? static_cast<int>(*index) : 1;
    if (wanted >= 0 && wanted < static_cast<int>(loaders.Items.size())) {
      loaders.ItemIndex = wanted;
      loaders.Text = loaders.Items[static_cast<size_t>(wanted)];
    }
    // Called whenever a value is stored, even when the index was out of range; the preview then
    // shows the combo's current text.
    showLoadMask();
  }
}

void TfrmThemes::showLoadMask() {
  auto& preview = part<ui::Label>("imgLoadMask");
  const std::string& file = part<ui::ComboBox>("cbxLoadMaskFile").Text;
  // The file name is HTML-escaped before it goes into the img source; empty text clears the
  // preview.
  preview.Caption = file.empty() ? std::string()
                                 : "<img id=\"maskimg\" src=\"files/images/loaders/" +
                                       base::htmlEscape(file) + "\" alt=\"Mask Img\">";
}

// ---- layout controls ----

void TfrmThemes::cbxFontsChange(ui::Component*) {
  // Writes the session at once, without CR and LF, instead of waiting for Apply.
  state().CONFIG_LAYOUT_APP_FONT = configValue(part<ui::ComboBox>("cbxFonts").Text);
}

void TfrmThemes::cbxLabelsFontWeightChange(ui::Component*) {
  state().CONFIG_LAYOUT_LABEL_WEIGHT = configValue(part<ui::ComboBox>("cbxLabelsFontWeight").Text);
}

void TfrmThemes::cbxLoadMaskFileChange(ui::Component*) {
  showLoadMask();
}

void TfrmThemes::chkTabsOffClick(ui::Component*) {
  core::Tmm& m = state();
  auto& box = part<ui::CheckBox>("chkTabsOff");
  // With more than one open page the box is unchecked and the main tab bar is left untouched.
  if (m.oPgGeneral && m.oPgGeneral->PageCount() > 1) {
    if (auto* dm = core::dm_ov())
      dm->ov_ShowMessage("Close All Tabs Before Disable Tabs.", "info", 360, 360);
    box.Checked = false;
    return;
  }
  if (TMainForm* main = MainForm(session()))
    if (auto* bar = dynamic_cast<ui::Control*>(main->FindComponent("paBS_Tabs")))
      bar->Visible = !box.Checked;
}

void TfrmThemes::storeLayout() {
  core::Tmm& m = state();
  for (const SwitchSetting& s : kSwitches) m.*s.field = onOff(part<ui::CheckBox>(s.box).Checked);
  for (const NumberSetting& n : kNumbers)
    m.*n.field = std::to_string(part<ui::SpinEdit>(n.edit).Value);
  // The font and weight were already set on change; they pass through configValue once more here.
  m.CONFIG_LAYOUT_APP_FONT = configValue(m.CONFIG_LAYOUT_APP_FONT);
  m.CONFIG_LAYOUT_LABEL_WEIGHT = configValue(m.CONFIG_LAYOUT_LABEL_WEIGHT);
  m.CONFIG_LAYOUT_MENU_TYPE = part<ui::CheckBox>("chkMenu").Checked ? "1" : "3";
  m.CONFIG_LAYOUT_LOADMASK_TYPE = part<ui::CheckBox>("chkLoadMaskBG").Checked ? "BG" : "";
  const auto& loaders = part<ui::ComboBox>("cbxLoadMaskFile");
  // Example: ItemIndex 2 and text "spin.gif" give "2|spin.gif"; no selection gives "-1|".
  m.CONFIG_LAYOUT_LOADMASK_IMG =
      configValue(std::to_string(loaders.ItemIndex) + "|" + loaders.Text);
}

// ---- Apply, Close, Esc ----

void TfrmThemes::btnOkClick(ui::Component*) {
  core::Tmm& m = state();
  // Dereferenced without a check, so Apply needs the data module.
  core::tdm_ov& dm = *core::dm_ov();
  m.CONFIG_SESSION_LOG = part<ui::CheckBox>("chkSessionLog").Checked;
  // Layout and currency reach the session before the themes are saved, so both saved themes carry
  // them.
  storeLayout();
  storeCurrency();
  // Saved as "active" and under the active theme's name, then reloaded from "active".
  dm.ov_SaveTheme("active");
  dm.ov_SaveTheme(m.CONFIG_LAYOUT_ACTIVE_THEME);
  dm.ov_LoadTheme("active");
  // Database and mail values must reach the session before writeApplicationSettings reads them.
  storeDatabaseAndMail();
  if (const ui::ServerModule* server = ui::serverModule())
    writeApplicationSettings(m, core::configurationFilePath(server->filesFolderPath()));
  // varB_Yes and mrOk tell the caller that Apply ran.
  m.varB_Yes = true;
  m.varB_No = false;
  ModalResult = ui::mrOk;
  toolkit::ov_SlideOutAndClose(*this);
}

void TfrmThemes::btnExitClick(ui::Component*) {
  core::Tmm& m = state();
  // Clears the loader preview before the screen slides out.
  part<ui::Label>("imgLoadMask").Caption.clear();
  m.varB_Yes = false;
  m.varB_No = true;
  ModalResult = ui::mrNone;
  toolkit::ov_SlideOutAndClose(*this);
}

void TfrmThemes::UniFormKeyDown(ui::Component*, ui::EventArgs& args) {
  // Key code 27 is Esc; the screen closes directly, with no slide and without clearing the
  // preview.
  if (args.key != 27) return;
  core::Tmm& m = state();
  m.varB_Yes = false;
  m.varB_No = true;
  ModalResult = ui::mrNone;
  Close();
}

}  // namespace shell
