// The registration and password-reset panel of the log-in screen: a code
// mailed to the address, typed on a keypad whose keys carry the ten digits
// in a random order; a matching code registers the user or mails a
// provisional password.
//
// What the completion writes comes from the code (the address and name it
// was mailed for), never from what the edits hold by then.
#include <algorithm>
#include <array>
#include <string>

#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "core/WebUtilities.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ScreenMask.h"
#include "platform/ui/Session.h"
#include "shell/CodeRequestLimits.h"
#include "shell/LoginScreen.h"
#include "shell/NewUserRows.h"
#include "shell/RegistrationMail.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormValidation.h"

namespace shell {
namespace {

constexpr int kSlideMs = 350;
constexpr int kProvisionalLength = 8;
constexpr std::string_view kProvisionalCharacters = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kNewUsersCompany = 1;

std::string normalAddress(const std::string& text) {
  return base::asciiLower(base::trim(text));
}

std::string normalName(const std::string& text) {
  return base::asciiUpper(base::trim(text));
}

std::string provisionalPassword() {
  std::string password;
  for (int i = 0; i < kProvisionalLength; ++i)
    password += kProvisionalCharacters[base::osRandomBelow(kProvisionalCharacters.size())];
  return password;
}

// Moves a control's left edge (its right one right to left, or its top)
// from `from` to `to` in the browser, and keeps `to` as its position: the
// browser lays the page out again after every answer, from the positions
// the server holds.
void slide(ui::Control& c, std::string_view edge, int from, int to, int ms) {
  (edge == "top" ? c.Top : c.Left) = to;
  if (ui::Session* s = ui::Session::current())
    s->addScript("$(" + base::jsonString("#" + c.JSName() + "_id") + ").css(" +
                 base::jsonString(edge) + ", " + base::jsonString(std::to_string(from) + "px") +
                 ").animate({" + base::jsonString(edge) + ": " + std::to_string(to) + "}, " +
                 std::to_string(ms) + ");");
}

bool isKeypadKey(const ui::Component& c) {
  return dynamic_cast<const ui::Button*>(&c) &&
         base::asciiLower(core::ReturnLetters(c.Name)) == "btnrecpassword";
}

const char* usersOfAddress =
    " select codigo,codiemp,nome,email,senha,master,codifunc,avatar  from usuarios "
    " where email = :email";

}  // namespace

// ---- opening and closing the panel ----

void TfrmLogin::labResetClick(ui::Component*) {
  openRegisterPanel(CodeRequest::reset);
}

void TfrmLogin::labRegisterClick(ui::Component*) {
  openRegisterPanel(CodeRequest::registration);
}

void TfrmLogin::openRegisterPanel(CodeRequest mode) {
  core::tdm_ov& dm = *core::dm_ov();
  auto& keypad = part<ui::Control>("paKeyBoard");
  auto& confirm = part<ui::Button>("btnConfirmEmail");
  auto& request = part<ui::Button>("btnRegisterUser");
  keypad.Visible = false;
  clearTypedDigits();
  const bool reset = mode == CodeRequest::reset;
  (reset ? confirm : request).Tag = 0;
  confirm.Visible = reset;
  request.Visible = !reset;
  part<ui::Control>("edNameReg").Visible = !reset;
  part<ui::Control>("edPasswordReg").Visible = !reset;
  part<ui::Control>("edUserNameReg").Visible = true;

  // A code of this kind that was mailed and still waits is typed on, with
  // the wrong entries it has already taken.
  if (emailCode_.pending(EmailCode::Clock::now()) && emailCode_.request() == mode) {
    (reset ? confirm : request).Tag = 1;
    keypad.Visible = true;
  }
  ov_SortNumbers();
  if (reset) dm.ov_SetFocus(&part<ui::Edit>("edUserNameReg"));

  auto& panel = part<ui::Control>("paNewRegister");
  auto& background = part<ui::Control>("paBackground");
  const int width = background.Width;
  panel.Top = 4;
  panel.Height = background.Height;
  panel.Width = width;
  panel.Visible = true;
  const bool rtl = session() && session()->rightToLeft();
  const char* side = rtl ? "right" : "left";
  toolkit::ov_jQueryAnimate(&part<ui::Control>("paBackgroundLogin"), side, std::to_string(width),
                            std::to_string(kSlideMs), "", "", "", "", "", "");
  // The panel slides in from the side, over the log-in panel.
  slide(panel, side, -width, 2, kSlideMs);
}

void TfrmLogin::btnBackClick(ui::Component*) {
  part<ui::Button>("btnRegisterUser").Enabled = true;
  part<ui::Button>("btnConfirmEmail").Enabled = true;
  auto& panel = part<ui::Control>("paNewRegister");
  const bool rtl = session() && session()->rightToLeft();
  const char* side = rtl ? "right" : "left";
  toolkit::ov_jQueryAnimate(&part<ui::Control>("paBackgroundLogin"), side, "0",
                            std::to_string(kSlideMs), "", "", "", "", "", "");
  slide(panel, side, panel.Left, -(panel.Width + 5), 200);
}

void TfrmLogin::ov_SortNumbers() {
  const bool marked =
      part<ui::Button>("btnConfirmEmail").Tag == 1 || part<ui::Button>("btnRegisterUser").Tag == 1;
  std::array<int, 10> digits{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (size_t i = digits.size() - 1; i > 0; --i)
    std::swap(digits[i], digits[base::osRandomBelow(static_cast<unsigned>(i + 1))]);
  size_t next = 0;
  for (int i = 0; i < ComponentCount() && next < digits.size(); ++i) {
    ui::Component* c = Components(i);
    if (!isKeypadKey(*c)) continue;
    auto& key = static_cast<ui::Button&>(*c);
    key.Caption = std::to_string(digits[next++]);
    key.Enabled = marked;
  }
}

// ---- requesting a code ----

void TfrmLogin::btnConfirmEmailClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& button = part<ui::Button>("btnConfirmEmail");
  if (!dm.ov_ProcessFirstConnection(false)) {
    dm.ov_SetFocus(&part<ui::Edit>("edUserNameReg"));
    return;
  }
  // The keypad only for a code that went out: there is nothing to type
  // otherwise.
  if (ov_SendEmailCode(button, m.MSG_PASSWORD_RESET, part<ui::Edit>("edUserNameReg").Text, "", ""))
    part<ui::Control>("paKeyBoard").Visible = true;
}

void TfrmLogin::btnRegisterUserClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& button = part<ui::Button>("btnRegisterUser");
  auto& address = part<ui::Edit>("edUserNameReg");
  button.ModalResult = ui::mrNone;
  if (!toolkit::ov_FormValidate(this, false) || !dm.ov_ProcessFirstConnection(false)) {
    dm.ov_SetFocus(&address);
    return;
  }
  // Read aside: the session's user rows belong to the log-in.
  const data::MemTable* found =
      dm.ov_GetRecord(true, false,
                      std::string(usersOfAddress) +
                          " and codiemp = " + std::to_string(kNewUsersCompany) + " order by codigo",
                      {data::Value(normalAddress(address.Text))});
  if (!found) {
    dm.ov_ShowError(m.varC_LastErrorMsg, 360, 360);
    return;
  }
  if (!found->IsEmpty()) {
    dm.ov_ShowError("Email já cadastrado!", 360, 360);
    return;
  }
  auto& password = part<ui::Edit>("edPasswordReg");
  if (core::passwordHasBlankEdges(password.Text)) {
    dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_PASSWORD_BLANK_EDGES, "warning", this, "", "");
    dm.ov_SetFocus(&password);
    return;
  }
  if (ov_SendEmailCode(button, m.MSG_REGISTER_NEW, address.Text, part<ui::Edit>("edNameReg").Text,
                       password.Text)) {
    part<ui::Control>("paKeyBoard").Visible = true;
    button.Enabled = false;
    dm.ov_SetFocus(&part<ui::Edit>("edNameReg"));
  } else {
    button.Enabled = true;
  }
}

