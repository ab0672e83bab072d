// TfrmLogin: the log-in screen, the first screen of every session. The user
// types an e-mail address and a password, may change the interface language
// (which starts a new session in that language), and picks one of the
// companies he may enter; the main screen follows.
//
// Who the user is after log-in is what ov_ProcessLogin checked, never the
// text of the e-mail edit, and the company chosen must be a row of the
// companies the log-in opened.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/ui/Forms.h"
#include "shell/EmailCode.h"

namespace ui {
class Button;
class ComboBox;
class Control;
class DBGrid;
class Edit;
class Label;
}  // namespace ui

namespace data {
class MemTable;
}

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
  // The companies' cells are drawn by the column directives of the grid's hint.
  void dbgCompaniesDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  void btnLoginClick(ui::Component* sender);
  void cbLanguageChange(ui::Component* sender);
  void htmlFrameAjaxEvent(ui::Component* sender, ui::EventArgs& args);
  void imgLogoClick(ui::Component* sender);
  void edUserNameEnter(ui::Component* sender) {}
  void edPasswordEnter(ui::Component* sender) {}
  void edPasswordExit(ui::Component* sender) {}
  // Enter in the password edit logs in as the button below it does.
  void edPasswordKeyDown(ui::Component* sender, ui::EventArgs& args);

  // Registration and password reset (LoginRegistration.cpp).
  void labResetClick(ui::Component* sender);
  void labRegisterClick(ui::Component* sender);
  void btnBackClick(ui::Component* sender);
  void btnConfirmEmailClick(ui::Component* sender);
  void btnRegisterUserClick(ui::Component* sender);
  void btnRecPassword1Click(ui::Component* sender);
  // Gives the keypad keys the ten digits in a random order.
  void ov_SortNumbers();
  // Draws a code and mails it; whether it went out.
  bool ov_SendEmailCode(ui::Button& button, const std::string& requestType,
                        const std::string& address, const std::string& userName,
                        const std::string& password);
  // Completes a reset (false) or a registration (true) for the matched code;
  // whether it was done.
  bool ov_SendProvisionalPassword(bool newRegistration);

 private:
  template <class T>
  T& part(const char* name) const {
    T* found = dynamic_cast<T*>(FindComponent(name));
    if (!found) throw std::logic_error(std::string("TfrmLogin has no ") + name);
    return *found;
  }
  // The company choice; false when it stopped short of the main screen.
  bool chooseCompany();
  // The non-master user's own row for the chosen company, when he has one.
  bool loadUserOfCompany(core::Tmm& m, core::tdm_ov& dm, int company);
  void showMainForm(core::Tmm& m);
  void slideIn(int width);
  void applyCookies(core::Tmm& m);
  void fillLanguages(core::Tmm& m);
  void openRegisterPanel(CodeRequest mode);
  void showTypedDigit(const std::string& digit);
  void clearTypedDigits();
  void completeWithCode();
  // The first user row of an address, or null after saying why there is none.
  const data::MemTable* firstUserOfAddress(const std::string& email);

  // The left at which the next typed digit of the e-mailed code is shown.
  int vEmailCode = 0;
  // The code last mailed from the registration panel.
  EmailCode emailCode_;
};

// The session's log-in screen; null when it has none (or it was freed).
TfrmLogin* frmLogin();

// Registers the screen's class and makes it the session's first form; once at
// start.
void registerLoginScreen();

}  // namespace shell
