// The users screen's record handlers: the SQL template and search fields,
// the password kept as the log-in's digest, the photo, the company links
// and the order in which Save, New, Edit and Delete run the permission
// editor's steps (UsersPermissionEditor.cpp).
#include "records/screens/UsersScreen.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/PasswordDigest.h"
#include "core/ServiceDataModule.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Exceptions.h"
#include "platform/ui/FileUpload.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Session.h"
#include "records/screens/UserPhoto.h"
#include "shell/MainFormScripts.h"

// Declared here and called only from registerUsersScreen, once, ahead of the class registration.
void registerUsersScreenForm();

namespace records {

namespace {

// Both company queries are built on this connection in the constructor; when core::mm() gives no
// module they get null instead.
data::Connection* sessionConnection() {
  core::Tmm* m = core::mm();
  return m ? &m->SQLConn : nullptr;
}

// Where the users' photos live, below the server's start folder.
std::string photoFolder() {
  // photoFileOf joins a bare file name straight onto this result, and the upload stores the same
  // URL part in front of the stored file name, so nothing adds a separator here.
  return core::startFolder() + std::string(shell::kUserPicturesUrl);
}

// The photo file a stored avatar names: only its file name counts, looked
// for in the photo folder.
std::string photoFileOf(const std::string& avatar) {
  const size_t slash = avatar.find_last_of("/\\");
  std::string name = base::trim(slash == std::string::npos ? avatar : avatar.substr(slash + 1));
  // "." and ".." would name folders rather than a file, so they are treated like an empty name.
  if (name.empty() || name == "." || name == "..") return {};
  std::error_code error;
  const std::string path = photoFolder() + name;
  // The error_code overload does not throw: a missing file or a failed check gives an empty
  // string, which dsMasterStateChange shows as no photo.
  return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

// Holds the three texts ov_SetLanguageTexts puts on the screen: the upload window's title, the
// line added to a failed link delete, and the notice shown after a rename.
struct UsersTexts {
  const char* uploadTitle;
  const char* companyDelete;
  const char* nameChanged;
};

// Several locales share the English set; any language not listed falls to default, whose two
// messages are empty strings.
UsersTexts textsFor(core::TOVLanguagesType language) {
  switch (language) {
    case core::ltpt_BR:
      return {"Foto do Usuário", "Exclusão de Empresas vinculadas.",
              "O nome do usuário foi alterado, uma nova senha ( ou a mesma ) deve ser "
              "(re)digitada !"};
    case core::lten_US:
    case core::lten_GB:
    case core::ltzn_CH:
    case core::ltin_ID:
    case core::ltth_TH:
    case core::lthi_IN:
      return {"User photo", "Exclusion of Related Companies.",
              "The username has been changed, a new password (or the same one) must be (re) "
              "entered!"};
    case core::ltes_ES:
      return {"Foto de usuario", "Exclusión de Empresas Vinculadas",
              "¡El nombre de usuario ha sido cambiado, se debe (re) ingresar una nueva "
              "contraseña (o la misma)!"};
    case core::ltfr_FR:
      return {"Photo de l'utilisateur", "Suppression des sociétés liées.",
              "Le nom d'utilisateur a été modifié, un nouveau (ou le même) mot de passe doit "
              "être (ré)entré !"};
    case core::ltde_DE:
      return {"Benutzerfoto", "Löschen von verknüpften Firmen.",
              "Der Benutzername wurde geändert, ein neues (oder gleiches) Passwort muss (erneut) "
              "eingegeben werden !"};
    case core::ltit_IT:
      return {"Foto utente", "Cancellazione aziende collegate.",
              "Il nome utente è stato modificato, una nuova (o la stessa) password deve essere "
              "(ri)inserita!"};
    case core::lttr_TR:
      return {"Kullanıcı Fotoğrafı", "Bağlı şirketlerin silinmesi.",
              "Kullanıcı adı değiştirildi, yeni (veya aynı) şifre (yeniden) girilmelidir!"};
    case core::ltru_RU:
      return {"Фотография пользователя", "Исключение связанных компаний.",
              "Имя пользователя было изменено, необходимо (повторно) ввести новый пароль (или "
              "тот же самый)!"};
    case core::ltar_SA:
      return {"صورة المستخدم", "استبعاد الشركات ذات الصلة.",
              "تم تغيير اسم المستخدم ، يجب إدخال (إعادة) كلمة المرور الجديدة (أو نفس كلمة "
              "المرور)!"};
    default:
      return {"Upload", "", ""};
  }
}

}  // namespace

// Both company queries keep cached updates, so the links the add and remove buttons change stay
// local until ov_ApplyCompanyLinks sends them.
TfrmCadUSUARIOS::TfrmCadUSUARIOS(ui::Component* owner)
    : TfrmBaseCRUD(owner), USUARIOS_EMPRESA(sessionConnection()), EMPRESAS(sessionConnection()) {
  USUARIOS_EMPRESA.SetName("USUARIOS_EMPRESA");
  USUARIOS_EMPRESA.SetCachedUpdates(true);
  // ov_ReopenCompanyLinks sets :codiuser; the left join brings the company's description under the
  // alias Empresa, which both grids bind as "empresa".
  USUARIOS_EMPRESA.SetSQL(
      "select\n  ue.codiuser, ue.codiemp, e.descricao as Empresa\n\nfrom usuarios_empresa ue\n"
      "left join empresas e\non e.codigo = ue.codiemp\n\nwhere ue.codiuser = :codiuser\n\n"
      "order by ue.codiuser, ue.codiemp");
  // Writes go to usuarios_empresa alone, keyed on the pair, since the joined description is not a
  // column of that table.
  USUARIOS_EMPRESA.SetUpdateTableName("usuarios_empresa");
  USUARIOS_EMPRESA.SetKeyFields("codiuser;codiemp");
  EMPRESAS.SetName("EMPRESAS");
  EMPRESAS.SetCachedUpdates(true);
  // Uses the same Empresa alias as the links query, so one column setup in UniFrameCreate serves
  // both grids.
  EMPRESAS.SetSQL("select   codigo, descricao as Empresa\nfrom empresas");
  // Each time the record query opens, the links are reloaded for the record it now holds.
  sqlMaster.AfterOpen = [this](data::DataSet&) { sqlMasterAfterOpen(); };
}

// The controls go first: the company grids still hold links into the
// company queries.
TfrmCadUSUARIOS::~TfrmCadUSUARIOS() {
  // Set before anything is freed so dsMasterStateChange returns at once instead of reaching
  // controls being destroyed.
  freeing_ = true;
  freeOwned();
}

std::vector<data::DataSet*> TfrmCadUSUARIOS::ownedDataSets() {
  return {&sqlSearchMaster, &sqlMaster, &USUARIOS_EMPRESA, &EMPRESAS};
}

const ui::ClassInfo& TfrmCadUSUARIOS::staticClassInfo() {
  using T = TfrmCadUSUARIOS;
  // Built once, on the first call; each string is the name under which the method beside it is
  // registered for the form's events.
  static const ui::ClassInfo info =
      ui::ClassBuilder<T>("TfrmCadUSUARIOS", &TfrmBaseCRUD::staticClassInfo())
          .definition("records/screens/UsersScreen.form")
          .handler("UniFrameCreate", &T::UniFrameCreate)
          .handler("btnNewRegClick", &T::btnNewRegClick)
          .handler("btnEditRegClick", &T::btnEditRegClick)
          .handler("dbgSearchCRUDDblClick", &T::dbgSearchCRUDDblClick)
          .handler("btnSaveRegClick", &T::btnSaveRegClick)
          .handler("btnDeleteRegClick", &T::btnDeleteRegClick)
          .handler("dsMasterStateChange", &T::dsMasterStateChange)
          .handler("btnAddCompanyClick", &T::btnAddCompanyClick)
          .handler("btnDelCompanyClick", &T::btnDelCompanyClick)
          .handler("btnLoadImgClick", &T::btnLoadImgClick)
          .handler("uniFileUpCompleted", &T::uniFileUpCompleted)
          .handler("dbgUsersCompany_AccessDrawColumnCell", &T::dbgUsersCompany_AccessDrawColumnCell)
          .handler("dbgCompaniesDrawColumnCell", &T::dbgCompaniesDrawColumnCell)
          .handler("btnUncheckClick", &T::btnUncheckClick)
          .handler("btnTotalClick", &T::btnTotalClick)
          .handler("btnMasterClick", &T::btnMasterClick)
          .handler("btnBasicClick", &T::btnBasicClick)
          .handler("edLkpUSUARIOSClick", &T::edLkpUSUARIOSClick)
          .handler("edLkpUSUARIOSChangeValue", &T::edLkpUSUARIOSChangeValue)
          .build();
  return info;
}

bool TfrmCadUSUARIOS::ov_Editing() const {
  // Insert counts as editing as much as edit; browse and every other state do not.
  return sqlMaster.State() == data::DataSetState::dsEdit ||
         sqlMaster.State() == data::DataSetState::dsInsert;
}

std::string TfrmCadUSUARIOS::ov_RecordCode() const {
  // Empty when the query is closed, or when it has no row and is not inserting; the code is
  // trimmed, so " 12 " gives "12" for base::parseInt.
  if (!sqlMaster.Active() || (sqlMaster.IsEmpty() && !ov_Editing())) return {};
  const data::Field* code = sqlMaster.FindField("codigo");
  return code && !code->IsNull() ? base::trim(code->AsString()) : std::string();
}

void TfrmCadUSUARIOS::ov_SetLanguageTexts() {
  core::Tmm& m = *core::mm();
  const UsersTexts texts = textsFor(m.varLT_Lang);
  part<ui::FileUpload>("uniFileUp").Title = texts.uploadTitle;
  cMSG_COMPANY_DELETE = texts.companyDelete;
  cMSG_USER_NAME_CHANGED = texts.nameChanged;
}

// The order matters: the data sources are bound and the SQL template set before the base create
// runs, and the delete hooks, search fields and grid columns follow it.
void TfrmCadUSUARIOS::UniFrameCreate(ui::Component* sender) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  part<ui::DataSourceComponent>("dsUSUARIOS_EMPRESA").SetDataSet(&USUARIOS_EMPRESA);
  part<ui::DataSourceComponent>("dsEMPRESAS").SetDataSet(&EMPRESAS);

