// Log-in of the service data module: the password digest and
// ov_ProcessLogin, which checks a user against the users table, fills the
// session's user fields, writes the log-in cookies and opens the list of
// companies the user may enter.
//
// The e-mail typed at the log-in screen reaches the database as a bound
// value, never as part of the statement.
#include <cstdio>
#include <ctime>
#include <string>

#include "core/Constants.h"
#include "core/DatabaseConnection.h"
#include "core/DatabaseFailure.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

// Today's local midnight plus some days, as the HTTP date a cookie expires.
std::string midnightPlusDays(int days) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_mday += days;
  local.tm_isdst = -1;
  const std::time_t at = std::mktime(&local);
  std::tm utc{};
  gmtime_r(&at, &utc);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return buf;
}

// The log-in screen: the session's own, else a session form of its name.
ui::Component* loginScreen(ui::Session& s) {
  if (ui::Form* f = s.loginForm()) return f;
  return sessionRoot(&s, "frmLogin");
}

template <class T>
T* loginControl(ui::Session& s, const char* name) {
  ui::Component* screen = loginScreen(s);
  return screen ? dynamic_cast<T*>(screen->FindComponent(name)) : nullptr;
}

}  // namespace

std::string supportEmail(std::string_view filesFolderPath) {
  base::IniFile ini(configFilePath(filesFolderPath));
  return ini.readString(kAdminSection, kSupportEmailKey, std::string(kDefaultSupportEmail));
}

std::string tdm_ov::ov_GetMD5(const std::string& pText) {
  mainModule().varC_LastProcFuncError = "ov_GetMD5";
  return passwordDigest(pText);
}

