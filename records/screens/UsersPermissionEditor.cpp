// The users screen's permission editor: one block of switches per menu
// option with permission entries, built from the side menu's permission
// lines when the screen is made; switch j of a block edits position j of
// the option's permission string, which a hidden edit "edpermission_" +
// column holds while the user is edited. Save stores the strings scrambled
// in the user's usuarios_restricoes row (inserted when the user has none)
// and in the rows of every user linked to this one as its group.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/DatabaseFailure.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "core/StoredFlags.h"
#include "core/WebUtilities.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/data/SqlText.h"
#include "platform/ui/Controls.h"
#include "records/screens/PermissionStrings.h"
#include "records/screens/UserEditRights.h"
#include "records/screens/UsersScreen.h"
#include "toolkit/RunTimeBlocks.h"

namespace records {

namespace {

// Name prefixes for the editor's hidden string edits and its switches. The column name follows the
// prefix, and a switch name also ends in its two-digit position.
constexpr std::string_view kPermissionEditPrefix = "edpermission_";
constexpr std::string_view kSwitchPrefix = "edswt_";
// The users option's entries "Cfg.Permis.: MASTER" and "Cfg.Permis.: ALL".
constexpr int kMasterButtonPosition = 5;
constexpr int kTotalButtonPosition = 6;

// Pads 1 to 9 with a zero: 3 gives "03" and 12 gives "12". Switch names rely on the last two
// characters being the position.
std::string twoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// The prefix may appear anywhere in the lower-cased name, and only edits count.
bool isPermissionEdit(const ui::Component& c) {
  return dynamic_cast<const ui::Edit*>(&c) &&
         base::asciiLower(c.Name).find(kPermissionEditPrefix) != std::string::npos;
}

// Switches are labels whose lower-cased name starts with the switch prefix.
bool isSwitch(const ui::Component& c) {
  return dynamic_cast<const ui::Label*>(&c) && base::asciiLower(c.Name).starts_with(kSwitchPrefix);
}

// The position a switch edits: the last two characters of its name.
int switchPosition(const std::string& name) {
  // "edswt_col03" gives 3. A name shorter than two characters, or whose last two characters do not
  // parse, gives 0, which every caller rejects as a position.
  return name.size() < 2 ? 0 : base::parseInt(name.substr(name.size() - 2)).value_or(0);
}

// The two per-language messages: the heading for a failed permission save, and the missing-column
// error, whose %s is replaced by the column.
struct PermissionTexts {
  const char* registerError;
  const char* missingColumn;
};

// Any language without a case here gets two empty texts.
PermissionTexts permissionTextsFor(core::TOVLanguagesType language) {
  switch (language) {
    case core::ltpt_BR:
      return {"CADASTRO DE PERMISSIONAMENTO DE USUÁRIO",
              "O campo %s não existe na tabela USUARIOS_RESTRICOES !"};
    case core::lten_US:
    case core::lten_GB:
    case core::ltzn_CH:
    case core::ltin_ID:
    case core::ltth_TH:
    case core::lthi_IN:
      return {"USER PERMISSIONING REGISTRATION",
              "The field %s does not exist in the RESTRICTES table!"};
    case core::ltes_ES:
      return {"REGISTRO DE PERMISO DE USUARIO", "¡El campo %s no existe en la tabla RESTRICTES!"};
    case core::ltfr_FR:
      return {"ENREGISTREMENT D'AUTORISATION D'UTILISATEUR",
              "Le champ %s n'existe pas dans la table USUARIOS_RESTRICOES !"};
    case core::ltde_DE:
      return {"BENUTZERBERECHTIGUNG REGISTRIERUNG",
              "Das Feld %s existiert nicht in der Tabelle USUARIOS_RESTRICOES !"};
    case core::ltit_IT:
      return {"REGISTRAZIONE AUTORIZZAZIONE UTENTE",
              "Il campo %s non esiste nella tabella USUARIOS_RESTRICOES!"};
    case core::lttr_TR:
      return {"KULLANICI İZNİ KAYDI", "%s alanı USUARIOS_RESTRICOES tablosunda mevcut değil!"};
    case core::ltru_RU:
      return {"РЕГИСТРАЦИЯ РАЗРЕШЕНИЯ ПОЛЬЗОВАТЕЛЯ", "Поле %s не существует в таблице RESTRICTES!"};
    case core::ltar_SA:
      return {"تسجيل تفويض المستخدم", "الحقل  غير موجود في الجدول ال%sمقيّد"};
    default:
      return {"", ""};
  }
}

// A transaction of the session connection, rolled back unless committed.
class PermissionTransaction {
 public:
  // The transaction starts in the constructor. The destructor rolls it back unless commit ran, so
  // an exception between the two leaves none of the member rows written.
  explicit PermissionTransaction(data::Connection& connection) : connection_(connection) {
    connection_.StartTransaction();
  }
  ~PermissionTransaction() {
    if (done_) return;
    // A failing rollback is logged rather than thrown, because it runs in a destructor and
    // possibly during stack unwinding.
    try {
      connection_.Rollback();
    } catch (const std::exception& e) {
      base::logLine(std::string(">>> permission rollback: ") + e.what());
    }
  }
  PermissionTransaction(const PermissionTransaction&) = delete;
  PermissionTransaction& operator=(const PermissionTransaction&) = delete;
  // done_ is set only after Commit returns, so a Commit that throws still gets a rollback attempt.
  void commit() {
    connection_.Commit();
    done_ = true;
  }

