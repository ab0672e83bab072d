// TfrmLogin: the log-in screen, the first screen of every session. The user
// types an e-mail address and a password, may change the interface language
// (which starts a new session in that language), and picks one of the
// companies he may enter; the main screen follows.
//
// Who the user is after log-in is what ov_ProcessLogin checked, never the
// text of the e-mail edit, and the company chosen must be a row of the
// companies the log-in opened.
#pragma once

#include <string>

#include "platform/ui/Forms.h"

namespace ui {
class Button;
class ComboBox;
class Control;
class DBGrid;
class Edit;
class Label;
}  // namespace ui

namespace core {
class Tmm;
class tdm_ov;
}  // namespace core

namespace shell {

// The class the company choice opens: the main screen.
inline constexpr const char* kMainFormClass = "TMainForm";

class TfrmLogin : public ui::LoginForm {
 public:
  explicit TfrmLogin(ui::Component* owner);
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  void UniLoginFormCreate(ui::Component* sender);
  void UniLoginFormReady(ui::Component* sender);
  void UniLoginFormScreenResize(ui::Component* sender, ui::EventArgs& args);
  void btnLog_InClick(ui::Component* sender);
  void btnEnterClick(ui::Component* sender);
  void dbgCompaniesDblClick(ui::Component* sender);
  void dbgCompaniesKeyDown(ui::Component* sender, ui::EventArgs& args);
  void btnLoginClick(ui::Component* sender);
  void cbLanguageChange(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void imgLogoClick(ui::Component* sender);
  void edUserNameEnter(ui::Component* sender) {}
  void edPasswordEnter(ui::Component* sender) {}
  void edPasswordExit(ui::Component* sender) {}

 private:
  template <class T>
  T& part(const char* name) const;
  // The company choice; false when it stopped short of the main screen.
  bool chooseCompany();
  // The non-master user's own row for the chosen company, when he has one.
  bool loadUserOfCompany(core::Tmm& m, core::tdm_ov& dm, int company);
  void showMainForm(core::Tmm& m);
  void slideIn(int width);
  void applyCookies(core::Tmm& m);
  void fillLanguages(core::Tmm& m);

  // The left at which the next typed digit of the e-mailed code is shown.
  int vEmailCode = 0;
};

// The session's log-in screen; null when it has none (or it was freed).
TfrmLogin* frmLogin();

// Registers the screen's class and makes it the session's first form; once at
// start.
void registerLoginScreen();

}  // namespace shell