  sqlMaster.Close();
  // The part before [grid] fetches one record by :table_pk; the part after lists code, name and
  // e-mail for the search grid.
  sqlMaster.SetSQL(
      " SELECT [[fields]]     FROM [[table]] tab   WHERE tab.[[pk]] = :table_pk  [grid]  SELECT    "
      "tab.[[pk]] as \"CÓDIGO\",    tab.Nome ,    tab.Email as Login,         [[allpks]]  FROM  "
      "[[table]] tab ");
  // The grid lists the users of the session's company only.
  stateEdit("ed_Where_Search").Text = " tab.codiemp = " + std::to_string(m.varI_Code_Company);
  stateEdit("ed_Order_Search").Text.clear();
  // The three shown columns take 20+50+30 percent on a desktop or a phone held sideways and
  // 30+40+30 held upright; Vendedor is hidden.
  part<ui::Control>("dbgSearchCRUD").Hint =
      "[[fieldmasks:grid-resize|Código[[    width:20% mobile-h:20% mobile-v:30%]];Nome[[    "
      "width:50% mobile-h:50% mobile-v:40%]];Login[[    width:30% mobile-h:30% "
      "mobile-v:30%]];Vendedor[[    visible:false]];]]";

  // Before the lookup pass places its buttons and the editor its blocks.
  ov_FitToPhone();
  ov_BuildPermissionEditor();
  // Runs only after the layout is fitted and the permission editor is built, which the comment
  // above requires.
  TfrmBaseCRUD::UniFrameCreate(sender);