 private:
  data::Connection& connection_;
  bool done_ = false;
};

}  // namespace

// Fills the screen's message members for the session language. The two texts from the table above
// are set first; the other messages are Portuguese for ltpt_BR, ltpt_PT or an undefined language,
// and English otherwise.
void TfrmCadUSUARIOS::ov_SetPermissionLanguageTexts() {
  const core::TOVLanguagesType language = core::mm()->varLT_Lang;
  const PermissionTexts texts = permissionTextsFor(language);
  cMSG_BUGERROR_PERMISSION_REGISTER = texts.registerError;
  cMSG_BUGERROR_RESTRICTION_TABLE = texts.missingColumn;
  const bool portuguese =
      language == core::ltpt_BR || language == core::ltpt_PT || language == core::ltUNDEF;
  cMSG_MASTER_PERMISSION = portuguese
                               ? "Usuário MASTER: todas as permissões e acesso a todas as empresas."
                               : "MASTER user: every permission and access to every company.";
  cMSG_MASTER_ONLY =
      portuguese ? "Somente um usuário MASTER pode marcar ou desmarcar MASTER, alterar um usuário "
                   "MASTER ou trocar a senha de outro usuário. Nada foi gravado."
                 : "Only a MASTER user may set or clear MASTER, change a MASTER user or change "
                   "another user's password. Nothing was saved.";
  cMSG_COMPANY_NOT_HELD =
      portuguese ? "Você não pode vincular nem desvincular uma empresa em que você mesmo não pode "
                   "entrar."
                 : "You cannot link or unlink a company you may not enter yourself.";
  cMSG_DELETE_COMPANY_NOT_HELD =
      portuguese ? "Você não pode excluir um usuário vinculado a uma empresa em que você mesmo não "
                   "pode entrar. Nada foi excluído."
                 : "You cannot delete a user linked to a company you may not enter yourself. "
                   "Nothing was deleted.";
  cMSG_GRANT_NOT_HELD = portuguese ? "Você não pode conceder uma permissão que você mesmo não "
                                     "possui: %s. Nada foi gravado."
                                   : "You cannot grant a permission you do not hold yourself: %s. "
                                     "Nothing was saved.";
}

// Builds the editor from the side menu's permission lines, from index 1 up to the smaller of the
// configured count and the list's size, and stops at the first blank line. Consecutive lines with
// the same option share one block. A new option opens a block with a header, a collapse control
// and the hidden string edit. Each line then adds a switch and its label and grows the block by 30
// pixels.
void TfrmCadUSUARIOS::ov_BuildPermissionEditor() {
  core::Tmm& m = *core::mm();
  auto* box = &part<ui::Control>("sboxPermissions");
  // A starting value for the option comparison; the first line whose option differs from it opens
  // a block.
  std::string previous = ".";
  int blocks = 0, entries = 0;
  ui::Control* block = nullptr;
  const int lines = std::min<int>(m.varI_NumMenuPermissions,
                                  static_cast<int>(m.varA_FSideMenuPermissions.size()));
  for (int i = 1; i < lines; ++i) {
    const std::string& text = m.varA_FSideMenuPermissions[static_cast<size_t>(i)];
    if (base::trim(text).empty()) break;
    const TOVPermissionLine line = ov_ParsePermissionLine(text);
    // Master lines get no switch. A column that is not a plain identifier is skipped, because its
    // name is later spliced into SQL text.
    if (line.Master || !data::IsPlainIdentifier(line.Column)) continue;

    if (line.Option != previous) {
      // Two options over one column would edit one string twice: the first
      // one's block stays the only one.
      if (FindComponent(std::string(kPermissionEditPrefix) + line.Column)) continue;
      ++blocks;
      entries = 0;
      // Blocks take odd numbers from 401 (401, 403, ...) and their headers the even number after
      // each. The closing block takes the next even number: with 2 blocks the headers are 402 and
      // 404, and the closing block is 406.
      const std::string blockName = "ovBlock" + std::to_string(400 + 2 * blocks - 1);
      block = toolkit::ov_CreateBlock(this, box, 400 + 2 * blocks - 1, 300, 60,
                                      "[[cols:xs-12 sm-12 md-12]]");
      // When the block is not made, block stays null, so this line adds no switch. previous is not
      // updated either, so the option's next line tries to open the block again.
      if (!block) continue;
      block->Left = 20;
      block->Top = i == 1 ? 20 : 190 * i;
      block->Color = base::Color{0xFFFFFF};
      block->AddCls("card-info-box-white-noshadow");
      block->AddCls("ov-z-index-2");
      ui::Control* header =
          toolkit::ov_CreateBlock(this, block, 400 + 2 * blocks, 300, 42,
                                  "[[round:t | cls:card-light |noborder-top |noborder-left ]]");
      if (header) {
        header->Align = ui::TAlign::alTop;
        auto* title = ui::make<ui::Label>(this);
        title->Name = "lb_perm" + std::to_string(i);
        title->setParent(header);
        title->Left = 10;
        title->Top = 9;
        title->Width = 200;
        title->Height = 24;
        title->AutoSize = false;
        title->TextConversionHTML = true;
        title->Caption = core::replaceAll(line.Option, "<br>", "");
        title->Hint = "[[bsh5: | cls:left-center]]";
        auto* collapse = ui::make<ui::Label>(this);
        collapse->Name = "lb_ovcollapse_" + twoDigits(blocks);
        collapse->setParent(header);
        collapse->Anchors = ui::TAnchors{false, true, true, false};
        collapse->Width = 15;
        collapse->Height = 25;
        collapse->Left = header->Width - 28;
        collapse->Top = 10;
        collapse->Hint = "[[collapse:" + blockName + " off-30 collapsed]]";
        // The head opens and closes by Enter and Space too.
        collapse->TabStop = true;
      }
      auto* edit = ui::make<ui::Edit>(this);
      edit->Name = std::string(kPermissionEditPrefix) + line.Column;
      edit->setParent(block);
      edit->Visible = false;
      // Starts all denied; Update_Swt writes the user's string here whenever a user is loaded.
      edit->Text = std::string(kPermissionPositions, '0');
      previous = line.Option;
    }
    const std::string switchName =
        std::string(kSwitchPrefix) + line.Column + twoDigits(entries + 1);
    if (!block || FindComponent(switchName)) continue;
    ++entries;
    block->Height = block->Height + 30;
    auto* label = ui::make<ui::Label>(this);
    label->Name = "lb_" + core::ReturnLetters(line.Label) + std::to_string(i);
    label->setParent(block);
    label->Left = 60;
    label->Top = 25 + 30 * entries;
    label->Font.Size = 10;
    label->Caption = line.Label;
    auto* swt = ui::make<ui::Label>(this);
    swt->Name = switchName;
    swt->setParent(block);
    swt->Left = 20;
    swt->Top = 22 + 30 * entries;
    // Stays disabled until ov_PermissionStateChange enables the switches while a record is edited.
    swt->Enabled = false;
    swt->Hint = "[[bsswt:0]]";
    // The widget pass has set the switch's Tag to its new state by then.
    swt->event("OnChange") = [this](ui::Component& sender, ui::EventArgs&) { Click_Swt(&sender); };
  }
  // A white closing block after the last option's block.
  if (auto* closing = toolkit::ov_CreateBlock(this, box, 402 + 2 * blocks, 300, 15,
                                              "[[cols:xs-12 sm-12 md-12]]"))
    closing->Color = base::Color{0xFFFFFF};
}

// Loads user pCode's stored restriction row into memUsersPermissionsEdit and shows it. It rebuilds
// varA_Permissions from the hidden edits, unscrambles each column's stored value into its edit,
// and sets each switch from its position. Returns false, after showing why, when the row cannot be
// read or a column is missing from the table.
bool TfrmCadUSUARIOS::Update_Swt(const std::string& pCode, bool pNewUser) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (const data::Field* name = sqlMaster.Active() ? sqlMaster.FindField("nome") : nullptr)
    c_UserName = name->AsString();

