/*
 * Runs the log-in screen from creation to the hand-over to the main form. Creation reads the
 * browser's cookies for the e-mail and language, parks the company and registration panels off
 * screen, and fills the language list and company grid. A log-in through ov_ProcessLogin either
 * picks the only company at once or slides in the company panel. chooseCompany then checks the
 * user may enter that company, sets the session's company and user, establishes the session and
 * closes with mrOk. A language change writes cookies and restarts the session, whose new log-in
 * screen reads them back in applyCookies.
 */
#include "shell/LoginScreen.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/Configuration.h"
#include "core/Constants.h"
#include "core/HtmlText.h"
#include "core/InterfaceHelpers.h"
#include "core/LoginGuard.h"
#include "core/MainModule.h"
#include "core/MessageTable.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "core/Themes.h"
#include "platform/base/Colors.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"
#include "shell/FieldFocus.h"
#include "toolkit/AnimationScripts.h"
#include "toolkit/FormTranslation.h"
#include "toolkit/HintDirectives.h"
#include "toolkit/LayoutEntry.h"
#include "toolkit/LayoutPasses.h"
#include "toolkit/PageLibraries.h"

// Declared at global scope and called by registerLoginScreen before the form class itself is
// registered.
void registerShellLoginForm();

namespace shell {
namespace {

using core::ARRAY_LANGUAGES;
using core::ARRAY_LANGUAGES_FLAGS;

// 650 by 370 is used on a phone in landscape or on a desktop at least 650 wide; a phone otherwise
// gets 330 by 370, and a narrower desktop keeps whatever size it had.
constexpr int kFullWidth = 650;
constexpr int kFullHeight = 370;
constexpr int kPhoneWidth = 330;
constexpr const char* kUserIcon = "[[ico:fas-user-circle 3x|cls:ov-obj-float]]";

// Suffix of every cookie name this screen reads or writes.
std::string word() {
  return std::string(core::kProductWord);
}

// One list item: a flag span whose class comes from ARRAY_LANGUAGES_FLAGS[i], then the code from
// ARRAY_LANGUAGES[i]; i must be a valid index into both arrays.
std::string languageItem(size_t i) {
  return "<a><span class=\"flag-icon flag-icon-" + std::string(ARRAY_LANGUAGES_FLAGS[i]) +
         "\"></span> " + std::string(ARRAY_LANGUAGES[i]) + "</a>";
}

std::string flagHint(size_t i) {
  return "[[cls:flag-icon flag-icon-" + std::string(ARRAY_LANGUAGES_FLAGS[i]) + "]]";
}

// A null field reads as 0, so a missing company or user code compares as 0.
int intField(const data::DataSet& set, const char* name) {
  const data::Field& f = set.FieldByName(name);
  return f.IsNull() ? 0 : static_cast<int>(f.AsInteger());
}

bool isMaster(const data::DataSet& users) {
  return core::StoredFlagIsYes(users.FieldByName("master").AsString());
}

}  // namespace

TfrmLogin::TfrmLogin(ui::Component* owner) : ui::LoginForm(owner) {}

// Built once, on the first call; the names bind the handlers named in the form definition to these
// members, so renaming either side breaks the binding.
const ui::ClassInfo& TfrmLogin::staticClassInfo() {
  using T = TfrmLogin;
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmLogin", &ui::LoginForm::staticClassInfo())
          .definition("shell/LoginScreen.form")
          .handler("UniLoginFormCreate", &T::UniLoginFormCreate)
          .handler("UniLoginFormReady", &T::UniLoginFormReady)
          .handler("UniLoginFormScreenResize", &T::UniLoginFormScreenResize)
          .handler("btnLog_InClick", &T::btnLog_InClick)
          .handler("btnEnterClick", &T::btnEnterClick)
          .handler("dbgCompaniesDblClick", &T::dbgCompaniesDblClick)
          .handler("dbgCompaniesKeyDown", &T::dbgCompaniesKeyDown)
          .handler("dbgCompaniesDrawColumnCell", &T::dbgCompaniesDrawColumnCell)
          .handler("btnLoginClick", &T::btnLoginClick)
          .handler("cbLanguageChange", &T::cbLanguageChange)
          .handler("htmlFrameAjaxEvent", &T::htmlFrameAjaxEvent)
          .handler("imgLogoClick", &T::imgLogoClick)
          .handler("edUserNameEnter", &T::edUserNameEnter)
          .handler("edPasswordEnter", &T::edPasswordEnter)
          .handler("edPasswordExit", &T::edPasswordExit)
          .handler("edPasswordKeyDown", &T::edPasswordKeyDown)
          .handler("labResetClick", &T::labResetClick)
          .handler("labRegisterClick", &T::labRegisterClick)
          .handler("btnBackClick", &T::btnBackClick)
          .handler("btnConfirmEmailClick", &T::btnConfirmEmailClick)
          .handler("btnRegisterUserClick", &T::btnRegisterUserClick)
          .handler("btnRecPassword1Click", &T::btnRecPassword1Click)
          .build();
  return info;
}

// ---- creation ----

void TfrmLogin::UniLoginFormCreate(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& login = part<ui::Button>("btnLog_In");
  // With the files folders missing, the log-in button, both links and the language list are
  // disabled and creation stops here: no cookies, panels, grid or logo are set up.
  login.Enabled = !m.varB_OVFoldersMissing;
  for (const char* name : {"labRegister", "labReset", "cbLanguage"})
    part<ui::Control>(name).Enabled = login.Enabled;
  if (m.varB_OVFoldersMissing) return;

  // Left edge of the first typed-digit label; clearTypedDigits resets to the same
  // btnRecPassword2.Left + 12.
  if (auto* code = dynamic_cast<ui::Control*>(FindComponent("btnRecPassword2")))
    vEmailCode = code->Left + 12;
  // Must come before fillLanguages, so that the list selects the language the cookie chose.
  applyCookies(m);

  // The e-mail the cookie kept is selected: typing another replaces it.
  if (ui::Session* s = session())
    s->addScript(core::selectingFocusScript(part<ui::Edit>("edUserName").JSName()));
  toolkit::ov_LoadGSAPAnimFunctions(this);

  AddCls(m.CONFIG_LAYOUT_ROUND_FORM == "ON" ? "form-rounded" : "form-noborder");
  auto& frame = part<ui::HTMLFrame>("htmlFrame");
  m.varC_JSNAME_HTMLFRAME = frame.JSName();
  setEventFrame(&frame);  // hidden, it still hears the edits' focus scripts
  // The screen width at creation; UniLoginFormScreenResize measures how far the width has jumped
  // from this value.
  if (ui::Session* s = session()) Tag = s->screenWidth();
  AddCls("ov-form-shadow");

  auto& background = part<ui::Control>("paBackground");
  auto& companies = part<ui::Control>("paCompanies");
  // Both panels start above the form, the companies to the right of the background and the
  // registration panel to its left; slideIn and openRegisterPanel bring them to top 4.
  companies.Top = -400;
  companies.Left = background.Width + 4;
  auto& newRegister = part<ui::Control>("paNewRegister");
  newRegister.Top = -400;
  newRegister.Left = -background.Width;

  fillLanguages(m);

  // The companies the log-in opens, by name; the code stays for the choice.
  auto& grid = part<ui::DBGrid>("dbgCompanies");
  // Only the description shows; CODIGO stays as a hidden column, read by chooseCompany from the
  // data set's current record.
  grid.SetDataSource(&dm.dsSqlCompanies);
  grid.Columns().Clear();
  ui::DBGridColumn& name = grid.Columns().Add();
  name.FieldName = "DESCRICAO";
  name.Title.Caption = "Selecione a Empresa";
  name.ReadOnly = true;
  ui::DBGridColumn& code = grid.Columns().Add();
  code.FieldName = "CODIGO";
  code.Visible = false;
  code.ReadOnly = true;

  toolkit::ov_RenderLayout(this, true, false, false, true, true);

  auto& logo = part<ui::Control>("paLogo");
  // An unknown colour name leaves the logo's colour as designed.
  if (auto color = base::colorFromName(m.CONFIG_LAYOUT_LOGIN_COLOR)) logo.Color = *color;
  toolkit::ov_AddCssClass(&logo, "ov-gradient-dark-to-color-crud");
  part<ui::Label>("labAppVersion").Caption = "v" + core::FileVersion();

  // Without the emptiness check, an empty files folder would make this a relative path; the
  // error_code overload of exists reports failure instead of throwing.
  const std::string picture = core::filesFolder() + "images/logo_login.png";
  std::error_code ec;
  if (!core::filesFolder().empty() && std::filesystem::exists(picture, ec))
    part<ui::Image>("imgLogo").LoadFromFile(picture);
}

// The session's cookies are walked in order: the log-in cookie fills both e-mail edits, and a
// language cookie counts only if its name carries the e-mail held at that moment. Example: the
// log-in cookie holds a@b; a language cookie reached after it and named for a@b sets
// CONFIG_LANGUAGE.
void TfrmLogin::applyCookies(core::Tmm& m) {
  ui::Session* s = session();
  if (!s) return;
  auto& user = part<ui::Edit>("edUserName");
  auto& userReg = part<ui::Edit>("edUserNameReg");
  const std::string loginCookie = ui::encodeCookieName("_login" + word());
  // The language cookie belongs to the e-mail the edit holds when it is
  // reached: a log-in cookie later in the list does not count for it.
  for (const auto& [name, value] : s->requestCookies()) {
    if (name == loginCookie) {
      user.Text = value;
      userReg.Text = user.Text;
    } else if (name == ui::encodeCookieName("_language" + word() + user.Text)) {
      // Only a language code: the value names files and folders later.
      if (core::isLanguageCode(value)) m.CONFIG_LANGUAGE = value;
    }
  }
  // Kept so that the theme is reloaded only when the language index actually changed.
  const core::TOVLanguagesType before = m.varLT_Lang;
  m.varLT_Lang = static_cast<core::TOVLanguagesType>(
      core::tdm_ov::ov_GetIndexFromArray(m.CONFIG_LANGUAGE, ARRAY_LANGUAGES));
  // Right-to-left is set on every call, whether the language changed or not.
  s->setRightToLeft(m.varLT_Lang == core::ltar_SA);
  if (m.varLT_Lang == before) return;
  // The theme was loaded in the configuration's language: this browser's
  // choice writes dates, numbers and money its own way, and a right-to-left
  // language needs the style sheet's right-to-left rules, as a session
  // configured in that language gets them.
  if (core::tdm_ov* dm = core::dm_ov())
    dm->ov_LoadTheme("");
  else
    core::applyLanguageFormats(m, s);
}

// selected is the 1-based position of CONFIG_LANGUAGE among the codes. Example: a match on the
// third code gives selected 3 and ItemIndex 2; no match gives ItemIndex -1.
void TfrmLogin::fillLanguages(core::Tmm& m) {
  auto& combo = part<ui::ComboBox>("cbLanguage");
  combo.Items.clear();
  int selected = 0;  // 1-based; 0: none of the codes
  for (size_t i = 0; i < ARRAY_LANGUAGES.size(); ++i) {
    combo.Items.push_back(languageItem(i));
    if (ARRAY_LANGUAGES[i] == m.CONFIG_LANGUAGE) selected = static_cast<int>(i) + 1;
  }
  combo.ItemIndex = selected - 1;
  auto& flag = part<ui::Label>("labFlag");
  if (selected > 0) {
    // Stripping the item's tags leaves only the language code, which is the text cbLanguageChange
    // reads back.
    combo.Text = base::trim(core::ov_StripHtmlTags(combo.Items[static_cast<size_t>(selected - 1)]));
    flag.Hint = flagHint(static_cast<size_t>(selected - 1));
  } else {
    // A language that is none of the codes: no item, no flag.
    combo.Text.clear();
    flag.Hint.clear();
  }
}

// The form and the message table are translated into the language chosen by configuration or
// cookie during creation.
void TfrmLogin::UniLoginFormReady(ui::Component*) {
  core::Tmm& m = *core::mm();
  toolkit::ov_Translate(this, nullptr, "", m.CONFIG_LANGUAGE);
  core::ov_ConfigTranslateMessages();
}

// ---- screen size ----

void TfrmLogin::UniLoginFormScreenResize(ui::Component*, ui::EventArgs& args) {
  core::Tmm& m = *core::mm();
  // Nothing is laid out while the files folders are missing, matching creation's early return.
  if (m.varB_OVFoldersMissing) return;
  core::tdm_ov& dm = *core::dm_ov();
  ui::Session* s = session();
  m.varI_ScreenWidth = s ? s->screenWidth() : 0;
  m.varI_ScreenHeight = s ? s->screenHeight() : 0;
  dm.ov_ScreenUpdate(true);
  // How far the width moved since the last animated layout (or since creation).
  const int jump = std::abs(m.varI_ScreenWidth - static_cast<int>(Tag));

  auto& icon = part<ui::Label>("labLogin");
  // A phone in portrait shows the logo picture in place of the icon; any other screen shows the
  // icon through its hint, and the controls are rendered again in the menu colour.
  if (m.varB_Mobile_Screen && m.varB_Mobile_Screen_Portrait) {
    icon.Caption =
        "<img id=\"userimg\" class=\"avatar img-thumbnail\" src=\"files/images/logo_loginM.png\" "
        "alt=\"Logo Img\">";
    icon.Hint.clear();
  } else {
    icon.Caption.clear();
    icon.Hint = kUserIcon;
    toolkit::ov_RenderControlsExecute(this, m.CONFIG_LAYOUT_MENU_COLOR, nullptr);
  }

  if (m.varB_Mobile_Screen_Landscape ||
      (!m.varB_Mobile_Screen && m.varI_ScreenWidth >= kFullWidth)) {
    Width = kFullWidth;
    Height = kFullHeight;
  } else if (m.varB_Mobile_Screen) {
    Width = kPhoneWidth;
    Height = kFullHeight;
  }
  // Centred on the screen. Example: a 1280 by 800 desktop gives Width 650, so Left 640 - 325 = 315
  // and top 400 - 185 = 215; landscape phones sit at top 0 and portrait phones at 90.
  Left = m.varI_ScreenWidth / 2 - Width / 2;
  int top = m.varI_ScreenHeight / 2 - Height / 2;
  if (m.varB_Mobile_Screen_Landscape)
    top = 0;
  else if (m.varB_Mobile_Screen && m.varI_ScreenWidth < m.varI_ScreenHeight)
    top = 90;

  // A small jump only moves the form, and Tag keeps the old width. Example: 1280 to 1200 (80) is
  // not animated, but a later 1100 measures 180 from 1280 and is.
  if (jump <= 100) {
    Top = top;
    return;
  }
  // Glides the form vertically from its current Top to the new one over 400 ms; Left stays the
  // same.
  toolkit::ov_MoveAnimationForm(this, Left, Left, Top, top, 400, 1, false);
  Top = top;
  if (s)
    for (const char* name : {"paLogo", "imgLogo"}) {
      const std::string id = base::jsonString(part<ui::Control>(name).JSName() + "_id");
      // The animation shows its element as a block; a panel keeps its own
      // display, or its client area collapses.
      s->addScript("gsapAnimFormShow( " + id + " );var e=document.getElementById(" + id +
                   ");if(e)e.style.display='';");
    }
  Tag = m.varI_ScreenWidth;
}

// ---- log-in ----

void TfrmLogin::edPasswordKeyDown(ui::Component* sender, ui::EventArgs& args) {
  // Key 13 (Enter) in the password edit logs in as the button would.
  if (args.key == 13) btnLog_InClick(sender);
}

void TfrmLogin::btnLog_InClick(ui::Component*) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Cleared first so that a success from an earlier attempt cannot carry over; ov_ProcessLogin
  // sets it again only on success.
  m.varB_LoginProcessed = false;
  dm.ov_ProcessLogin(part<ui::Edit>("edUserName").Text, part<ui::Edit>("edPassword").Text, false);
  if (!m.varB_LoginProcessed) return;
  // With zero or one company there is no list to choose from; chooseCompany enters the single one
  // or warns about none.
  if (dm.sqlCompanies.RecordCount() < 2) {
    chooseCompany();
    return;
  }
  slideIn(part<ui::Control>("paBackground").Width);
  dm.ov_SetFocus(&part<ui::Button>("btnEnter"));
}