bool TfrmLogin::ov_SendEmailCode(ui::Button& button, const std::string& requestType,
                                 const std::string& address, const std::string& userName,
                                 const std::string& password) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const bool reset = &button == &part<ui::Button>("btnConfirmEmail");
  // Mails are limited per address and per client, so a flood gives no
  // fresh guesses; a refused request leaves the code before it as it was.
  CodeRequestLimits& limits = CodeRequestLimits::shared();
  const std::string client = core::sessionClientAddress();
  const std::string email = normalAddress(address);
  const auto reservedAt = CodeRequestLimits::Clock::now();
  if (const auto wait = limits.reserve(email, client, reservedAt); wait.count() > 0) {
    base::logLine(">>> confirmation code not mailed: too many requests");
    const auto minutes = std::chrono::ceil<std::chrono::minutes>(wait);
    dm.ov_ShowSweetAlert(m.MSG_WARNING, core::waitMessage(m.MSG_CODE_REQUEST_WAIT, minutes.count()),
                         "warning", this, "", "");
    button.ModalResult = ui::mrNone;
    return false;
  }

  button.Enabled = false;
  button.Tag = 1;
  ov_SortNumbers();
  // A new request replaces the code before it, mailed or not.
  emailCode_.discard();
  clearTypedDigits();
  struct ClearModalResult {
    ui::Button& b;
    ~ClearModalResult() { b.ModalResult = ui::mrNone; }
  } clear{button};
  // The request counts from here on unless its mail does not go out.
  struct Reservation {
    CodeRequestLimits& limits;
    const std::string& email;
    const std::string& client;
    CodeRequestLimits::Clock::time_point at;
    bool mailed = false;
    ~Reservation() {
      if (!mailed) limits.release(email, client, at);
    }
  } reservation{limits, email, client, reservedAt};

  if (email.empty()) {
    dm.ov_ShowMessage("Email:" + m.MSG_VALIDATE_OR_BLANK_CONTENT, "info", 360, 360);
    return false;
  }
  if (reset && !firstUserOfAddress(email)) {
    dm.ov_SetFocus(&part<ui::Edit>("edUserNameReg"));
    return false;
  }

  const std::string name = reset ? std::string() : normalName(userName);
  // Only the digest of the chosen password waits for the code.
  const std::string digest = reset ? std::string() : dm.ov_GetMD5(name + password);
  EmailCode code = EmailCode::draw(reset ? CodeRequest::reset : CodeRequest::registration, email,
                                   name, digest, EmailCode::Clock::now());
  m.varB_OperationProcessed = sendRegistrationMail(
      m, email, codeMail(requestType, code.spaced(), m.MSG_EMAIL_DO_NOT_REPLY));
  if (!m.varB_OperationProcessed) return false;
  reservation.mailed = true;
  emailCode_ = std::move(code);
  dm.ov_ShowSweetAlert("Email", m.MSG_CONFIRMATION_CODE, "success", this, "", "");
  return true;
}