  dm.memUsersPermissionsEdit.Close();
  const std::int64_t code = base::parseInt(base::trim(pCode)).value_or(0);
  data::MemTable* rows = dm.ov_GetRecord(
      true, false, " select *  from usuarios_restricoes  where codiuser = :codiuser", {code});
  if (!rows) {
    dm.ov_ShowSweetAlert(m.MSG_INFO, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    return false;
  }
  dm.memUsersPermissionsEdit.CopyDataSet(*rows);
  data::MemTable& row = dm.memUsersPermissionsEdit;
  row.First();
  // When no row is stored yet, every column reads as an empty value.
  const bool stored = !row.IsEmpty();

  varA_Permissions.clear();
  // The column list is rebuilt from the hidden edits the editor made, in owned-component order;
  // the save walks this same list.
  for (const auto& owned : ownedComponents())
    if (isPermissionEdit(*owned)) {
      std::string column = base::asciiLower(owned->Name);
      // The column is whatever follows the prefix, lower-cased: edpermission_col gives col.
      column.erase(0, column.find(kPermissionEditPrefix) + kPermissionEditPrefix.size());
      varA_Permissions.push_back(base::trim(column));
    }
  // This is the highest index, not the count: with 3 columns it is 2, and with none it is -1.
  // ov_StorePermissionRow loops up to it inclusively.
  i_NumPermissionFields = static_cast<int>(varA_Permissions.size()) - 1;

  for (const std::string& column : varA_Permissions) {
    const data::Field* field = row.FindField(column);
    if (!field) {
      dm.ov_ShowError(core::replaceAll(cMSG_BUGERROR_RESTRICTION_TABLE, "%s", column), 360, 360);
      return false;
    }
    const std::string value = stored && !field->IsNull() ? field->AsString() : std::string();
    // A new user with no stored value starts all denied. Otherwise ov_PermissionStringOf
    // unscrambles the value under the user's code and the column.
    const std::string clear = pNewUser && value.empty()
                                  ? std::string(kPermissionPositions, '0')
                                  : ov_PermissionStringOf(value, std::to_string(code), column);
    part<ui::Edit>((std::string(kPermissionEditPrefix) + column).c_str()).Text = clear;
    for (int j = 1; j <= kPermissionPositions; ++j) {
      const std::string name = std::string(kSwitchPrefix) + column + twoDigits(j);
      // Switches are numbered from 01 without gaps, so the first missing one ends the column.
      if (!FindComponent(name)) break;
      // Character j-1 of the string drives switch j, so "0100" turns on only switch 02.
      dm.ov_SwtCheck(this, name, clear[static_cast<size_t>(j - 1)] == '1', true);
    }
  }
  return true;
}

// Applies one switch change to its column's string. The lower-cased name is split into the column
// and the two-digit position, and that position in the column's hidden edit is set from the
// switch's Tag, where 1 means on. edswt_col03 with Tag 1 grants position 3 of edpermission_col.
void TfrmCadUSUARIOS::Click_Swt(ui::Component* Sender) {
  auto* swt = dynamic_cast<ui::Label*>(Sender);
  if (!swt) return;
  varC_Object_Name = base::asciiLower(swt->Name);
  i_Pos = switchPosition(varC_Object_Name);
  // A name too short to hold the prefix and two digits, or one with no valid position, changes
  // nothing.
  if (varC_Object_Name.size() < kSwitchPrefix.size() + 2 || i_Pos < 1) return;
  c_Field = varC_Object_Name.substr(kSwitchPrefix.size(),
                                    varC_Object_Name.size() - kSwitchPrefix.size() - 2);
  c_Edit = std::string(kPermissionEditPrefix) + c_Field;
  comp_Edit = dynamic_cast<ui::Edit*>(FindComponent(c_Edit));
  comp_SwtBtn = swt;
  if (!comp_Edit) return;
  c_String = comp_Edit->Text;
  comp_Edit->Text = ov_SetPermissionPosition(c_String, i_Pos, swt->Tag == 1);
}

// Sets every string to all granted or all denied and every switch's Tag to match, then re-renders
// so the switches show the new state.
void TfrmCadUSUARIOS::ov_SetAllPermissions(bool pGranted) {
  for (const auto& owned : ownedComponents()) {
    if (isPermissionEdit(*owned))
      static_cast<ui::Edit&>(*owned).Text = std::string(kPermissionPositions, pGranted ? '1' : '0');
    else if (isSwitch(*owned))
      owned->Tag = pGranted ? 1 : 0;
  }
  core::dm_ov()->ov_BootStrapRender(this, false, nullptr);
}

void TfrmCadUSUARIOS::btnUncheckClick(ui::Component*) {
  if (!ov_Editing()) return;
  // Clearing all permissions also drops the master flag on the record.
  sqlMaster.FieldByName("master").SetAsString(core::StoredFlag(false));
  ov_SetAllPermissions(false);
}

void TfrmCadUSUARIOS::btnTotalClick(ui::Component*) {
  if (!ov_Editing()) return;
  ov_SetAllPermissions(true);
}

void TfrmCadUSUARIOS::btnMasterClick(ui::Component*) {
  if (!ov_Editing()) return;
  core::Tmm& m = *core::mm();
  // Only a master session may set the flag. A non-master save that sets it is refused again by
  // ov_MayStoreUser.
  if (!ov_SessionIsMaster()) {
    core::dm_ov()->ov_ShowSweetAlert(m.MSG_WARNING, cMSG_MASTER_ONLY, "warning", nullptr, "", "");
    return;
  }
  sqlMaster.FieldByName("master").SetAsString(core::StoredFlag(true));
  ov_SetAllPermissions(true);
  core::dm_ov()->ov_ShowSweetAlert(m.MSG_SUCCESS, cMSG_MASTER_PERMISSION, "success", nullptr, "",
                                   "");
}

void TfrmCadUSUARIOS::btnBasicClick(ui::Component*) {
  core::dm_ov()->ov_ShowMessage("In Development...", "info", 360, 360);
}

// Enables the MASTER and ALL buttons from the session's rights on this screen's option, and
// enables every switch while editing. Each switch is re-checked from its column's string, so it
// shows the string being edited.
void TfrmCadUSUARIOS::ov_PermissionStateChange(bool pEditing) {
  core::tdm_ov& dm = *core::dm_ov();
  const std::string origin = stateEdit("ed_FormOrigin_Tab").Text;
  const std::string table = base::trim(stateEdit("ed_Table_ItemSel").Text);
  auto allowed = [&](int position) {
    return pEditing && dm.ov_PermissionVerify(origin, table, position, true, false);
  };
  // MASTER needs the option's position 5 and a master session; ALL needs only position 6.
  dm.ov_ObjectEnabled(this, &part<ui::Component>("btnMaster"),
                      allowed(kMasterButtonPosition) && ov_SessionIsMaster());
  dm.ov_ObjectEnabled(this, &part<ui::Component>("btnTotal"), allowed(kTotalButtonPosition));

  // Each switch keeps showing its position of the string being edited.
  for (const auto& owned : ownedComponents()) {
    if (!isSwitch(*owned)) continue;
    const std::string name = base::asciiLower(owned->Name);
    const int position = switchPosition(name);
    const auto* edit = dynamic_cast<const ui::Edit*>(
        FindComponent(std::string(kPermissionEditPrefix) +
                      name.substr(kSwitchPrefix.size(), name.size() - kSwitchPrefix.size() - 2)));
    // A switch with no string edit, no position, or a position past the end of the string shows as
    // off.
    const bool on = edit && position >= 1 && static_cast<size_t>(position) <= edit->Text.size() &&
                    edit->Text[static_cast<size_t>(position - 1)] == '1';
    dm.ov_SwtEnabled(this, owned->Name, pEditing, false);
    dm.ov_SwtCheck(this, owned->Name, on, true);
  }
}

// The lookup pass moved this handler from the group-link edit to its search
// button, which is the sender: the search never offers the user itself.
void TfrmCadUSUARIOS::edLkpUSUARIOSClick(ui::Component* sender) {
  if (!ov_Editing()) return;
  const std::string key = base::trim(stateEdit("ed_PK").Text);
  // The key column name is spliced into the filter text, so anything that is not a plain
  // identifier stops the search. The record's code is bound as a parameter, not spliced.
  if (!data::IsPlainIdentifier(key)) return;
  const std::int64_t code = base::parseInt(ov_RecordCode()).value_or(0);
  core::dm_ov()->ov_LookUpSearchFilter(sender, "tab." + key + " <> :lkp_w1", "", "", "", {code});
}

// When a group user is chosen, the switches are reloaded from that user's stored strings.
// c_UserName is saved and restored around Update_Swt, which overwrites it from the record.
void TfrmCadUSUARIOS::edLkpUSUARIOSChangeValue(ui::Component*) {
  if (!ov_Editing()) return;
  const data::Field& group = sqlMaster.FieldByName("id_grupo");
  // With no group chosen, the edited strings stay as they are.
  if (group.IsNull() || base::trim(group.AsString()).empty()) return;
  // The linked user's rights show, and Save stores them for this user.
  const std::string name = c_UserName;
  Update_Swt(core::tdm_ov::ov_IntToString(group.AsInteger()));
  c_UserName = name;
}

// Builds the insert or update for pCode's usuarios_restricoes row from the hidden edits, and
// leaves the values in a_parameters in the order the statement names them. For an insert the order
// is codiuser, codiemp, then the columns; for an update it is the columns, then codiuser for the
// where clause. Returns "" when no column qualifies.
std::string TfrmCadUSUARIOS::ov_StorePermissionRow(const std::string& pCode, bool pInsert) {
  varC_SQL_Insert_Values.clear();
  varC_SQL_Update.clear();
  std::vector<data::Value> values;
  for (int i = 0; i <= i_NumPermissionFields; ++i) {
    const std::string& column = varA_Permissions[static_cast<size_t>(i)];
    const auto* edit =
        dynamic_cast<const ui::Edit*>(FindComponent(std::string(kPermissionEditPrefix) + column));
    // A column without an edit, or whose name is not a plain identifier, is left out of both the
    // text and the values, which keeps the two aligned.
    if (!edit || !data::IsPlainIdentifier(column)) continue;
    values.emplace_back(ov_StoredPermissionString(edit->Text, pCode, column));
    if (pInsert)
      varC_SQL_Insert_Values += ":" + column + " , ";
    else
      varC_SQL_Update += column + " = :" + column + " , ";
  }
  // Drops the trailing ", " left by the last column: ":a , :b , " becomes ":a , :b".
  auto cut = [](std::string& list) {
    if (list.size() >= 2) list.resize(list.size() - 2);
    list = base::trim(list);
  };
  cut(varC_SQL_Insert_Values);
  cut(varC_SQL_Update);
  const std::int64_t code = base::parseInt(base::trim(pCode)).value_or(0);
  a_parameters.clear();
  if (!varC_SQL_Insert_Values.empty()) {
    // codiemp takes the session's current company.
    a_parameters = {code, std::int64_t{core::mm()->varI_Code_Company}};
    a_parameters.insert(a_parameters.end(), values.begin(), values.end());
    const std::string list = ":codiuser , :codiemp , " + varC_SQL_Insert_Values;
    // The column list is the value list with its colons removed: ":codiuser , :codiemp , :a" gives
    // "codiuser , codiemp , a".
    return " Insert Into usuarios_restricoes  ( " + core::replaceAll(list, ":", "") + " ) " +
           " Values " + " ( " + list + " ) ";
  }
  if (!varC_SQL_Update.empty()) {
    a_parameters = values;
    a_parameters.emplace_back(code);
    return " Update usuarios_restricoes  Set " + varC_SQL_Update + " Where codiuser = :codiuser";
  }
  return {};
}

std::string TfrmCadUSUARIOS::ov_GetInsertUpdateSQL(const std::string&) {
  core::Tmm& m = *core::mm();
  // Whether the row is there decides, not the state the save started in: a
  // user without a row gets one, whatever was loaded into the editor.
  const std::string code = ov_RecordCode();
  const std::int64_t number = base::parseInt(code).value_or(0);
  m.varC_LastErrorMsg.clear();
  data::MemTable* rows = core::dm_ov()->ov_GetRecord(
      true, false, " select codiuser from usuarios_restricoes where codiuser = :codiuser",
      {number});
  // A failed read returns "" with varC_LastErrorMsg set (it was cleared above), which tells
  // ov_SavePermissions it was an error rather than nothing to store.
  if (!rows) return {};
  return ov_StorePermissionRow(code, rows->IsEmpty());
}

// The session is master when its own user row, loaded in memUsers, has a yes master flag. A closed
// or empty table counts as not master.
bool TfrmCadUSUARIOS::ov_SessionIsMaster() const {
  data::MemTable& user = core::dm_ov()->memUsers;
  return user.Active() && !user.IsEmpty() && user.FindField("master") &&
         core::StoredFlagIsYes(user.FieldByName("master").AsString());
}

// The save check for a non-master session. It builds a TOVUserEdit from the record and from fresh
// reads of the stored user and its group members, and refuses when ov_UserEditNeedsMaster says so.
// It then refuses any permission position the edited strings would grant, to the user or to a
// group member, beyond what that user had and what the editor holds. Each refusal is logged and
// shown; a read failure shows the error and refuses.
bool TfrmCadUSUARIOS::ov_MayStoreUser(bool pPasswordTyped) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (ov_SessionIsMaster()) return true;
  auto refuse = [&](const std::string& text) {
    base::logLine(">>> users screen: user " + std::to_string(m.varI_User) +
                  " refused saving user " + ov_RecordCode() + ": " + text);
    dm.ov_ShowSweetAlert(m.MSG_WARNING, text, "warning", nullptr, "", "");
    return false;
  };
  auto readError = [&] {
    dm.ov_ShowSweetAlert(m.MSG_ERROR, m.varC_LastErrorMsg, "warning", nullptr, "", "");
    return false;
  };
  const bool inserting = sqlMaster.State() == data::DataSetState::dsInsert;
  const std::int64_t code = base::parseInt(ov_RecordCode()).value_or(0);
  auto isMaster = [](const data::Field& flag) { return core::StoredFlagIsYes(flag.AsString()); };

