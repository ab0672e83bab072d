// TfrmThemes: the settings screen, a tall panel that slides in at the right
// edge over the main screen once the administrator password was given. Its
// "Colors" tab edits the theme colours with a live preview on the main
// screen, presets, copy, paste and undo; "Layout" the layout and font
// settings; "Config" the language, currency, database and mail settings
// with a test for each and the session-log switch. Apply writes the theme
// files, the configuration file and the server's style sheet; Close and Esc
// keep nothing of the layout and configuration tabs.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/base/Colors.h"
#include "platform/ui/Forms.h"

namespace ui {
class Control;
class Panel;
}  // namespace ui

namespace shell {

class TfrmThemes : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- the screen ----
  void UniFormCreate(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void btnOkClick(ui::Component* sender);
  void btnExitClick(ui::Component* sender);

  // ---- colours ----
  void btnSelColor_LoginClick(ui::Component* sender);
  void btnSelColor_LoginMouseDown(ui::Component* sender);
  void optCopyClick(ui::Component* sender);
  void optPasteClick(ui::Component* sender);
  void optUndoClick(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void btnBlueClick(ui::Component* sender);
  void btnDefaultClick(ui::Component* sender);

  // ---- layout ----
  void cbxFontsChange(ui::Component* sender);
  void cbxLabelsFontWeightChange(ui::Component* sender);
  void cbxLoadMaskFileChange(ui::Component* sender);
  void chkTabsOffClick(ui::Component* sender);

  // ---- application settings ----
  void cbLanguageChange(ui::Component* sender);
  void UniBitBtn1Click(ui::Component* sender);
  void btnTestConnectClick(ui::Component* sender);
  void btnMailTestClick(ui::Component* sender);

  // Marks the selected target and paints every target from the session.
  void ov_UpdateBorders(ui::Panel* target);
  // Copies the targets into the session and previews them.
  void ov_PreviewSelectedColor();
  // Paints the targets a preset changes and previews them.
  void ov_UpdateColorButtons();

  template <class T>
  T& part(std::string_view name) const;

 private:
  // Creation and showing, per tab.
  void loadColors();
  void loadLayout();
  void loadLayoutOnShow();
  void loadLanguageAndCurrency();
  void loadDatabaseAndMail();
  // Apply, per tab.
  void storeLayout();
  void storeCurrency();
  void storeDatabaseAndMail();
  // The loader combo's picture in the preview label.
  void showLoadMask();
  // Paints one target from its session field.
  void paintTarget(std::string_view name);
  // The main screen's live preview of the session's colours.
  void previewOnMainScreen(bool gridTitles, bool crudButtons);
  // The browser's own context menu on or off, and the menu's state.
  void contextMenuScript(bool enabled);

  ui::Panel* oSelectedColorPanel = nullptr;
  ui::Panel* oSelectedColorPanelLast = nullptr;
  base::Color oSelectedColorCopyLast = 0;
  base::Color oSelectedColorCopy = 0;
  base::Color oSelectedColor = 0;
};

template <class T>
T& TfrmThemes::part(std::string_view name) const {
  auto* found = dynamic_cast<T*>(FindComponent(name));
  if (!found) throw std::logic_error("TfrmThemes has no " + std::string(name));
  return *found;
}

// The session's settings screen, made on first use.
TfrmThemes* frmThemes();

// Registers the settings screen's class; once at start.
void registerSettingsScreen();

}  // namespace shell