const data::MemTable* TfrmLogin::firstUserOfAddress(const std::string& email) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Read aside: the session's user rows belong to the log-in.
  const data::MemTable* found = dm.ov_GetRecord(
      true, false, std::string(usersOfAddress) + " order by codigo", {data::Value(email)});
  if (!found)
    dm.ov_ShowError(m.varC_LastErrorMsg, 360, 360);
  else if (found->IsEmpty())
    dm.ov_ShowSweetAlert(m.MSG_INFO, m.MSG_INVALID_EMAIL, "warning", this, "", "");
  return found && !found->IsEmpty() ? found : nullptr;
}

// ---- typing the code ----

void TfrmLogin::btnRecPassword1Click(ui::Component* sender) {
  auto* key = dynamic_cast<ui::Button*>(sender);
  if (!key) return;
  key->ModalResult = ui::mrNone;
  const std::string digit = core::ReturnNumbers(key->Caption);
  if (digit.size() != 1) return;
  showTypedDigit(digit);
  core::Tmm& m = *core::mm();
  m.varC_TempString += digit;
  if (m.varC_TempString.size() < static_cast<size_t>(EmailCode::kDigits)) return;

  const std::string typed = m.varC_TempString;
  clearTypedDigits();
  m.varB_OperationProcessed = false;
  const CodeCheck result = emailCode_.check(typed, EmailCode::Clock::now());
  if (result == CodeCheck::match) {
    completeWithCode();
    return;
  }
  core::tdm_ov& dm = *core::dm_ov();
  dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_INVALID, "warning", this, "", "");
  if (result == CodeCheck::wrong && !emailCode_.locked()) return;
  // A code that takes no more entries: a new one must be asked for.
  if (m.CONFIG_SESSION_LOG)
    base::logLine(">>> confirmation code refused: " +
                  std::string(result == CodeCheck::expired ? "expired"
                              : result == CodeCheck::none  ? "none"
                                                           : "locked"));
  part<ui::Button>(emailCode_.request() == CodeRequest::reset ? "btnConfirmEmail"
                                                              : "btnRegisterUser")
      .Enabled = true;
  if (result != CodeCheck::wrong && result != CodeCheck::locked)
    part<ui::Control>("paKeyBoard").Visible = false;
}