  TOVUserEdit edit;
  edit.Inserting = inserting;
  // A new record is never the editor's own, even when the codes match.
  edit.OwnRecord = !inserting && code == m.varI_User;
  edit.SavesMaster = isMaster(sqlMaster.FieldByName("master"));
  edit.PasswordTyped = pPasswordTyped;
  // The stored user and the users of its group, read afresh: the screen's
  // copy may be older than the database.
  std::vector<std::int64_t> group;
  if (!inserting) {
    data::MemTable* stored =
        dm.ov_GetRecord(true, false, " select master from usuarios where codigo = :codigo", {code});
    if (!stored) return readError();
    // No stored row counts as not master.
    edit.WasMaster = !stored->IsEmpty() && isMaster(stored->FieldByName("master"));
    data::MemTable* members = dm.ov_GetRecord(
        true, true, " select codigo, master from usuarios where id_grupo = :id_grupo", {code});
    if (!members) return readError();
    for (members->First(); !members->Eof(); members->Next()) {
      group.push_back(members->FieldByName("codigo").AsInteger());
      // A single master among the group members is enough to need a master editor, because the
      // save rewrites their rights.
      edit.TouchesMaster = edit.TouchesMaster || isMaster(members->FieldByName("master"));
    }
  }
  if (ov_UserEditNeedsMaster(edit)) return refuse(cMSG_MASTER_ONLY);