// The companies panel starts beside the background (at -4 when right-to-left) and glides to 2
// while the log-in panel moves out by the given width.
void TfrmLogin::slideIn(int width) {
  auto& companies = part<ui::Control>("paCompanies");
  auto& loginPanel = part<ui::Control>("paBackgroundLogin");
  auto& background = part<ui::Control>("paBackground");
  companies.Top = 4;
  companies.Height = background.Height;
  companies.Width = background.Width;
  companies.Visible = true;
  const bool rtl = session() && session()->rightToLeft();
  companies.Left = rtl ? -4 : width + 4;
  const char* side = rtl ? "right" : "left";
  toolkit::ov_jQueryAnimate(&loginPanel, side, std::to_string(-width), "350", "", "", "", "", "",
                            "");
  toolkit::ov_jQueryAnimate(&companies, side, "2", "350", "", "", "", "", "", "");
}

// Goes back to the log-in panel: it returns to 0 while the companies panel moves out past its own
// width.
void TfrmLogin::btnLoginClick(ui::Component*) {
  auto& companies = part<ui::Control>("paCompanies");
  const bool rtl = session() && session()->rightToLeft();
  const char* side = rtl ? "right" : "left";
  toolkit::ov_jQueryAnimate(&part<ui::Control>("paBackgroundLogin"), side, "0", "350", "", "", "",
                            "", "", "");
  toolkit::ov_jQueryAnimate(&companies, side, std::to_string(companies.Width + 5), "200", "", "",
                            "", "", "", "");
}

