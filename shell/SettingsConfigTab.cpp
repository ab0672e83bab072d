// The Config tab of the settings screen: language (with the translation
// editor), currency, database and mail settings, their tests and the
// session-log switch.
//
// Passwords stay on the server: the password edits come up empty, an empty
// edit keeps the stored password and a typed one replaces it.
#include <algorithm>
#include <filesystem>

#include "core/Configuration.h"
#include "core/Constants.h"
#include "core/DatabaseConnection.h"
#include "core/HtmlText.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/Connection.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "shell/SettingsScreen.h"
#include "shell/SettingsValues.h"
#include "toolkit/MailSend.h"
#include "toolkit/TranslationEditor.h"

namespace shell {

namespace {

using core::ARRAY_LANGUAGES;
using core::ARRAY_LANGUAGES_FLAGS;

// Placeholder for a password edit: it is shown as EmptyText while the edit's Text stays empty, so
// the stored password is never placed in the page.
constexpr const char* kStoredPassword = "(stored)";
// Sender display name used by the mail test.
constexpr const char* kSenderName = "Vantorelle Sistemas";

core::Tmm& state() {
  return *core::mm();
}

// A password edit's text, or the stored password when the edit is empty.
std::string passwordOf(const ui::Edit& edit, const std::string& stored) {
  // Only an empty text keeps the stored password; a text of blanks counts as typed and replaces
  // it.
  return edit.Text.empty() ? stored : edit.Text;
}

}  // namespace

void TfrmThemes::loadLanguageAndCurrency() {
  const core::Tmm& m = state();
  auto& combo = part<ui::ComboBox>("cbLanguage");
  combo.Items.clear();
  // If several entries match, the last one wins. A value of 0 means no match, which gives
  // ItemIndex -1, an empty text and an empty flag hint. A match at index 2 gives position 3 and
  // ItemIndex 2.
  int position = 0;  // the last code equal to the language, 1-based
  for (size_t i = 0; i < ARRAY_LANGUAGES.size(); ++i) {
    combo.Items.push_back("<a><span class=\"flag-icon flag-icon-" +
                          std::string(ARRAY_LANGUAGES_FLAGS[i]) + "\"></span> " +
                          std::string(ARRAY_LANGUAGES[i]) + "</a>");
    if (ARRAY_LANGUAGES[i] == m.CONFIG_LANGUAGE) position = static_cast<int>(i) + 1;
  }
  combo.ItemIndex = position - 1;
  auto& flag = part<ui::Label>("labFlag");
  if (position > 0) {
    const auto at = static_cast<size_t>(position - 1);
    // Removing the flag markup from the item leaves the language name shown as the combo text.
    combo.Text = base::trim(core::ov_StripHtmlTags(combo.Items[at]));
    flag.Hint = "[[cls:flag-icon flag-icon-" + std::string(ARRAY_LANGUAGES_FLAGS[at]) + "]]";
  } else {
    combo.Text.clear();
    flag.Hint.clear();
  }
  part<ui::CheckBox>("chkSessionLog").Checked = m.CONFIG_SESSION_LOG;
  part<ui::Edit>("edCurrencySymbol").Text = m.CONFIG_CURRENCY_SYMBOL;
  part<ui::Edit>("edCurrencyName").Text = m.CONFIG_CURRENCY_NAME;
  part<ui::Edit>("edCurrencyNamePlural").Text = m.CONFIG_CURRENCY_NAME_PLURAL;
}

void TfrmThemes::loadDatabaseAndMail() {
  const core::Tmm& m = state();
  auto& kinds = part<ui::ComboBox>("cbDatabase");
  // The stored database kind must equal an item exactly. If it does not, the combo shows no
  // selection and an empty text.
  const auto it = std::find(kinds.Items.begin(), kinds.Items.end(), m.CONFIG_DATABASE_FIREDAC);
  kinds.ItemIndex = it == kinds.Items.end() ? -1 : static_cast<int>(it - kinds.Items.begin());
  kinds.Text = it == kinds.Items.end() ? std::string() : *it;
  part<ui::Edit>("edDatabaseName").Text = m.CONFIG_DATABASE_NAME;
  part<ui::Edit>("edIP").Text = m.CONFIG_DATABASE_HOST_IP;
  part<ui::Edit>("edPort").Text = std::to_string(m.CONFIG_DATABASE_PORT);
  part<ui::Edit>("edUser").Text = m.CONFIG_DATABASE_USERNAME;
  auto& databasePassword = part<ui::Edit>("edPass");
  // The password edits come up empty. The placeholder tells whether a password is stored.
  databasePassword.Text.clear();
  databasePassword.EmptyText = m.CONFIG_DATABASE_PASSWORD.empty() ? "" : kStoredPassword;

  part<ui::Edit>("edEmail").Text = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER;
  part<ui::Edit>("edEmailHost").Text = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST;
  part<ui::Edit>("edEmailSmtpPort").Text = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT;
  part<ui::Edit>("edEmailUSer").Text = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER;
  auto& mailPassword = part<ui::Edit>("edEmailPass");
  mailPassword.Text.clear();
  mailPassword.EmptyText = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS.empty() ? "" : kStoredPassword;

  // Stored as "1" or "0" by this screen; an older file may hold a yes letter.
  const std::string& confirm = m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION;
  // The confirmation switch is on for a trimmed "1", or for a yes letter accepted by
  // StoredFlagIsYes.
  part<ui::Label>("swtEmailConfirm").Tag =
      base::trim(confirm) == "1" || core::StoredFlagIsYes(confirm) ? 1 : 0;
  // The HTML switch always starts off and is never stored. It affects only the mail test.
  part<ui::Label>("swtEmailHtml").Tag = 0;
  part<ui::Label>("swtEmailTLS").Tag = numberOrZero(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS);
  part<ui::Label>("swtEmailSSL").Tag = numberOrZero(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL);
  // Redraws the three stored switches to match their Tags. This is skipped when there is no
  // service data module.
  if (auto* dm = core::dm_ov())
    for (const char* name : {"swtEmailConfirm", "swtEmailTLS", "swtEmailSSL"})
      dm->ov_SwtCheck(this, name, part<ui::Label>(name).Tag == 1, true);
}

void TfrmThemes::storeCurrency() {
  core::Tmm& m = state();
  m.CONFIG_CURRENCY_SYMBOL = configValue(part<ui::Edit>("edCurrencySymbol").Text);
  m.CONFIG_CURRENCY_NAME = configValue(part<ui::Edit>("edCurrencyName").Text);
  m.CONFIG_CURRENCY_NAME_PLURAL = configValue(part<ui::Edit>("edCurrencyNamePlural").Text);
}

void TfrmThemes::storeDatabaseAndMail() {
  core::Tmm& m = state();
  const auto text = [&](std::string_view name) { return configValue(part<ui::Edit>(name).Text); };
  const auto on = [&](std::string_view name) {
    // A switch is stored as "1" only when its Tag is exactly 1; any other Tag is stored as "0".
    return std::to_string(part<ui::Label>(name).Tag == 1 ? 1 : 0);
  };
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER = text("edEmail");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST = text("edEmailHost");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT = text("edEmailSmtpPort");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER = text("edEmailUSer");
  // An empty edit keeps the stored password. The result passes through configValue like the other
  // fields.
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS = configValue(
      passwordOf(part<ui::Edit>("edEmailPass"), m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS));
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION = on("swtEmailConfirm");
  // The thread setting is always written as "0".
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD = "0";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS = on("swtEmailTLS");
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL = on("swtEmailSSL");

  m.CONFIG_DATABASE_FIREDAC = configValue(part<ui::ComboBox>("cbDatabase").Text);
  m.CONFIG_DATABASE_HOST_IP = text("edIP");
  // A port text that numberOrZero cannot read is stored as 0.
  m.CONFIG_DATABASE_PORT = numberOrZero(part<ui::Edit>("edPort").Text);
  m.CONFIG_DATABASE_USERNAME = text("edUser");
  m.CONFIG_DATABASE_PASSWORD =
      configValue(passwordOf(part<ui::Edit>("edPass"), m.CONFIG_DATABASE_PASSWORD));
  m.CONFIG_DATABASE_NAME = text("edDatabaseName");
}

// ---- language ----

void TfrmThemes::cbLanguageChange(ui::Component*) {
  core::Tmm& m = state();
  auto& combo = part<ui::ComboBox>("cbLanguage");
  // The HTML markup is removed from the combo text, and the remaining text must be a language code
  // before anything else happens.
  combo.Text = base::trim(core::ov_StripHtmlTags(combo.Text));
  // One of the codes exactly; any other text changes nothing.
  if (!core::isLanguageCode(combo.Text)) return;
  m.CONFIG_LANGUAGE = combo.Text;
  // The server locale is changed for every language except "ar".
  if (m.CONFIG_LANGUAGE != "ar")
    if (ui::ServerModule* server = ui::serverModule()) server->setExtLocale(m.CONFIG_LANGUAGE);
  core::tdm_ov& dm = *core::dm_ov();
  // The theme is saved both as "active" and as the active theme's file, and btnOkClick runs before
  // the cookies are set and the session restarts.
  dm.ov_SaveTheme("active");
  dm.ov_SaveTheme(m.CONFIG_LAYOUT_ACTIVE_THEME);
  btnOkClick(this);
  ui::Session* s = session();
  if (!s) return;
  const std::string word(core::kProductWord);
  // The language cookie is keyed by the product word and the user's email. The login cookie stores
  // that email.
  s->setCookie({"_language" + word + m.vUserEmail, m.CONFIG_LANGUAGE, "/", ""});
  s->setCookie({"_language_login" + word, m.vUserEmail, "/", ""});
  // The session restarts so that the new language applies to the whole interface.
  s->restart();
}

void TfrmThemes::UniBitBtn1Click(ui::Component*) {
  toolkit::TfrmTranslate* editor = toolkit::frmTranslate();
  if (!editor) return;
  editor->AddCls("form-noborder");
  // The editor's modal result is ignored.
  editor->ShowModal([](int) {});
}

// ---- tests ----

void TfrmThemes::btnTestConnectClick(ui::Component*) {
  core::Tmm& m = state();
  core::tdm_ov& dm = *core::dm_ov();
  // The test opens a connection of its own with the screen's values: the
  // session's connection and settings stay on the configured database.
  core::DatabaseSettings settings{
      configValue(part<ui::ComboBox>("cbDatabase").Text),
      part<ui::Edit>("edIP").Text,
      numberOrZero(part<ui::Edit>("edPort").Text),
      part<ui::Edit>("edUser").Text,
      passwordOf(part<ui::Edit>("edPass"), m.CONFIG_DATABASE_PASSWORD),
      part<ui::Edit>("edDatabaseName").Text,
      m.APP_PATH_BD.empty() ? core::filesFolder() + "database/" : m.APP_PATH_BD};
  data::Connection probe;
  probe.SetParams(core::connectionParams(settings, true));
  try {
    // A kind with no driver is reported through the same error path as a failed open.
    if (!data::ParseDriverKind(probe.Param("DriverID")))
      throw data::DatabaseError("the database kind " + settings.kind +
                                " has no driver in this server");
    // Opening a SQLite file that is not there would make an empty one.
    if (settings.kind == "SQLITE" && !std::filesystem::is_regular_file(probe.Param("DataBase")))
      throw data::DatabaseError("the database file does not exist");
    probe.Open();
  } catch (const std::exception& e) {
    // The password is removed from the error text before that text is logged or shown.
    const std::string reason = core::withoutSecret(e.what(), settings.password);
    const std::string port = std::to_string(settings.port);
    base::logLine(">>> TfrmThemes connection test( " + settings.kind + " ): " + reason +
                  " IP: " + settings.host + " Port: " + port);
    // Each part of the message is HTML-escaped before it goes into the error box.
    dm.ov_ShowError(base::htmlEscape(settings.kind) + "<br>" + base::htmlEscape(reason) + "<br>" +
                        "IP: " + base::htmlEscape(settings.host) + "<br>" + "Port: " + port,
                    360, 360);
    // On failure varB_OperationProcessed is false, so code that reads it after the test sees that
    // the test did not pass.
    m.varB_OperationProcessed = false;
    return;
  }
  // The result is read before Close, so the flag records whether the open actually connected.
  m.varB_OperationProcessed = probe.Connected();
  probe.Close();
  if (m.varB_OperationProcessed)
    dm.ov_ShowSweetAlert("Config", "Connected !", "success", this, "", "");
  else
    dm.ov_ShowSweetAlert("Config", "Connection Failed !", "error", this, "", "");
}

void TfrmThemes::btnMailTestClick(ui::Component*) {
  core::Tmm& m = state();
  core::tdm_ov& dm = *core::dm_ov();
  const std::string blank = "Email:" + m.MSG_VALIDATE_OR_BLANK_CONTENT;
  // The account logs in with the user field: the sender address is often
  // not the account's name.
  const std::string user = part<ui::Edit>("edEmailUSer").Text;
  // The login uses the user field; with no user, no send is attempted.
  if (base::trim(user).empty()) {
    dm.ov_ShowMessage(blank, "info", 360, 360);
    return;
  }
  // The answer is cleared before the box opens. If the box leaves no answer, no earlier recipient
  // is reused, and the empty check below stops the test.
  m.varC_InputBox_Result1.clear();
  dm.ov_ShowInputBox("Email Test", "Email to:", "", "", "", false);
  const std::string recipient = base::trim(m.varC_InputBox_Result1);
  if (recipient.empty()) {
    dm.ov_ShowMessage(blank, "info", 360, 360);
    return;
  }
  const std::string line(35, '-');
  const std::vector<std::string> body = {" ",  std::string(core::kProductWord) + ": Email Test",
                                         " ",  kSenderName,
                                         " ",  "Phone: 21900000000",
                                         line, m.MSG_EMAIL_DO_NOT_REPLY,
                                         line};
  const std::string sender = part<ui::Edit>("edEmail").Text;
  // The send uses the screen's unsaved values and the typed or stored password. TLS comes from its
  // switch, SSL is always off, and HTML comes from the switch that loading sets off. Only success
  // is shown here.
  m.varB_OperationProcessed = toolkit::ov_MailSend(
      user, passwordOf(part<ui::Edit>("edEmailPass"), m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS),
      part<ui::Edit>("edEmailHost").Text, part<ui::Edit>("edEmailSmtpPort").Text, kSenderName,
      sender, recipient, "", "[" + std::string(core::kProductWord) + "] Email Test", body,
      part<ui::Label>("swtEmailTLS").Tag == 1, false, part<ui::Label>("swtEmailHtml").Tag == 1, "");
  if (m.varB_OperationProcessed) dm.ov_ShowSweetAlert("Email", "Sent !", "success", this, "", "");
}

}  // namespace shell