  // Each user whose strings the save writes may gain only what the editor
  // holds; what it already had stays.
  auto stringsOf = [&](data::MemTable& row, std::int64_t user) {
    std::map<std::string, std::string> clear;
    row.First();
    for (const std::string& column : varA_Permissions) {
      const data::Field* field = row.IsEmpty() ? nullptr : row.FindField(column);
      clear[column] =
          ov_PermissionStringOf(field && !field->IsNull() ? field->AsString() : std::string(),
                                std::to_string(user), column);
    }
    return clear;
  };
  // The editor's own strings come from the session's loaded rights, which ov_SavePermissions
  // reloads whenever the session user's rights are written.
  const auto own = stringsOf(dm.memUsersPermissions, m.varI_User);
  // The first position the editor's strings grant beyond a user's before
  // and the editor's own, as "COLUMN (position)"; "" when none.
  auto grantBeyondOwn = [&](const std::map<std::string, std::string>& before) {
    for (const std::string& column : varA_Permissions) {
      const auto* strings =
          dynamic_cast<const ui::Edit*>(FindComponent(std::string(kPermissionEditPrefix) + column));
      const auto had = before.find(column);
      if (!strings) continue;
      // Example: edited "110", user had "100", editor holds "010" finds nothing. Edited "111"
      // against the same strings finds position 3, reported as COLUMN (3).
      if (const int position = ov_GrantBeyondOwn(
              strings->Text, had == before.end() ? std::string() : had->second, own.at(column)))
        return base::asciiUpper(column) + " (" + std::to_string(position) + ")";
    }
    return std::string();
  };
  // A new user had nothing.
  std::string beyond = inserting ? grantBeyondOwn({}) : std::string();
  std::vector<std::int64_t> written = group;
  // The edited user is checked first, then its group; the first finding stops the loop.
  if (!inserting) written.insert(written.begin(), code);
  for (const std::int64_t user : written) {
    if (!beyond.empty()) break;
    data::MemTable* row = dm.ov_GetRecord(
        true, false, " select *  from usuarios_restricoes  where codiuser = :codiuser", {user});
    if (!row) return readError();
    beyond = grantBeyondOwn(stringsOf(*row, user));
  }
  if (!beyond.empty()) return refuse(core::replaceAll(cMSG_GRANT_NOT_HELD, "%s", beyond));
  return true;
}