  // The user's company links and the user's other rows go with the user, in
  // the delete's own transaction.
  auto removeUserRows = [this] {
    core::Tmm& session = *core::mm();
    // The key is read from the search list's current row, so the same user is checked and cleared
    // whichever query performs the delete.
    const data::Field* key = sqlSearchMaster.Active() && !sqlSearchMaster.IsEmpty()
                                 ? sqlSearchMaster.FindField("codigo")
                                 : nullptr;
    // With no row or no code it returns without throwing, and the delete goes on with nothing
    // removed here.
    if (!key || key->IsNull()) return;
    // Whatever road led here, a refused delete removes nothing and is not done.
    if (!ov_CurrentRowInScope() || !ov_MayDeleteUser(key->AsInteger())) {
      // Clearing the flag as well as throwing lets btnDeleteRegClick see, after the base delete,
      // that nothing was done.
      session.varB_OperationProcessed = false;
      throw ui::EAbort();
    }
    const data::Value code = std::int64_t{key->AsInteger()};
    // The child rows go first, through the session connection, so the user's row is deleted after
    // nothing still points at it.
    for (const char* table : {"usuarios_empresa", "usuarios_restricoes"})
      session.SQLConn.ExecSQL(std::string(" delete from ") + table + " where codiuser = :codiuser",
                              {code});
    // Then the permission editor's own before-delete step runs.
    sqlSearchMasterBeforeDelete();
  };
  // One lambda serves both queries, so the refusal and the child deletes apply whichever dataset
  // starts the delete.
  sqlSearchMaster.BeforeDelete = [removeUserRows](data::DataSet&) { removeUserRows(); };
  sqlMaster.BeforeDelete = [removeUserRows](data::DataSet&) { removeUserRows(); };

