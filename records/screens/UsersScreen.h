// TfrmCadUSUARIOS: the record screen of the users table. Besides the user's
// own columns (login name, e-mail, salesman flag, employee, master flag) it
// keeps the password as the log-in's digest, the user's photo, the
// companies the user may enter (usuarios_empresa) and the user's permission
// strings (usuarios_restricoes), which a permission editor built from the
// side menu's permission lines shows as one block of switches per menu
// option (UsersPermissionEditor.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/Query.h"
#include "records/frame/BaseRecordFrame.h"

namespace ui {
class Label;
class Edit;
}  // namespace ui

namespace records {

class TfrmCadUSUARIOS : public TfrmBaseCRUD {
 public:
  explicit TfrmCadUSUARIOS(ui::Component* owner);
  ~TfrmCadUSUARIOS() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- handlers of the user record (UsersScreen.cpp) ----
  void UniFrameCreate(ui::Component* sender);
  void btnNewRegClick(ui::Component* sender);
  void btnEditRegClick(ui::Component* sender);
  void dbgSearchCRUDDblClick(ui::Component* sender);
  void btnSaveRegClick(ui::Component* sender);
  void btnDeleteRegClick(ui::Component* sender);
  void dsMasterStateChange(ui::Component* sender);
  void sqlMasterAfterOpen();
  void btnAddCompanyClick(ui::Component* sender);
  void btnDelCompanyClick(ui::Component* sender);
  void btnLoadImgClick(ui::Component* sender);
  void uniFileUpCompleted(ui::Component* sender, ui::EventArgs& args);
  void dbgUsersCompany_AccessDrawColumnCell(ui::Component* sender, ui::EventArgs& args);
  void dbgCompaniesDrawColumnCell(ui::Component* sender, ui::EventArgs& args);

  // ---- the permission editor (UsersPermissionEditor.cpp) ----
  void btnUncheckClick(ui::Component* sender);
  void btnTotalClick(ui::Component* sender);
  void btnMasterClick(ui::Component* sender);
  void btnBasicClick(ui::Component* sender);
  void edLkpUSUARIOSClick(ui::Component* sender);
  void edLkpUSUARIOSChangeValue(ui::Component* sender);
  // A switch changed: its state goes into its position of its string.
  void Click_Swt(ui::Component* Sender);
  // Loads user pCode's permission strings into the edits and switches;
  // false when they could not be read (which was shown). A user without a
  // stored string may do everything, as the log-in's check reads it; with
  // pNewUser nothing stored means nothing allowed (a user being made).
  bool Update_Swt(const std::string& pCode, bool pNewUser = false);
  // The insert or update of the edited user's permission row; "" when the
  // editor has nothing to store. a_parameters holds its values.
  std::string ov_GetInsertUpdateSQL(const std::string& pState);

  std::vector<data::DataSet*> ownedDataSets() override;

  // ---- queries of the company links ----
  data::Query USUARIOS_EMPRESA;  // the record's companies
  data::Query EMPRESAS;          // every company

  // ---- own fields ----
  std::string cMSG_COMPANY_DELETE;
  std::string cMSG_USER_NAME_CHANGED;
  std::string c_UserName;  // the login name when the editor was last loaded
  // The permission editor's.
  std::string varC_Object_Name;
  std::string varC_SQL_Insert_Values;
  std::string varC_SQL_Update;
  std::string cMSG_MASTER_PERMISSION;
  std::string cMSG_BUGERROR_PERMISSION_REGISTER;
  std::string cMSG_BUGERROR_RESTRICTION_TABLE;
  std::string cMSG_MASTER_ONLY;
  std::string cMSG_GRANT_NOT_HELD;  // %s the option and position
  std::string cMSG_COMPANY_NOT_HELD;
  std::string cMSG_DELETE_COMPANY_NOT_HELD;
  int i_NumPermissionFields = -1;
  int i_Pos = 0;
  std::string c_String;
  std::string c_Edit;
  std::string c_Field;
  ui::Edit* comp_Edit = nullptr;
  ui::Label* comp_SwtBtn = nullptr;
  std::vector<std::string> varA_Permissions;
  std::vector<data::Value> a_parameters;

 private:
  bool freeing_ = false;
  // ---- user record steps ----
  void ov_SetLanguageTexts();
  // Whether the edited record is in edit or insert state.
  bool ov_Editing() const;
  // The record's code as text ("" without a record).
  std::string ov_RecordCode() const;
  void ov_ReopenCompanyLinks();
  // On a phone both tabs are laid out one column wide, at the screen's width.
  void ov_FitToPhone();
  // Applies the company links' pending rows; false when a row failed (shown).
  bool ov_ApplyCompanyLinks();

  // ---- permission editor steps ----
  void ov_SetPermissionLanguageTexts();
  void ov_BuildPermissionEditor();
  // Every permission edit and switch, the master flag aside, to one state.
  void ov_SetAllPermissions(bool pGranted);
  // The buttons and switches for the record's state.
  void ov_PermissionStateChange(bool pEditing);
  // Saves the edited user's permission row, refreshes the session's own
  // rights and writes the strings into every user of the group; false after
  // an error (shown).
  bool ov_SavePermissions(const std::string& pState);
  // The permission row of user pCode, inserted or updated with the editor's
  // strings scrambled under that user's code.
  std::string ov_StorePermissionRow(const std::string& pCode, bool pInsert);
  // Whether the session's user is a master.
  bool ov_SessionIsMaster() const;
  // Whether the session's user may store the edited user as the screen now
  // holds it (UserEditRights.h), pPasswordTyped telling whether a new
  // password goes with it; a refusal is shown and nothing is stored.
  bool ov_MayStoreUser(bool pPasswordTyped);
  // Whether the session's user may link the edited user to pCompany or
  // remove that link: a non-master changes no master user's links, and
  // links or unlinks only companies he may enter himself. A refusal is
  // logged and shown.
  bool ov_MayChangeCompanyLinks(std::int64_t pCompany);
  // Whether the session's user may delete user pCode: a non-master deletes
  // no master user, nor a user linked to a company he may not enter himself
  // (the links go with the user). A refusal is logged and shown.
  bool ov_MayDeleteUser(std::int64_t pCode);
};

void registerUsersScreen();

}  // namespace records