// For a non-master session, refuses linking or unlinking company pCompany when the edited user is
// master, or when the editor is not linked to that company himself. A read failure refuses with
// its error.
bool TfrmCadUSUARIOS::ov_MayChangeCompanyLinks(std::int64_t pCompany) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (ov_SessionIsMaster()) return true;
  auto refuse = [&](const std::string& text) {
    base::logLine(">>> users screen: user " + std::to_string(m.varI_User) +
                  " refused changing the companies of user " + ov_RecordCode() + " (company " +
                  std::to_string(pCompany) + ")");
    dm.ov_ShowSweetAlert(m.MSG_WARNING, text, "warning", nullptr, "", "");
    return false;
  };
  const std::int64_t code = base::parseInt(ov_RecordCode()).value_or(0);
  data::MemTable* stored =
      dm.ov_GetRecord(true, false, " select master from usuarios where codigo = :codigo", {code});
  if (!stored) return refuse(m.varC_LastErrorMsg);
  // Only a master may change a master user's companies.
  if (!stored->IsEmpty() && core::StoredFlagIsYes(stored->FieldByName("master").AsString()))
    return refuse(cMSG_MASTER_ONLY);
  data::MemTable* own = dm.ov_GetRecord(
      true, false,
      " select codiemp from usuarios_empresa where codiuser = :codiuser and codiemp = :codiemp",
      {std::int64_t{m.varI_User}, pCompany});
  if (!own) return refuse(m.varC_LastErrorMsg);
  // An empty result means the editor has no usuarios_empresa row for that company.
  return own->IsEmpty() ? refuse(cMSG_COMPANY_NOT_HELD) : true;
}