// ---- company choice ----

void TfrmLogin::btnEnterClick(ui::Component*) {
  chooseCompany();
}

void TfrmLogin::dbgCompaniesDblClick(ui::Component*) {
  chooseCompany();
}

void TfrmLogin::dbgCompaniesKeyDown(ui::Component*, ui::EventArgs& args) {
  if (args.key != 13) return;
  // The key is cleared so that the grid does not also act on the Enter.
  args.key = 0;
  chooseCompany();
}

void TfrmLogin::dbgCompaniesDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  // The reference cast throws std::bad_cast if the sender is not a DBGrid.
  auto& grid = dynamic_cast<ui::DBGrid&>(*sender);
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

bool TfrmLogin::chooseCompany() {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto& enter = part<ui::Button>("btnEnter");
  // The button never closes the form by itself; only showMainForm sets mrOk.
  enter.ModalResult = ui::mrNone;
  // Only after a log-in, and only a company of the list that log-in opened.
  if (!m.varB_LoginProcessed || !dm.sqlCompanies.Active() || !dm.memUsers.Active() ||
      dm.memUsers.IsEmpty())
    return false;
  data::Query& companies = dm.sqlCompanies;
  if (companies.IsEmpty()) {
    // A user given no company enters none.
    dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_COMPANY_USER_OTHER, "warning", this, "", "");
    return false;
  }
  const std::string name = companies.FieldByName("descricao").AsString();
  // With two or more companies, an empty description on the current record means none was picked.
  if (name.empty() && companies.RecordCount() >= 2) {
    dm.ov_ShowMessage(m.MSG_COMPANY_SELECT, "warning", 360, 360);
    return false;
  }
  const int company = intField(companies, "codigo");
  const std::string document = companies.FieldByName("cnpj").AsString();

  // A user who is not master enters a company other than his own only when
  // he was given it. The session's company changes only once that holds.
  const bool master = isMaster(dm.memUsers);
  // The user's own company, or any company for a master user, needs no grant; any other needs at
  // least one usuarios_empresa row for this company and user.
  if (intField(dm.memUsers, "codiemp") != company && !master) {
    const int granted = dm.ov_GetTotRecords(
        true, "usuarios_empresa",
        "codiemp = " + std::to_string(company) +
            " and codiuser = " + std::to_string(intField(dm.memUsers, "codigo")));
    if (granted <= 0) {
      dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_COMPANY_USER_OTHER, "warning", this, "", "");
      ModalResult = ui::mrNone;
      return false;
    }
  }

  // Set only after the grant check, so a refused choice leaves the session's company as it was.
  m.varI_Code_Company = company;
  m.varC_CompanyName = name;
  m.varI_Code_CompanyMain = company;
  m.varC_Doc_Customer = document;
  dm.ov_GetDefaultPaths(true, document);

  // A master user keeps the row the log-in found; any other user takes his row in the chosen
  // company, if he has one.
  if (!master && !loadUserOfCompany(m, dm, company)) return false;
  // A user at work: the session no longer gives way to newcomers when the
  // server is full, nor ends at the log-in screen's short idle time.
  if (ui::Session* s = session()) s->establish();
  core::markSessionBrowser();
  showMainForm(m);
  return true;
}

