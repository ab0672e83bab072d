// The translation editor: a panel docked at the right edge in which the user
// picks a language and a screen, sees the entries of that screen's
// translation file grouped by section, and saves one entry back.
//
// The files are shared by every session, so only a session that may open the
// settings screen (varB_SettingsAccess) gets the editor. "Close" slides it
// out and asks the main screen's router to close it ("_CloseForm" with
// form=frmTranslate); Esc closes it at once.
#pragma once

#include <string>

#include "platform/ui/Forms.h"

namespace ui {
class ComboBox;
class Memo;
class StringGrid;
}  // namespace ui

namespace toolkit {

class TfrmTranslate : public ui::Form {
 public:
  using ui::Form::Form;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniFormCreate(ui::Component* sender);
  void UniFormShow(ui::Component* sender);
  void UniFormReady(ui::Component* sender);
  void UniFormKeyDown(ui::Component* sender, ui::EventArgs& args);
  void cbLanguageChange(ui::Component* sender);
  void cbFormChange(ui::Component* sender);
  void sgPropsSelectCell(ui::Component* sender);
  void btnSaveClick(ui::Component* sender);
  void bntCancelClick(ui::Component* sender);
  void btnExitClick(ui::Component* sender);

  // Lists the screens (translation files) of the chosen language, selects
  // the first and fills the grid with its entries.
  void ov_RefreshFormList();
  // Fills the grid with the entries of the chosen screen's file.
  void ov_RefreshTranslateItems();

 private:
  ui::ComboBox& cbLanguage() const;
  ui::ComboBox& cbForm() const;
  ui::StringGrid& sgProps() const;
  ui::Memo& mmContent() const;
  // The file of the chosen language and screen; "" when either is not one
  // the editor listed.
  std::string chosenFile() const;

  bool rowChosen_ = false;  // a row was selected since the grid was filled
};

// The session's editor, made on first use; null (and nothing made) when the
// session may not open the settings screen.
TfrmTranslate* frmTranslate();

// Registers the editor's class; once at start.
void registerTranslationEditor();

}  // namespace toolkit