// For a non-master session, refuses deleting user pCode when pCode is master, or when pCode is
// linked to any company the editor is not linked to. The lowest such company is named in the log.
bool TfrmCadUSUARIOS::ov_MayDeleteUser(std::int64_t pCode) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  if (ov_SessionIsMaster()) return true;
  auto refuse = [&](const std::string& why, const std::string& text) {
    base::logLine(">>> users screen: user " + std::to_string(m.varI_User) + " refused deleting " +
                  why);
    dm.ov_ShowSweetAlert(m.MSG_WARNING, text, "warning", nullptr, "", "");
    return false;
  };
  const std::string user = "user " + std::to_string(pCode);
  data::MemTable* stored =
      dm.ov_GetRecord(true, false, " select master from usuarios where codigo = :codigo", {pCode});
  if (!stored) return refuse(user, m.varC_LastErrorMsg);
  if (!stored->IsEmpty() && core::StoredFlagIsYes(stored->FieldByName("master").AsString()))
    return refuse("master " + user, cMSG_MASTER_ONLY);
  // Lists the companies pCode is linked to that the editor (:holder) is not, lowest first.
  data::MemTable* unheld = dm.ov_GetRecord(
      true, false,
      " select ue.codiemp from usuarios_empresa ue where ue.codiuser = :codiuser and not exists "
      "(select own.codiemp from usuarios_empresa own where own.codiuser = :holder and "
      "own.codiemp = ue.codiemp) order by ue.codiemp",
      {pCode, std::int64_t{m.varI_User}});
  if (!unheld) return refuse(user, m.varC_LastErrorMsg);
  if (!unheld->IsEmpty())
    return refuse(user + " (company " + unheld->FieldByName("codiemp").AsString() + ")",
                  cMSG_DELETE_COMPANY_NOT_HELD);
  return true;
}

