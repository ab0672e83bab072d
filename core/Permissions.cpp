// Permission check of the service data module: ov_PermissionVerify reads one
// position of the session user's permission string for a column of
// usuarios_restricoes, and lets a superior release a refused action through
// the input box. The strings are stored scrambled (Crypta.h) under the user's
// code followed by the lower-cased column name.
#include <algorithm>
#include <optional>
#include <string>

#include "core/Crypta.h"
#include "core/DatabaseConnection.h"
#include "core/DatabaseFailure.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Exceptions.h"

namespace core {
namespace {

constexpr std::string_view kMenuVisibility = "showMenuOption";

// Upper case that also takes the accented Latin letters, as the refusal
// messages show the verb and the screen name.
std::string upperText(std::string_view text) {
  std::u32string chars = base::toU32(text);
  for (char32_t& ch : chars) {
    if ((ch >= U'a' && ch <= U'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7))
      ch -= 32;
    else if (ch == 0xFF)
      ch = 0x178;
  }
  return base::toUtf8(chars);
}

// The name a caller passes: menu captions carry an icon before a span.
std::string displayName(const std::string& formName) {
  const auto span = formName.find("<span>");
  if (span == std::string::npos) return formName;
  const auto start = span + 6;
  const auto end = formName.find('<', start);
  return base::trim(
      std::string_view(formName).substr(start, end == std::string::npos ? end : end - start));
}

// The verb of the refusal message for a column (upper case) and position.
std::string verbFor(const Tmm& m, const std::string& column, int pos) {
  const bool stock = column == "ACERTO_ESTOQUE";
  const bool general =
      !column.starts_with("REPORT") && column != "RELATORIOS" && column != "MENUS" && !stock;
  if (general) {
    if (column == "VENDAS" && pos > 5) {
      switch (pos) {
        case 6:
          return "a EXCLUSÃO DE PRODUTOS ";
        case 7:
          return "a FECHAMENTO DE ";
        case 9:
          return "a ALTERAÇÃO DE PREÇOS EM ";
        case 10:
          return "a DESCONTO EM ";
        case 12:
          return "a LIBERAR DESCONTO EM ";
        case 19:
          return "a ALTERAR ESTÁGIOS EM ";
        case 20:
          return "a RESEQUENCIALIZAR EM ";
        case 21:
          return "a SUSPENDER/LIBERAR EM ";
        case 22:
          return "a MARCAR COMISSÃO PAGA EM ";
        case 23:
          return "a ALTERAR FUNCIONÁRIO EM ";
        default:
          return "a ";
      }
    }
    switch (pos) {
      case 1:
        return m.MSG_ACCESS_TO;
      case 2:
        return m.MSG_ACCESS_INSERT_TO;
      case 3:
        return m.MSG_ACCESS_EDIT_TO;
      case 4:
        return m.MSG_ACCESS_DELETE_TO;
      default:
        return "a ";
    }
  }
  if (stock) {
    switch (pos) {
      case 1:
        return m.MSG_ACCESS_TO;
      case 2:
        return m.MSG_ACCESS_INSERT_TO;
      case 3:
        return m.MSG_ACCESS_DELETE_TO;
      case 4:
        return "a SAÍDA EM ";
      case 6:
        return "a ENTRADA EM ";
      case 7:
        return m.MSG_ACCESS_MOVE_TO;
      default:
        return "a ";
    }
  }
  return "a ";
}

// The column's value in a restrictions row, "" when the row or column is
// missing.
std::string columnValue(data::MemTable& row, const std::string& column) {
  if (!row.Active() || row.IsEmpty()) return {};
  row.First();
  const data::Field* field = row.FindField(column);
  return field && !field->IsNull() ? field->AsString() : std::string();
}

}  // namespace

bool tdm_ov::HasAcess(const std::string& pUser, const std::string& pPermissionMsg, int pPos,
                      bool pShowMessage) {
  Tmm& m = mainModule();
  const std::string key = pUser + permColumn_;
  // No stored string grants every position.
  if (m.varC_User_Permissions.empty())
    m.varC_User_Permissions = std::string(50, '1');
  else
    m.varC_User_Permissions = DeCrypta(m.varC_User_Permissions, key);
  const std::string& clear = m.varC_User_Permissions;
  if (clear.find_first_of(",*.e") != std::string::npos)
    ov_ShowSweetAlert(m.MSG_INFO,
                      "something it´s wrong with mm.varC_User_Permissions data!( " + key + ")",
                      "warning", nullptr, "", "");

  const size_t index = pPos < 1 ? 0 : static_cast<size_t>(pPos - 1);
  const char c = index < clear.size() ? clear[index] : '\0';
  // Sessions without message texts have an empty move verb; the reversed
  // reading then still belongs to its own column and position only.
  const bool move =
      pPermissionMsg == m.MSG_ACCESS_MOVE_TO &&
      (!pPermissionMsg.empty() || (base::asciiUpper(permColumn_) == "ACERTO_ESTOQUE" && pPos == 7));
  // Built only when a refusal is shown.
  const auto refusal = [&] {
    return m.MSG_USER_DO_NOT_HAVE_ACCESS + upperText(pPermissionMsg) + upperText(permDisplayName_);
  };
  if (move) {
    if (c != '1') return true;
    if (!permDisplayName_.empty() && pShowMessage)
      ov_ShowSweetAlert(m.MSG_INFO, refusal() + "( apenas FRACIONAMENTO ) !", "warning", nullptr,
                        "", "");
    return false;
  }
  if (c == '1') return true;
  if (!permDisplayName_.empty() && permDisplayName_ != kMenuVisibility && pShowMessage)
    ov_ShowSweetAlert(m.MSG_INFO, refusal() + " !", "warning", nullptr, "", "");
  return false;
}

bool tdm_ov::ov_PermissionVerify(const std::string& pFormName, const std::string& pCaption,
                                 int pPos, bool, bool pShowMessage) {
  Tmm& m = mainModule();
  const bool master = memUsers.Active() && !memUsers.IsEmpty() && memUsers.FindField("master") &&
                      StoredFlagIsYes(memUsers.FieldByName("master").AsString());
  permColumn_ = base::asciiLower(pCaption);
  permDisplayName_ = displayName(pFormName);
  const std::string verb = verbFor(m, base::asciiUpper(permColumn_), pPos);

  m.varC_User_Permissions = columnValue(memUsersPermissions, permColumn_);
  std::string userCode;
  if (memUsers.Active() && !memUsers.IsEmpty() && memUsers.FindField("codigo")) {
    memUsers.First();
    userCode = memUsers.FieldByName("codigo").AsString();
  }

  bool result = master;
  if (!master) result = HasAcess(userCode, verb, pPos, pShowMessage);
  if (result || master || pFormName == kMenuVisibility || !pShowMessage) return result;

  // A superior may release the action on the spot: another user, whose own
  // string grants the position asked. Every release is logged.
  ov_ShowInputBox(m.MSG_USER_SUPERIOR_PERMISSION, m.MSG_USER, "", m.MSG_USER_RELEASE_PASSWORD, "",
                  true);
  m.varC_InputBox_Result1 = base::asciiLower(m.varC_InputBox_Result1);
  const std::string email = base::trim(m.varC_InputBox_Result1);
  const std::string typedPassword = m.varC_InputBox_Result2;
  const std::string asked = "\"" + permColumn_ + "\" position " + std::to_string(pPos) +
                            " for user " + (userCode.empty() ? "?" : userCode);
  // The box guesses passwords as the log-in does: the same counts, but a
  // session at work is held only by its user's wrong releases and the
  // superior's.
  LoginGuard& guard = LoginGuard::shared();
  std::optional<LoginGuard::Try> attempt;
  if (!typedPassword.empty() || !email.empty()) {
    attempt.emplace(beginSessionRelease(email));
    if (const auto wait = attempt->wait(); wait.count() > 0) {
      base::logLine(">>> superior release refused while it waits " + std::to_string(wait.count()) +
                    " s");
      ov_ShowSweetAlert(m.MSG_INFO, waitMessage(m.MSG_LOGIN_WAIT, wait.count()), "warning", nullptr,
                        "", "");
      return false;
    }
  }
  // The administrator password releases too, whatever e-mail is typed. It
  // is compared only where a superior's own password released nothing, and
  // while its budget lasts. Where no superior's password was checked, a
  // refusal while it waits says how long, as the other boxes do.
  long long adminWait = 0;
  auto adminReleases = [&] {
    if (typedPassword.empty()) return false;
    const LoginGuard::AdminMatch admin =
        guard.matchAdminPassword(ov_GetMD5(typedPassword), m.varC_UserPassAdmin);
    adminWait = admin.wait.count();
    if (!admin.matches) return false;
    if (attempt) attempt->succeeded();
    base::logLine(">>> permission released with the administrator password: " + asked);
    return true;
  };
  auto refuse = [&](const std::string& text) {
    const std::string shown = adminWait > 0 ? waitMessage(m.MSG_LOGIN_WAIT, adminWait) : text;
    if (!shown.empty()) ov_ShowSweetAlert(m.MSG_INFO, shown, "warning", nullptr, "", "");
    return false;
  };
  if (m.varC_InputBox_Result1.empty()) {
    if (adminReleases()) return true;
    // Nothing was checked while the administrator password waits.
    if (attempt && adminWait == 0) attempt->failed(false);
    return refuse("");
  }

  m.varC_User_Permissions.clear();
  memUsersSecondary.Close();
  m.varC_LastErrorMsg.clear();
  try {
    sqlGetRecords.Close();
    sqlGetRecords.SetSQL(
        " select codigo,nome,email,senha  from usuarios  where email = :email and codiemp = " +
        std::to_string(m.varI_Code_Company));
    sqlGetRecords.ParamByName("email").SetValue(email);
    sqlGetRecords.Open();
    memUsersSecondary.CopyDataSet(sqlGetRecords);
    sqlGetRecords.Close();
  } catch (const ui::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // As the record reader reports it.
    m.varC_LastErrorMsg = ov_DatabaseFailure(e, "ov_PermissionVerify( user )").html;
    ov_ShowSweetAlert(m.MSG_ERROR, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    return false;
  }
  memUsersSecondary.First();
  if (memUsersSecondary.IsEmpty() || memUsersSecondary.FieldByName("email").AsString() != email) {
    if (adminReleases()) return true;
    attempt->failed(false);
    m.varC_LastErrorMsg = m.MSG_INVALID_USER;
    return refuse(m.varC_LastErrorMsg);
  }

  memUsersPermissionsSecondary.Close();
  const std::string superior = memUsersSecondary.FieldByName("codigo").AsString();
  data::MemTable* rows = ov_GetRecord(
      true, false, " select *  from usuarios_restricoes  where codiuser = " + superior);
  if (!rows) {
    ov_ShowSweetAlert(m.MSG_ERROR, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    return false;
  }
  memUsersPermissionsSecondary.CopyDataSet(*rows);
  m.varC_User_Permissions = columnValue(memUsersPermissionsSecondary, permColumn_);
  std::string superiorCode;
  if (!memUsersPermissionsSecondary.IsEmpty()) {
    memUsersPermissionsSecondary.First();
    superiorCode = memUsersPermissionsSecondary.FieldByName("codiuser").AsString();
  }

  const std::string name = memUsersSecondary.FieldByName("nome").AsString();
  const bool passwordRight =
      ov_GetMD5(name + typedPassword) == memUsersSecondary.FieldByName("senha").AsString();
  // The refused user's own password releases nothing.
  const bool another = superior != userCode;
  if (passwordRight && another) {
    attempt->succeeded();
    // The superior's own right at the position asked decides.
    const bool released = HasAcess(superiorCode, verb, pPos, pShowMessage);
    base::logLine(std::string(">>> permission ") + (released ? "released" : "not released") +
                  " by superior user " + superior + ": " + asked);
    return released;
  }
  if (!passwordRight && adminReleases()) return true;
  if (!passwordRight) attempt->failed();
  if (!another)
    base::logLine(">>> permission not released: the refused user typed his own e-mail: " + asked);
  if (!permDisplayName_.empty())
    ov_ShowSweetAlert(m.MSG_INFO,
                      m.MSG_USER_DO_NOT_HAVE_ACCESS + upperText(permDisplayName_) + " !", "warning",
                      nullptr, "", "");
  return false;
}

}  // namespace core