  // With ed_PK holding "codigo", the first search field becomes tab.codigo as "CÓDIGO".
  const std::string key = "tab." + base::trim(stateEdit("ed_PK").Text);
  dm.ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", key + " as \"CÓDIGO\"", "CÓDIGO");
  dm.ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.Nome", "NOME");
  dm.ov_FillSearchFieldsCRUD(this, "cbxSearchCRUDField1", "tab.Email as Login", "LOGIN");

  // Both grids end with a single column bound to "empresa" that fills the grid's width through
  // Flex 1.
  for (auto [grid, title] : {std::pair{"dbgUsersCompany_Access", "ACESSO PERMITIDO"},
                             std::pair{"dbgCompanies", "EMPRESAS"}}) {
    auto& columns = part<ui::DBGrid>(grid).Columns();
    columns.Clear();
    ui::DBGridColumn& column = columns.Add();
    column.FieldName = "empresa";
    column.Title.Caption = title;
    column.Flex = 1;
  }
  // Closed and opened again so the company list is read afresh each time the frame is created.
  EMPRESAS.Close();
  dm.ov_OpenQuery(EMPRESAS, true);
  // The texts come last, after the controls they name exist.
  ov_SetLanguageTexts();
  ov_SetPermissionLanguageTexts();
}

void TfrmCadUSUARIOS::ov_FitToPhone() {
  const core::Tmm& m = *core::mm();
  // Nothing moves on a desktop or while the screen width is unknown.
  if (!m.varB_Mobile_Screen || m.varI_ScreenWidth <= 0) return;
  // The record tab spans the screen less 10 pixels each side; its controls
  // keep their 16-pixel inset.
  constexpr int kInset = 16;
  constexpr int kGap = 6;
  // A width of 400 gives 400 - 20 - 32 = 348; the result never drops below 240.
  const int width = std::max(240, m.varI_ScreenWidth - 20 - 2 * kInset);
  auto place = [this](const char* name, int left, int top, int w, int h = 0) {
    auto& c = part<ui::Control>(name);
    c.Left = left;
    c.Top = top;
    c.Width = w;
    if (h > 0) c.Height = h;
  };

  // Geral: the edits at full width, the photo and the notice below them.
  for (const char* name : {"edLogin", "edEmail", "edPassword", "edNewPassword"})
    part<ui::Control>(name).Width = width;
  constexpr int kSalesManWidth = 130;
  // At 348 the employee label and lookup get 348 - 130 - 8 = 210 pixels and the salesman box
  // starts at 16 + 348 - 130 = 234.
  place("labFuncionario", kInset, 186, width - kSalesManWidth - 8);
  place("edLkpFUNCIONARIOS", kInset, 208, width - kSalesManWidth - 8);
  place("chkSalesMan", kInset + width - kSalesManWidth, 212, kSalesManWidth);
  auto& photo = part<ui::Control>("paPhoto");
  // The photo is centred in the width; a photo wider than it is pinned at the inset instead.
  place("paPhoto", kInset + std::max(0, (width - photo.Width) / 2), 364, photo.Width);
  // The notice's text wraps to more lines the narrower the screen: about
  // 4300 pixels of text in 24-pixel lines, under its title and margins.
  place("labAlert", kInset, 364 + photo.Height + 12, width, 60 + 24 * (4300 / width + 1));

  // Permissões: one button a row, then the companies and the switches.
  int top = 68;
  // The four buttons sit at tops 68, 108, 148 and 188, leaving top at 228, so the page starts at
  // 230.
  for (const char* name : {"btnUncheck", "btnTotal", "btnBasic", "btnMaster"}) {
    place(name, kInset, top, width, 34);
    top += 34 + kGap;
  }
  place("UniPageControl1", kInset, top + 2, width);
  const int inner = width - 8;  // the page's own border
  // At inner 340: (340 - 16 - 48 - 12) / 2 = 132 per grid; the buttons sit at 152 and the second
  // grid at 200, ending at 332, which leaves 8 pixels on the right.
  const int grid = (inner - 2 * 8 - 48 - 2 * kGap) / 2;
  place("dbgUsersCompany_Access", 8, 8, grid);
  place("btnAddCompany", 8 + grid + kGap, 120, 48);
  place("btnDelCompany", 8 + grid + kGap, 170, 48);
  place("dbgCompanies", 8 + grid + 2 * kGap + 48, 8, grid);
  part<ui::Control>("sboxPermissions").Width = inner;
}