// The company's rows are staged in memTemp. When there are none, memUsers and the session's user
// fields stay as the log-in left them.
bool TfrmLogin::loadUserOfCompany(core::Tmm& m, core::tdm_ov& dm, int company) {
  // The e-mail the log-in checked, never what the edit holds now.
  const std::string email = dm.memUsers.FieldByName("email").AsString();
  dm.memTemp.Close();
  dm.memTemp.SetFiltered(false);
  data::MemTable* rows = dm.ov_GetRecord(
      true, true,
      " select codigo,codiemp,nome,email,senha,master,codifunc,avatar  from usuarios "
      " where email = :email and codiemp = " +
          std::to_string(company) + " order by codigo",
      {data::Value(email)});
  if (!rows) {
    dm.ov_ShowError(m.varC_LastErrorMsg, 360, 360);
    return false;
  }
  dm.memTemp.CopyDataSet(*rows);
  if (dm.memTemp.IsEmpty()) return true;  // the row of the log-in stays

  // memUsers is replaced before the permissions are read, so a failing permissions query returns
  // false with memUsers already holding the company's rows.
  dm.memUsers.Close();
  dm.memUsers.SetFiltered(false);
  dm.memUsers.CopyDataSet(dm.memTemp);
  // The query orders by codigo, so the user taken is the company's row with the lowest code for
  // this e-mail.
  dm.memUsers.First();
  const int user = intField(dm.memUsers, "codigo");
  dm.memUsersPermissions.Close();
  data::MemTable* permissions = dm.ov_GetRecord(
      true, false, " select *  from usuarios_restricoes  where codiuser = " + std::to_string(user));
  if (!permissions) {
    dm.ov_ShowError(m.varC_LastErrorMsg, 360, 360);
    return false;
  }
  dm.memUsersPermissions.CopyDataSet(*permissions);

  m.vUserEmail = email;
  m.vUserName = dm.memUsers.FieldByName("nome").AsString();
  m.vUserLoginTimeStamp = data::DateTime::Now();
  m.varC_User_Avatar = dm.memUsers.FieldByName("avatar").AsString();
  m.varI_User = user;
  m.varC_NameSalesMan = m.vUserName;
  m.varI_CodeSalesMan = intField(dm.memUsers, "codifunc");
  return true;
}