void TfrmLogin::showTypedDigit(const std::string& digit) {
  auto& panel = part<ui::Control>("paNewRegister");
  const std::string name = "ov__lab" + std::to_string(vEmailCode);
  auto* label = dynamic_cast<ui::Label*>(FindComponent(name));
  if (!label) {
    label = ui::make<ui::Label>(this);
    label->Name = name;
    label->setParent(&panel);
    label->Font.Color = 0x000000;  // black
    label->Font.Size = 22;
    label->Font.Bold = true;
  }
  label->Visible = true;
  label->Caption = digit;
  label->Left = vEmailCode;
  const int top = part<ui::Control>("paKeyBoard").Top + 5;
  slide(*label, "top", top, top - 40, kSlideMs);
  vEmailCode = label->Left + part<ui::Control>("btnRecPassword1").Width / 2;
}

void TfrmLogin::clearTypedDigits() {
  core::mm()->varC_TempString.clear();
  const int first = part<ui::Control>("btnRecPassword2").Left + 12;
  const int step = part<ui::Control>("btnRecPassword1").Width / 2;
  for (int i = 0, left = first; i < EmailCode::kDigits; ++i, left += step)
    if (auto* label = dynamic_cast<ui::Label*>(FindComponent("ov__lab" + std::to_string(left))))
      label->Visible = false;
  vEmailCode = first;
}

// ---- completing ----

void TfrmLogin::completeWithCode() {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  const bool reset = emailCode_.request() == CodeRequest::reset;
  // The code is spent whatever follows: the next try needs a new one.
  part<ui::Button>(reset ? "btnConfirmEmail" : "btnRegisterUser").Enabled = true;
  // The code speaks for the address (and name) it was mailed to: edits
  // changed since then get nothing.
  const bool sameAddress =
      normalAddress(part<ui::Edit>("edUserNameReg").Text) == emailCode_.address();
  const bool sameName = reset || normalName(part<ui::Edit>("edNameReg").Text) == emailCode_.name();
  if (!sameAddress || !sameName) {
    dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_INVALID, "warning", this, "", "");
    part<ui::Control>("paKeyBoard").Visible = false;
    return;
  }
  ui::ShowMask(*this, "");
  if (ui::Session* s = session()) s->flush();
  const bool done = ov_SendProvisionalPassword(!reset);
  ui::HideMask(*this);
  if (!done) return;
  dm.ov_ShowSweetAlert("Email", reset ? m.MSG_PASSWORD_TEMP_SENT : m.MSG_NEW_USER_REGISTERED,
                       "success", this, "", "");
  btnBackClick(this);
}

bool TfrmLogin::ov_SendProvisionalPassword(bool newRegistration) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& name = part<ui::Edit>("edNameReg");
  name.Text = normalName(name.Text);
  const std::string email = emailCode_.address();
  auto failed = [&](const RowsOutcome& out) {
    base::logLine(">>> " + out.failure + ": " + out.detail);
    m.varC_SQLERROR.clear();
    m.varC_LastProcFuncError = out.failure;
    dm.ov_ShowError(out.failure, 360, 360);
    return false;
  };
  // A failed reconnect stops here; the connection's failure has been shown.
  if (!dm.ov_ProcessFirstConnection(false)) return false;

  if (!newRegistration) {
    const data::MemTable* found = firstUserOfAddress(email);
    if (!found) return false;
    const int user = static_cast<int>(found->FieldByName("codigo").AsInteger());
    const std::string stored = found->FieldByName("nome").AsString();
    const std::string provisional = provisionalPassword();
    // The password changes only once the person has it.
    const bool sent =
        sendRegistrationMail(m, email,
                             completionMail(m.MSG_PASSWORD_RESET, m.MSG_PASSWORD_TEMP + provisional,
                                            m.MSG_EMAIL_DO_NOT_REPLY));
    m.varB_OperationProcessed = sent;
    if (!sent) return false;
    const RowsOutcome out = storePasswordDigest(m, user, dm.ov_GetMD5(stored + provisional));
    if (!out.failure.empty()) return failed(out);
    m.varB_OperationProcessed = true;
    return true;
  }

  const RowsOutcome out = insertNewUser(m, emailCode_.name(), email, emailCode_.passwordDigest());
  if (!out.failure.empty()) return failed(out);
  if (m.CONFIG_SESSION_LOG)
    base::logLine(">>> new user " + std::to_string(out.userCode) + " registered");
  // The notice follows the rows, so it never announces a user that is not
  // there; whether it arrives changes nothing.
  sendRegistrationMail(m, email,
                       completionMail(m.MSG_REGISTER_NEW, std::nullopt, m.MSG_EMAIL_DO_NOT_REPLY));
  m.varB_OperationProcessed = true;
  return true;
}

}  // namespace shell