void TfrmCadUSUARIOS::dsMasterStateChange(ui::Component* sender) {
  // Without this guard the photo and buttons would be touched while the destructor frees them.
  if (freeing_) return;
  TfrmBaseCRUD::dsMasterStateChange(sender);
  // Without the data module only the base step runs.
  if (!core::dm_ov()) return;
  auto& photo = part<ui::Image>("imgUser");
  std::string file;
  // A browsed empty record shows no photo; an inserted one may, if its avatar field already names
  // a file.
  if (sqlMaster.Active() && (!sqlMaster.IsEmpty() || ov_Editing()))
    if (const data::Field* avatar = sqlMaster.FindField("avatar"))
      file = photoFileOf(avatar->AsString());
  // A file that fails to load is logged and the picture cleared, so a bad file does not break the
  // state change.
  try {
    if (file.empty())
      photo.Url = "";
    else
      photo.LoadFromFile(file);
  } catch (const std::exception& e) {
    photo.Url = "";
    base::logLine(std::string(">>> users screen photo: ") + e.what());
  }

  const bool editing = ov_Editing();
  core::tdm_ov& dm = *core::dm_ov();
  // These five controls follow the editing state; the permission switches follow it through
  // ov_PermissionStateChange.
  for (const char* name :
       {"btnUncheck", "btnBasic", "btnAddCompany", "btnDelCompany", "btnLoadImg"})
    dm.ov_ObjectEnabled(this, &part<ui::Component>(name), editing);
  ov_PermissionStateChange(editing);
}

void TfrmCadUSUARIOS::sqlMasterAfterOpen() {
  ov_ReopenCompanyLinks();
}

void TfrmCadUSUARIOS::ov_ReopenCompanyLinks() {
  core::tdm_ov* dm = core::dm_ov();
  if (!dm) return;
  // Pending link changes are dropped before the reload, so unsaved links of the previous record
  // never carry over.
  USUARIOS_EMPRESA.CancelUpdates();
  USUARIOS_EMPRESA.Close();
  // An empty or non-numeric code opens the links for user 0.
  const auto code = base::parseInt(ov_RecordCode());
  USUARIOS_EMPRESA.ParamByName("codiuser").SetAsInteger(code.value_or(0));
  dm->ov_OpenQuery(USUARIOS_EMPRESA, true);
}

bool TfrmCadUSUARIOS::ov_ApplyCompanyLinks() {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // -1 sends every cached change; the error count is kept on the session, where other code can
  // read it.
  m.varI_ApplyUpdateErrors = USUARIOS_EMPRESA.ApplyUpdates(-1);
  if (m.varI_ApplyUpdateErrors > 0) {
    // On errors the changes stay cached and uncommitted, and the caller gets false.
    dm.ov_ApplyUpdatesError(USUARIOS_EMPRESA, m.varI_ApplyUpdateErrors, m.MSG_BUGERROR_POST);
    return false;
  }
  USUARIOS_EMPRESA.CommitUpdates();
  return true;
}

void TfrmCadUSUARIOS::btnNewRegClick(ui::Component* sender) {
  TfrmBaseCRUD::btnNewRegClick(sender);
  // Everything below runs only if the base step really left the record inserting.
  if (sqlMaster.State() != data::DataSetState::dsInsert) return;
  core::Tmm& m = *core::mm();
  part<ui::Edit>("edNewPassword").Text.clear();
  // A user who does not exist yet may do nothing until the switches say so.
  if (!Update_Swt(ov_RecordCode(), true)) return;
  // The new user belongs to the session's company.
  sqlMaster.FieldByName("codiemp").SetAsInteger(m.varI_Code_Company);
  ov_ReopenCompanyLinks();
  // The session's company is linked in advance; btnAddCompanyClick returns without a numeric
  // record code, so this adds a link only when the new record already has one.
  if (EMPRESAS.Active() && EMPRESAS.Locate("codigo", {std::int64_t{m.varI_Code_Company}}))
    btnAddCompanyClick(nullptr);
  // Insert is the only place the e-mail is made editable again.
  part<ui::Control>("edEmail").Enabled = true;
}