void TfrmLogin::showMainForm(core::Tmm& m) {
  if (m.CONFIG_SESSION_LOG)
    base::logLine(">>> user " + std::to_string(m.varI_User) + " entered company " +
                  std::to_string(m.varI_Code_Company));
  // With no main form class registered the session keeps the company just set and stays on this
  // screen.
  if (!ui::sessionClasses().mainForm) {
    // The session keeps its company and waits on this screen.
    base::logLine(std::string(">>> no main form class ") + kMainFormClass + ": user " +
                  std::to_string(m.varI_User) + " stays on the log-in screen in company " +
                  std::to_string(m.varI_Code_Company) + " " + m.varC_CompanyName);
    return;
  }
  // Tag, which held the screen width, is set to 1 just before the form closes with mrOk.
  Tag = 1;
  part<ui::Button>("btnEnter").ModalResult = ui::mrOk;
  ModalResult = ui::mrOk;
  Close();
}

// ---- language ----

void TfrmLogin::cbLanguageChange(ui::Component*) {
  core::Tmm& m = *core::mm();
  auto& combo = part<ui::ComboBox>("cbLanguage");
  // The combo's text is stripped of tags and trimmed, as fillLanguages writes it, before it is
  // looked up.
  combo.Text = base::trim(core::ov_StripHtmlTags(combo.Text));
  // Only one of the codes: any other text is ignored.
  const int position =
      combo.Text.empty() ? 0 : core::tdm_ov::ov_GetIndexFromArray(combo.Text, ARRAY_LANGUAGES);
  // ov_GetIndexFromArray gives a 1-based position; 0 or less means the text is not one of the
  // codes, and nothing changes.
  if (position <= 0) return;
  m.CONFIG_LANGUAGE = std::string(ARRAY_LANGUAGES[static_cast<size_t>(position - 1)]);

  ui::Session* s = session();
  if (!s) return;
  // This browser's choice: the new session takes it from the cookie. The
  // server's configuration and locale, which every visitor shares, stay.
  const std::string email = part<ui::Edit>("edUserNameReg").Text;
  // The language cookie is named for the e-mail in the registration edit. restart opens a new
  // session, whose log-in screen reads these cookies in applyCookies.
  s->setCookie({"_language" + word() + email, m.CONFIG_LANGUAGE, "/", ""});
  s->setCookie({"_language_login" + word(), email, "/", ""});
  s->restart();
}