void tdm_ov::ov_ProcessLogin(const std::string& pUser, const std::string& pPassWord, bool) {
  Tmm& m = mainModule();
  ui::Session& s = *session();
  if (auto* button = loginControl<ui::Button>(s, "btnLog_In")) button->ModalResult = ui::mrNone;
  const std::string email = base::asciiLower(base::trim(pUser));
  const std::string password = base::trim(pPassWord);
  const std::string digest1 = ov_GetMD5(password);
  m.varC_Password.clear();

  m.varB_OperationProcessed = ov_ProcessFirstConnection(false);
  if (!m.varB_OperationProcessed) return;

  m.varB_Processed = false;
  auto focus = [&](const char* name) {
    if (auto* edit = loginControl<ui::Control>(s, name)) s.setFocus(edit);
  };

  // Too many wrong passwords from this address or for this account (for a
  // browser that holds the account's mark, from marked browsers): no
  // password is checked until the wait is over.
  LoginGuard::Try attempt = LoginGuard::shared().begin(sessionOrigin(), email);
  if (const auto wait = attempt.wait(); wait.count() > 0) {
    base::logLine(">>> log-in refused while it waits " + std::to_string(wait.count()) + " s");
    m.varC_LastErrorMsg = waitMessage(m.MSG_LOGIN_WAIT, wait.count());
    ov_ShowSweetAlert(m.MSG_INFO, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    focus("edPassword");
    return;
  }

  // The user's row, read with the e-mail bound.
  memUsers.Close();
  memUsers.SetFiltered(false);
  m.varC_LastErrorMsg.clear();
  m.varC_LastProcFuncError = "ov_ProcessLogin";
  try {
    sqlGetRecords.Close();
    sqlGetRecords.SetSQL(
        " select codigo,codiemp,nome,email,senha,master,codifunc,avatar  from usuarios "
        " where email = :email order by codigo");
    sqlGetRecords.ParamByName("email").SetValue(email);
    sqlGetRecords.Open();
    memUsers.CopyDataSet(sqlGetRecords);
    sqlGetRecords.Close();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // As the record reader reports it.
    m.varC_LastErrorMsg = ov_DatabaseFailure(e, "ov_ProcessLogin( user )").html;
    ov_ShowSweetAlert(m.MSG_ERROR, m.varC_LastErrorMsg, "error", nullptr, "", "");
    return;
  }

  memUsers.First();
  const bool found = !memUsers.IsEmpty() && memUsers.FieldByName("email").AsString() == email;
  if (email.empty() || !found) {
    attempt.failed(false);
    m.varC_LastErrorMsg = m.MSG_INVALID_USER;
    ov_ShowSweetAlert(m.MSG_INFO, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    focus("edUserName");
    return;
  }
  const std::string name = memUsers.FieldByName("nome").AsString();
  // The user's own password first: a right one is never compared with the
  // administrator password, whose budget may be spent. Another logs in as
  // master while that budget lasts.
  bool masterLogin = false;
  m.varC_Password = base::asciiUpper(memUsers.FieldByName("senha").AsString());
  if (m.varC_Password != ov_GetMD5(name + password)) {
    masterLogin = LoginGuard::shared().matchAdminPassword(digest1, m.varC_UserPassAdmin).matches;
    if (!masterLogin) {
      attempt.failed();
      m.varC_LastErrorMsg = m.MSG_INVALID_PASSWORD;
      ov_ShowSweetAlert(m.MSG_INFO, m.varC_LastErrorMsg, "warning", nullptr, "", "");
      focus("edPassword");
      return;
    }
    m.varC_Password.clear();
  }

  attempt.succeeded();
  // An account holds a bounded number of sessions: its session used longest
  // ago ends for this one, unless each is busy.
  if (!s.claimAccount(email)) {
    m.varC_LastErrorMsg = m.MSG_ACCOUNT_FULL;
    ov_ShowSweetAlert(m.MSG_INFO, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    focus("edPassword");
    return;
  }
  s.setMonitorUser(email);
  // The page's posts go under a new session id from here on: an id seen
  // before the log-in cannot act for the user.
  s.renewPostId();

  const int code = static_cast<int>(memUsers.FieldByName("codigo").AsInteger());
  memUsersPermissions.Close();
  data::MemTable* rows = ov_GetRecord(
      true, false, " select *  from usuarios_restricoes  where codiuser = " + std::to_string(code));
  if (!rows) {
    ov_ShowSweetAlert(m.MSG_ERROR, m.varC_LastErrorMsg, "error", nullptr, "", "");
    return;
  }
  memUsersPermissions.CopyDataSet(*rows);

  m.vUserEmail = email;
  m.vUserName = name;
  m.vUserLoginTimeStamp = data::DateTime::Now();
  m.varC_User_Avatar = memUsers.FieldByName("avatar").AsString();
  m.varI_User = code;
  m.varC_NameSalesMan = m.vUserName;
  const data::Field& seller = memUsers.FieldByName("codifunc");
  m.varI_CodeSalesMan = seller.IsNull() ? 0 : static_cast<int>(seller.AsInteger());

  if (masterLogin) {
    m.vUserEmail = supportEmail(filesFolder());
    m.vUserName = email;
    m.vUserLoginTimeStamp = data::DateTime::Now();
    if (m.CONFIG_SESSION_LOG) base::logLine(">>> user: " + email + "  logged as MASTER ADMIN");
  }

  ov_GetDefaultBrowserInfo();
  C = BrowserFacts{m.vUserBrowserType, m.vUserBrowserVersion, m.vUSer_SO};

  if (auto* remember = loginControl<ui::CheckBox>(s, "cbRemember"); remember && remember->Checked) {
    const std::string word(kProductWord);
    const std::string in30Days = midnightPlusDays(30);
    s.setCookie({"_login" + word, email, "/", in30Days});
    s.setCookie({"bRemember" + word, m.VALUE_YES, "/", in30Days});
    s.setCookie({"_language_login" + word, email, "/", midnightPlusDays(0)});
    s.setCookie({"_language" + word + email, m.CONFIG_LANGUAGE, "/", ""});
  }

  // A master sees every company.
  const bool master = StoredFlagIsYes(memUsers.FieldByName("master").AsString());
  sqlCompanies.Close();
  std::string sql = " select e.codigo, e.descricao, e.cnpj from empresas e";
  if (!master)
    sql += " left join usuarios_empresa ue on ue.codiemp = e.codigo where ue.codiuser = " +
           std::to_string(code) + " order by e.codigo";
  sqlCompanies.SetSQL(sql);
  m.varB_LoginProcessed = ov_OpenQuery(sqlCompanies, true);
  // An account that can enter no company holds no more than a visitor's pages.
  if (m.varB_LoginProcessed && sqlCompanies.IsEmpty()) s.noteNoCompany();
}

void markSessionBrowser() {
  tdm_ov* dm = dm_ov();
  ui::Session* s = ui::Session::current();
  if (!dm || !s || !dm->memUsers.Active() || dm->memUsers.IsEmpty()) return;
  const std::string email =
      base::asciiLower(base::trim(dm->memUsers.FieldByName("email").AsString()));
  // This browser may log in as the user again however many wrong passwords
  // others type for him.
  const std::string mark = LoginGuard::shared().markBrowser(sessionOrigin(), email);
  if (!mark.empty())
    s->setCookie({std::string(kBrowserMarkCookie), mark, "/",
                  midnightPlusDays(BrowserMarks::kCookieDays), true});
}

}  // namespace core