void TfrmCadUSUARIOS::btnEditRegClick(ui::Component* sender) {
  TfrmBaseCRUD::btnEditRegClick(sender);
  if (sqlMaster.State() != data::DataSetState::dsEdit) return;
  // Left empty, the password field keeps the stored digest on save, since Save only works out a
  // digest from typed text.
  part<ui::Edit>("edNewPassword").Text.clear();
  if (!Update_Swt(ov_RecordCode())) return;
  // An existing user's e-mail is the log-in's key: not edited here.
  part<ui::Control>("edEmail").Enabled = false;
}

void TfrmCadUSUARIOS::dbgSearchCRUDDblClick(ui::Component* sender) {
  TfrmBaseCRUD::dbgSearchCRUDDblClick(sender);
  // Cleared so a password typed for the previous user is not saved for this one.
  part<ui::Edit>("edNewPassword").Text.clear();
  // The switches show this user's rights, not those of the user opened before.
  if (sqlMaster.Active() && !sqlMaster.IsEmpty()) Update_Swt(ov_RecordCode());
}

void TfrmCadUSUARIOS::btnSaveRegClick(ui::Component* sender) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (!ov_Editing()) {
    // Outside edit or insert the base save runs as is.
    TfrmBaseCRUD::btnSaveRegClick(sender);
    return;
  }
  const std::string status = base::trim(stateEdit("ed_Table_Status").Text);
  auto& newPassword = part<ui::Edit>("edNewPassword");
  data::Field& name = sqlMaster.FieldByName("nome");
  data::Field& digest = sqlMaster.FieldByName("senha");

  // The digest covers the login name: a renamed user needs a password again.
  const std::string login = name.AsString();
  // Save stops once after a rename: the digest is cleared and c_UserName takes the new name, so
  // pressing Save again passes this check; inserts skip it.
  if (status != "I" && !base::trim(login).empty() && login != c_UserName) {
    digest.SetAsString("");
    newPassword.Text.clear();
    c_UserName = login;
    dm.ov_ShowMessage(cMSG_USER_NAME_CHANGED, "info", 360, 360);
    if (ui::Session* s = ui::Session::current()) s->setFocus(&newPassword);
    return;
  }

  // Refused before anything changes, so the typing stays on screen.
  if (core::passwordHasBlankEdges(newPassword.Text)) {
    dm.ov_ShowSweetAlert(m.MSG_WARNING, m.MSG_PASSWORD_BLANK_EDGES, "warning", nullptr, "", "");
    if (ui::Session* s = ui::Session::current()) s->setFocus(&newPassword);
    return;
  }
  // Told whether a password was typed; a refusal returns with the record still in edit.
  if (!ov_MayStoreUser(!newPassword.Text.empty())) return;

  const bool noDigest = base::trim(digest.AsString()).empty();
  // The field gets "[[valid:pass]]" when there is neither a stored digest nor a typed password, or
  // when an insert has none typed; otherwise the hint is cleared.
  newPassword.Hint =
      (noDigest && newPassword.Text.empty()) || (status == "I" && newPassword.Text.empty())
          ? "[[valid:pass]]"
          : "";
  // The digest is worked out here and written to the record only: it never
  // passes through a session text another screen could show.
  if (!newPassword.Text.empty()) {
    // The digest is of the login followed by the password: "ana" with "x1" hashes "anax1"; it is
    // written only when it differs, so retyping the same password leaves the field as it was.
    const std::string newDigest = dm.ov_GetMD5(login + newPassword.Text);
    if (digest.AsString() != newDigest) digest.SetAsString(newDigest);
  }

  const std::string state = sqlMaster.State() == data::DataSetState::dsInsert ? "I" : "E";
  // Starts at -1 so the steps below run only when the base save sets it to 0.
  m.varI_ApplyUpdateErrors = -1;
  TfrmBaseCRUD::btnSaveRegClick(sender);
  if (ov_Editing() || m.varI_ApplyUpdateErrors != 0) return;
  newPassword.Text.clear();

  const std::string code = ov_RecordCode();
  const auto codeNumber = base::parseInt(code);
  if (codeNumber) {
    // Links added before the user had a code carry another codiuser; each such row is given the
    // saved code before the links are applied.
    for (USUARIOS_EMPRESA.First(); !USUARIOS_EMPRESA.Eof(); USUARIOS_EMPRESA.Next()) {
      if (USUARIOS_EMPRESA.FieldByName("codiuser").AsInteger() == *codeNumber) continue;
      USUARIOS_EMPRESA.Edit();
      USUARIOS_EMPRESA.FieldByName("codiuser").SetAsInteger(*codeNumber);
      USUARIOS_EMPRESA.Post();
    }
  }
  // A failed apply stops here, before the avatar and the permissions.
  if (!ov_ApplyCompanyLinks()) return;

  // When the saved user is the one logged in, the session's avatar and the main form's picture
  // follow the record.
  if (codeNumber && *codeNumber == m.varI_User) {
    m.varC_User_Avatar = sqlMaster.FieldByName("avatar").AsString();
    if (auto* main = core::sessionRoot(ui::Session::current(), "MainForm"))
      if (auto* picture = dynamic_cast<ui::Label*>(main->FindComponent("imgUser")))
        picture->Caption = shell::userPictureHtml(m.varC_User_Avatar, photoFolder());
  }

  // The permissions are saved after the links and before the question, with the same code.
  if (!ov_SavePermissions(code)) return;

  // The question is asked only after an insert and only when the option is on.
  if (base::trim(stateEdit("ed_AskNewRec_AfterPost").Text) == "true" && state == "I") {
    dm.ov_ShowYesNo(m.MSG_CONTINUE_REGISTERING, 360, 360);
    if (m.varB_Yes) {
      // Yes starts the next new record right away, without going back to the list.
      btnNewRegClick(nullptr);
      return;
    }
    // The question's window took the focus from Save, which is gone with
    // the record: the list the screen goes back to takes it.
    ov_ShowSearchTab();
    if (ui::Session* s = ui::Session::current()) s->setFocus(&part<ui::Control>("dbgSearchCRUD"));
    return;
  }
  // After an edit, or when the option is off, the screen goes back to the list.
  ov_ShowSearchTab();
}