// ---- focus and blur of the edits ----

void TfrmLogin::htmlFrameAjaxEvent(ui::Component*, ui::EventArgs& args) {
  // Only the focus and blur events the edits send through the hidden frame are handled; pobj names
  // the control.
  const bool focus = args.eventName == "_onFocus";
  if (!focus && args.eventName != "_onBlur") return;
  auto* control = dynamic_cast<ui::Control*>(toolkit::ov_FindControl(args.param("pobj"), this));
  // Controls of other forms are ignored even when the frame names them.
  if (!control || control->ParentForm() != this) return;
  core::Tmm& m = *core::mm();
  ov_FieldFocusLook(*this, *control, focus, session() && session()->rightToLeft());

  // The phone's keyboard must not cover the edit.
  if (m.varB_Mobile_Screen && (m.varB_Android || m.varB_Tablet || m.varB_iOS))
    if (ui::Control* box = toolkit::ov_GetScrollBoxForMobileKeyboard(control)) {
      // On focus the scroll box is freed from its alignment, pinned at 0, 0 and made 260 pixels
      // shorter than its parent to leave room for the keyboard; blur gives it back client
      // alignment.
      if (focus) {
        box->Align = ui::TAlign::alNone;
        box->Top = 0;
        box->Left = 0;
        if (ui::Control* parent = box->Parent()) {
          box->Height = parent->Height - 260;
          box->Width = parent->Width;
        }
      } else {
        box->Align = ui::TAlign::alClient;
      }
    }
}

void TfrmLogin::imgLogoClick(ui::Component*) {
  core::dm_ov()->ov_OpenLink(core::kProductWebSite, "_blank");
}

// ---- registration ----

void registerLoginScreen() {
  ::registerShellLoginForm();
  // Its icons, flags and animations.
  toolkit::registerPageLibraries();
  // The same class information is registered both as a form class and as the session's log-in form
  // class.
  ui::RegisterClass(TfrmLogin::staticClassInfo());
  ui::registerLoginFormClass(TfrmLogin::staticClassInfo());
}

// Null when there is no current session or when its log-in form is not a TfrmLogin.
TfrmLogin* frmLogin() {
  ui::Session* s = ui::Session::current();
  return s ? dynamic_cast<TfrmLogin*>(s->loginForm()) : nullptr;
}

}  // namespace shell