// Stores the edited strings for the user, copies them to every user whose id_grupo is this user,
// then reloads the session's own rights if the session user was among those written. Returns false
// after showing any failure.
bool TfrmCadUSUARIOS::ov_SavePermissions(const std::string& pState) {
  core::Tmm& m = *core::mm();
  core::tdm_ov& dm = *core::dm_ov();
  auto fail = [&](const std::string& error) {
    dm.ov_ShowError(
        m.MSG_CONTACT_SUPPORT + "<br><br>" + cMSG_BUGERROR_PERMISSION_REGISTER + "<br><br>" + error,
        360, 360);
    return false;
  };
  const std::string code = ov_RecordCode();
  m.varC_SQL_GENERIC = ov_GetInsertUpdateSQL(pState);
  // An empty statement with varC_LastErrorMsg set means the read in ov_GetInsertUpdateSQL failed.
  // An empty one without it means there is no column to store.
  if (m.varC_SQL_GENERIC.empty() && !m.varC_LastErrorMsg.empty()) return fail(m.varC_LastErrorMsg);
  if (!m.varC_SQL_GENERIC.empty()) {
    // a_parameters was filled by ov_StorePermissionRow during the call above, so it matches this
    // statement.
    const std::string error = dm.ov_ExecuteQuery(true, m.varC_SQL_GENERIC, a_parameters);
    if (!error.empty()) return fail(error);
  }

  // The users linked to this one as their group take its rights, each
  // scrambled under the user's own code; those without a row get one.
  data::MemTable* members = dm.ov_GetRecord(
      true, true, " select codigo from usuarios where id_grupo = :id_grupo order by codigo",
      {base::parseInt(code).value_or(0)});
  if (!members) return fail(m.varC_LastErrorMsg);
  std::vector<std::int64_t> group;
  for (members->First(); !members->Eof(); members->Next())
    group.push_back(members->FieldByName("codigo").AsInteger());
  if (!group.empty()) {
    // The members are written on the session connection in one transaction, so either all of them
    // change or none does. The user's own row above was written before this and outside it.
    if (!dm.ov_ConnectFireDAC(m.CONFIG_DATABASE_FIREDAC, m.SQLConn, false)) return false;
    try {
      PermissionTransaction transaction(m.SQLConn);
      for (const std::int64_t member : group) {
        const bool exists = !data::IsNull(m.SQLConn.ExecSQLScalar(
            " select codiuser from usuarios_restricoes where codiuser = :codiuser", {member}));
        // ov_StorePermissionRow rebuilds the statement and a_parameters for each member, inserting
        // where the member has no row yet.
        const std::string sql = ov_StorePermissionRow(std::to_string(member), !exists);
        if (!sql.empty()) m.SQLConn.ExecSQL(sql, a_parameters);
      }
      transaction.commit();
    } catch (const std::exception& e) {
      return fail(m.MSG_BUGERROR_POST + "<br><br>" +
                  core::ov_DatabaseFailure(e, "users screen group permissions").html);
    }
  }

  // The session's own rights change at once.
  const bool own = std::to_string(m.varI_User) == code ||
                   std::find(group.begin(), group.end(), m.varI_User) != group.end();
  if (own) {
    data::MemTable* rows = dm.ov_GetRecord(
        true, false, " select *  from usuarios_restricoes  where codiuser = :codiuser",
        {std::int64_t{m.varI_User}});
    if (!rows) return fail(m.varC_LastErrorMsg);
    // The session's loaded rights are replaced by the freshly stored row, so later permission
    // checks and ov_MayStoreUser see the new strings.
    dm.memUsersPermissions.Close();
    dm.memUsersPermissions.CopyDataSet(*rows);
  }
  return true;
}

}  // namespace records