void TfrmCadUSUARIOS::btnDeleteRegClick(ui::Component* sender) {
  core::Tmm& m = *core::mm();
  // Refused before the question is asked; the delete itself checks again.
  const data::Field* key = sqlSearchMaster.Active() && !sqlSearchMaster.IsEmpty()
                               ? sqlSearchMaster.FindField("codigo")
                               : nullptr;
  // Without a row or a code the check is left to the delete hook.
  if (key && !key->IsNull() && !ov_MayDeleteUser(key->AsInteger())) {
    m.varB_OperationProcessed = false;
    return;
  }
  TfrmBaseCRUD::btnDeleteRegClick(sender);
  // Stops when the base delete was refused or cancelled, including by the hook's EAbort.
  if (!m.varB_OperationProcessed) return;
  // The links went with the user; this only reports what might be left.
  const auto code = base::parseInt(base::trim(stateEdit("ed_OldPKValue").Text));
  if (!code) return;
  core::tdm_ov& dm = *core::dm_ov();
  // The message joins the support text, this screen's line and the last error message, separated
  // by blank lines.
  if (!dm.ov_DeleteRecord("usuarios_empresa", " where codiuser = :codiuser", {std::int64_t{*code}}))
    dm.ov_ShowError(
        m.MSG_CONTACT_SUPPORT + "<br><br>" + cMSG_COMPANY_DELETE + "<br><br>" + m.varC_LastErrorMsg,
        360, 360);
}

void TfrmCadUSUARIOS::btnAddCompanyClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  // Links change only while editing, with the company list non-empty and the links open; the
  // company added is the list's current row.
  if (!ov_Editing() || !EMPRESAS.Active() || EMPRESAS.IsEmpty() || !USUARIOS_EMPRESA.Active())
    return;
  const std::int64_t company = EMPRESAS.FieldByName("codigo").AsInteger();
  const auto code = base::parseInt(ov_RecordCode());
  if (!code || !ov_MayChangeCompanyLinks(company)) return;
  // A company already linked is not added twice; its name is HTML-escaped before it goes into the
  // warning.
  if (USUARIOS_EMPRESA.Locate("codiemp", {company})) {
    dm.ov_ShowSweetAlert(m.MSG_WARNING,
                         "A empresa " +
                             base::htmlEscape(EMPRESAS.FieldByName("empresa").AsString()) +
                             " já está vinculada a este usuário.",
                         "warning", nullptr, "", "");
    return;
  }
  const std::string companyName = EMPRESAS.FieldByName("empresa").AsString();
  USUARIOS_EMPRESA.Append();
  USUARIOS_EMPRESA.FieldByName("codiuser").SetAsInteger(*code);
  USUARIOS_EMPRESA.FieldByName("codiemp").SetAsInteger(company);
  data::Field& shown = USUARIOS_EMPRESA.FieldByName("empresa");
  // The joined description comes read-only from the query, so it is made writable to show the new
  // row's name in the grid.
  shown.SetReadOnly(false);
  shown.SetAsString(companyName);
  USUARIOS_EMPRESA.Post();
  // An existing user's links are stored at once; a new user's wait for Save.
  if (base::trim(stateEdit("ed_Table_Status").Text) == "E") {
    ov_ApplyCompanyLinks();
    ov_ReopenCompanyLinks();
  }
}

void TfrmCadUSUARIOS::btnDelCompanyClick(ui::Component*) {
  ov_CloseLookUpLite();
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (!ov_Editing() || !USUARIOS_EMPRESA.Active() || USUARIOS_EMPRESA.IsEmpty()) return;
  // The row selected is the link removed, whichever row the event named.
  if (!ov_MayChangeCompanyLinks(USUARIOS_EMPRESA.FieldByName("codiemp").AsInteger())) return;
  // The last link is never removed: with one row left a warning is shown and nothing changes.
  if (USUARIOS_EMPRESA.RecordCount() == 1) {
    dm.ov_ShowSweetAlert(m.MSG_WARNING, "Almost one company must be registered!", "warning",
                         nullptr, "", "");
    return;
  }
  USUARIOS_EMPRESA.Delete();
  if (base::trim(stateEdit("ed_Table_Status").Text) == "E") {
    ov_ApplyCompanyLinks();
    ov_ReopenCompanyLinks();
  }
}

void TfrmCadUSUARIOS::btnLoadImgClick(ui::Component*) {
  ov_CloseLookUpLite();
  if (!ov_Editing()) return;
  auto& upload = part<ui::FileUpload>("uniFileUp");
  // Received into the session's own cache folder: only a checked picture
  // reaches the photo folder, under the name the server gives it.
  upload.TargetFolder.clear();
  // Only PNG is offered, up to kUserPhotoMaxBytes.
  upload.Filter = "image/png,.png";
  upload.MaxAllowedSize = kUserPhotoMaxBytes;
  // If the photo folder cannot be made, no upload window opens.
  if (core::dm_ov()->ov_ForceDirectories(photoFolder())) upload.Execute();
}

void TfrmCadUSUARIOS::uniFileUpCompleted(ui::Component*, ui::EventArgs& args) {
  core::tdm_ov& dm = *core::dm_ov();
  // The received file is removed on every failure path below, so refused uploads are not left on
  // disk.
  const std::filesystem::path received = args.param("path");
  auto discard = [&] {
    std::error_code ignored;
    std::filesystem::remove(received, ignored);
  };
  const auto code = base::parseInt(ov_RecordCode());
  // An upload that ends after the record left editing, or while it has no numeric code, is
  // dropped.
  if (!ov_Editing() || !code) {
    discard();
    return;
  }
  if (const std::string refusal = ov_CheckUserPhoto(received); !refusal.empty()) {
    discard();
    dm.ov_ShowError(base::htmlEscape(refusal), 360, 360);
    return;
  }
  try {
    // The file name the server gives is what goes into the avatar field; the stored avatar reaches
    // the database only when the record is saved.
    const std::filesystem::path stored = ov_StoreUserPhoto(received, photoFolder(), *code);
    part<ui::Image>("imgUser").LoadFromFile(stored.string());
    sqlMaster.FieldByName("avatar").SetAsString(std::string(shell::kUserPicturesUrl) +
                                                stored.filename().string());
  } catch (const std::exception& e) {
    discard();
    base::logLine(std::string(">>> users screen photo: ") + e.what());
    dm.ov_ShowError(base::htmlEscape(e.what()), 360, 360);
  }
}

void TfrmCadUSUARIOS::dbgUsersCompany_AccessDrawColumnCell(ui::Component* sender, ui::EventArgs&) {
  auto& grid = static_cast<ui::DBGrid&>(*sender);
  // Both company grids use this same drawing, passing the column being drawn and its cell
  // attributes to the data module.
  core::dm_ov()->ov_GridDrawCell(sender, 0, 0, grid.DrawingColumn(), grid.CellAttribs());
}

void TfrmCadUSUARIOS::dbgCompaniesDrawColumnCell(ui::Component* sender, ui::EventArgs& args) {
  dbgUsersCompany_AccessDrawColumnCell(sender, args);
}

void registerUsersScreen() {
  static std::once_flag once;
  // call_once keeps both registrations to a single run, even when several sessions call this at
  // the same time.
  std::call_once(once, [] {
    registerUsersScreenForm();
    ui::RegisterClass(TfrmCadUSUARIOS::staticClassInfo());
  });
}

}  // namespace records
