// The service data module tdm_ov: one per session, made with the session main
// module. It carries the service routines of the program (named ov_ plus a
// verb phrase; each family lives in the folder of the subsystem that owns
// it) and the datasets, exporters, upload and alert components they work
// with. Every subsystem reaches it through dm_ov().
//
// Its creation fills the session's default user and browser data, makes the
// default company's folder tree, points uploads at the uploads folder beside
// the files folder and builds the two empty key caches.
#pragma once

#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataSetOwner.h"
#include "core/DeviceType.h"
#include "core/MaskTypes.h"
#include "core/SharedTypes.h"
#include "platform/data/DataSource.h"
#include "platform/data/MemTable.h"
#include "platform/data/Query.h"
#include "platform/ui/Forms.h"

namespace ui {
struct CellAttributes;
class ComboBox;
class DBGrid;
class DBGridColumn;
class Image;
class Control;
class FileUpload;
class Session;
class SweetAlert;
class TreeMenu;
}  // namespace ui

namespace core {

class Tmm;

// A grid exporter: the file it writes (the export itself is the data layer's).
struct TUniGridExporter {
  std::string FileExtension;
  std::string MimeType;
  std::string CharSet;
};

// The default user of a session before log-in.
inline constexpr std::string_view kDefaultUserEmail = "contato@orventaplisto.example";
inline constexpr std::string_view kDefaultCompanyName = "Vantorelle Sistemas";
inline constexpr std::string_view kDefaultCompanyDocument = "11222333000181";

// Which part of a radio option label's name ("bsrgp" + field + two-digit
// sequence + "_" + value, optionally "_db") ov_GetParamFromRGP returns.
enum TOVRGPParamType { rptSEQ = 0, rptVALUE = 1, rptFIELD = 2 };

class tdm_ov : public ui::DataModule, public DataSetOwner {
 public:
  explicit tdm_ov(ui::Component* owner);
  ~tdm_ov() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- creation and the session defaults ----
  void DataModuleCreate(ui::Component* sender);
  void ov_GetDefaultUserInfo();
  void ov_GetDefaultBrowserInfo();
  // Sets the company folder fields of the session for a registration number
  // and, when asked, makes the folders.
  void ov_GetDefaultPaths(bool createFolders, const std::string& registrationNumber);
  // Builds memPK and memGridPK when they hold no row: open, empty, ordered
  // by their key.
  void createKeyCaches();
  // Whether the creation handler has run.
  bool created() const { return created_; }

  // ---- routines the session main module's handlers call ----
  // Reads the configuration file into the session; returns the stored
  // log-in background counter plus 1.
  int ov_LoadConfig();
  // Sets the session's platform kinds and device flags.
  std::string ov_GetDeviceType();
  // Loads a theme ("" is the active one) and the layout settings into the
  // session, sets its formats in its language and rebuilds the server-wide
  // style sheet (Themes.h).
  void ov_LoadTheme(const std::string& themeName);
  // Writes the session's colours into a theme ("" is "default") and its
  // layout and font settings into the configuration file.
  void ov_SaveTheme(const std::string& themeName);
  // Closes the datasets of a module or screen (sqlSearchMaster only with
  // closeAll) and, with closeConnections, its connections.
  void ov_CloseQuerys(ui::Component* root, bool closeAll, bool closeConnections);

  // ---- database connection ----
  // Configures pConn for kind pDBType when the kind or the connection changed
  // since the last set-up (or DATABASE_ACTIVE was emptied), then opens it when
  // it is closed; returns whether it is open. A failure is shown to the user;
  // once logged in it then stops the action silently. pSW has no effect.
  bool ov_ConnectFireDAC(const std::string& pDBType, data::Connection& pConn, bool pSW);
  // The session's first connection (log-in, registration, password reset):
  // sets it up afresh; the result also goes to varB_OperationProcessed.
  bool ov_ProcessFirstConnection(bool pSW);
  // The pooled definition the session connection was last opened under; ""
  // when it was opened with its own parameter list.
  std::string SQLConnConnectionDefName;

  // ---- SQL catalogue and primary keys ----
  // The SQL text, keyword or value of kind pDBType for key pDefinition (see
  // SqlCatalogue.h); pIni and pEnd have no effect, pS1 is cmd_concat's list.
  std::string ov_GetSQL(const std::string& pDBType, const std::string& pDefinition, int pIni,
                        int pEnd, const std::string& pS1);
  // The lower-cased key column of a table (the first of a compound key, the
  // last for the tables of ARRAY_PK_PRIOR), cached in memPK per table name as
  // asked; key columns also go to memGridPK.
  std::string ov_GetPrimaryKey(const std::string& pTable);

  // ---- query helpers (the pIsFireDac arguments have no effect) ----
  // Opens a query after connecting; a failure is reported, logged and, once
  // logged in, stops the action silently; before log-in the result is false.
  bool ov_OpenQuery(data::Query& pQry, bool pSW);
  // All rows or the first row of a statement, copied into memRecords; null on
  // failure, with the reason in varC_LastErrorMsg.
  data::MemTable* ov_GetRecord(bool pIsFireDac, bool pAll, const std::string& pSql);
  // The same with values bound to the statement's parameters, in order.
  data::MemTable* ov_GetRecord(bool pIsFireDac, bool pAll, const std::string& pSql,
                               const std::vector<data::Value>& pParams);
  // Runs a statement with parameters (by position) in a transaction; "" on
  // success, else the message for the user.
  std::string ov_ExecuteQuery(bool pIsFireDac, const std::string& pQry,
                              const std::vector<data::Value>& pParams);
  int ov_GetTotRecords(bool pIsFireDac, const std::string& pTable, const std::string& pWhere);
  int ov_GetNextID(bool pIsFireDac, const std::string& pTable, const std::string& pField,
                   const std::string& pWhere);
  bool ov_FieldExists(bool pIsFireDac, const std::string& pField, const std::string& pTable);
  bool ov_TableExists(bool pIsFireDac, const std::string& pTable);
  // One field of one row: pWhere "1" the first row, "" or "0" the last, any
  // other text a condition. pField may be "expression#alias". Null when
  // nothing was read.
  data::Value ov_GetFIELD(bool pIsFireDac, const std::string& pField, const std::string& pTable,
                          const std::string& pWhere);
  // Fills a combo box with a column's values (pWhere carries its own
  // " where "), or with the files of folder pFiles of types pWhere.
  void ov_FillComboBox(ui::ComboBox* pCbx, const std::string& pTable, const std::string& pField,
                       const std::string& pWhere, const std::string& pFiles);
  // Stores the picture an image shows in a blob column of the rows of
  // pWhere (" where ..."); an empty pWhere stores nothing.
  bool ov_SaveBlobImg(ui::Image* pImg, bool pPng, const std::string& pTable,
                      const std::string& pField, const std::string& pWhere);
  bool ov_LoadBlobImg(ui::Image* pImg, bool pPng, data::Query& pQuery, const std::string& pField);
  // Reports the rows whose cached updates failed, then cancels the updates.
  void ov_ApplyUpdatesError(data::Query& pQry, int pErrors, const std::string& pMessage);
  // Writes an exception to the server log and keeps what a user may be told
  // of it in varC_LastErrorMsg (see ov_DatabaseFailure).
  void ov_ErrorLog(const std::exception& E);

  // ---- interface helpers: act on the browser or on the component tree ----
  // Scripts go out with the answer to the current event; every text placed
  // in a script is JSON-encoded.

  // Focuses a control in the browser a moment after the answer is applied. A
  // component without a script name shows an error and sends nothing.
  void ov_SetFocus(ui::Component* pObj);
  // Opens a link in a browser window or tab (pTarget "_blank", "_self", ...);
  // on iOS the call waits for a zero-delay timeout.
  void ov_OpenLink(std::string_view pLink, std::string_view pTarget);
  // Writes a line to the browser's console.
  void ov_ConsoleLog(std::string_view pText);
  // Enables or disables the component of pObj's name among those pContainer
  // owns; one that is enabled also loses the CSS class "disabled" in the
  // browser. Nothing happens when the container has no such control.
  void ov_ObjectEnabled(ui::Component* pContainer, const ui::Component* pObj, bool pEnabled);
  // Whether the session owns a form, frame or module of that name (case
  // ignored).
  bool ov_ObjectExists(std::string_view pName);
  // Makes a folder and its missing parents; false (after an error message)
  // when that fails.
  bool ov_ForceDirectories(const std::string& pPath);
  // The 1-based position of the first entry that begins with pText (case
  // counts); 0 when none does or pText is empty.
  static int ov_GetIndexFromArray(std::string_view pText, std::span<const std::string_view> pArray);
  static int ov_GetIndexFromArray(std::string_view pText, std::span<const std::string> pArray);
  static std::string ov_IntToString(long long pValue);
  // The browser element id and the browser object name of a control or form;
  // "" for a component without one.
  static std::string ov_GetJSID(const ui::Component* pObj);
  static std::string ov_GetJSName(const ui::Component* pObj);
  // A control's position in the page: its Left and Top plus those of every
  // parent up to the top-level form.
  struct TObjPosition {
    int Left = 0;
    int Top = 0;
  };
  static TObjPosition ov_GetObjParent(const ui::Component* pForm, const ui::Control* pObj);
  // A script that follows browser resizes for the form or frame named
  // pFormName (with pCenter a form's window is kept centred and the main
  // screen is told the new size); returned, not sent. "" when there is no
  // such form or frame.
  std::string ov_OnResize(std::string_view pFormName, bool pCenter);
  // Asks the public postal-code service for a Brazilian postal code (CEP)
  // from the browser; the answer comes back to the main screen's HTML frame
  // as the event "_DadosCep" (or "_DadosCepErro"), naming the requesting
  // screen, the query and the kind of address. A code without digits sends
  // nothing.
  void ov_SearchPostalCodeCEP(std::string_view pCEP, std::string_view pTipoCEP,
                              const data::DataSet* pQuery, std::string_view pFormName);

  // ---- layout (the layout toolkit builds these) ----
  // The layout pass of a form or frame (the main screen when pFrame is null):
  // widget pass, alignment, block grid, scroll to top.
  void ov_ResizeBlocks(ui::Component* pFrame, bool pRunBSRender, bool pRunAlignment,
                       bool pScrollTop);
  // Refreshes the device and orientation flags; returns the docked side-menu
  // panel or null.
  ui::Control* ov_ScreenUpdate(bool pMainMenuExists);
  // The passes with the session's theme values and tab range.
  void ov_RenderControls(ui::Component* pForm, ui::Component* pOnlyThisObj);
  void ov_AdjustEditColors(ui::Component* pForm);
  void ov_BootStrapRender(ui::Component* pForm, bool pUpdateDBFields, ui::Component* pOnlyThisObj);
  // Frees the picture an image control shows.
  void ov_BitmapClear(ui::Image* pImgObj);

  // ---- tabs of the main screen (the application shell builds these) ----
  // Closes tab pTabName of page control pPgCtrlName on pForm, unless the
  // screen in it is editing a record (then it says so); true when the tab
  // stays open.
  bool ov_CloseTab(ui::Component* pForm, const std::string& pPgCtrlName,
                   const std::string& pTabName);
  // The name of the screen in the main page control's active tab; "" when
  // there is no main page control.
  std::string ov_GetActiveFormFrameNameInMainTab();

  // ---- check boxes, switches and radio options (the layout toolkit builds
  // these) ----
  // A widget's checked state is its label's Tag: 1 checked; radio options
  // also 999 (check) and -999 (clear) at the next render, -1 not yet
  // rendered. pObj names the label among pFrame's components (case ignored);
  // nothing happens without one. With pRender the label is rendered again,
  // following its bound field.
  void ov_ChkCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  void ov_SwtCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  void ov_RgpCheck(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  void ov_ChkEnabled(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  void ov_SwtEnabled(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  void ov_RgpEnabled(ui::Component* pFrame, std::string_view pObj, bool pState, bool pRender);
  // Marks the bound radio options of pFrame ("_db") as not yet rendered.
  void ov_RgpInitialize(ui::Component* pFrame);
  static long long ov_GetTagFromChk(const ui::Component* pLabel);
  static std::string ov_GetParamFromRGP(std::string_view pName, TOVRGPParamType pParam);
  // The sequence number (0 when none) and the lower-cased value ("" when
  // none) of the checked option of pLabel's group; a broken group is shown
  // to the user and stops the action silently.
  int ov_GetItemIndexFromRgp(const ui::Component* pLabel);
  std::string ov_GetValueFromRgp(const ui::Component* pLabel);

  // ---- layout toolkit: the edit buttons' clicks and the edit masks ----
  // Clicks of the link, dial and mail buttons that the control pass puts
  // beside edits; each finds its address in the button's hint or edit.
  void DynamicOnClickLink(ui::Component* sender);
  void DynamicOnClickDial(ui::Component* sender);
  void DynamicOnClickMail(ui::Component* sender);
  // The "mask:" directive of every edit and date picker pForm owns.
  void ov_ApplyEditMasks(ui::Component* pForm);
  // Sets (or with mtUNMASK removes) one edit's browser input mask; a
  // non-empty pCustomMask is the pattern itself.
  void ov_MaskAdjust(ui::Component* pDbEdit, TOVMaskType pMaskType, std::string_view pCustomMask);

  // ---- grid services (record maintenance builds these) ----
  // The draw-cell handler every data grid's own draw event forwards to: it
  // reads the grid's column directive list ("fieldmasks:") once, keeps it in
  // the hint behind a marker, hides audit and key columns and applies the
  // column's entry to the column, its field and the cell. ACol and ARow are
  // not used.
  void ov_GridDrawCell(ui::Component* Sender, int ACol, int ARow, ui::DBGridColumn* Column,
                       ui::CellAttributes& Attribs);
  // Locks column pColumn of pGrid (it stays in place when the grid scrolls
  // sideways).
  void ov_GridColumnLock(ui::DBGrid* pGrid, int pColumn);
  // A get-text hook for a field (data::Field::OnGetText): postal codes, tax
  // numbers and phones shown through their masks, sites and e-mail addresses
  // in lower case, numbers in the session's number format.
  void ov_GridFieldGetText(const data::Field& Sender, std::string& Text, bool DisplayText);
  // A search-field item ("tab.nome", "tab.Email as Login", "código"): the
  // field name (pAlias) or the expression to filter on.
  std::string ov_ExtractFieldNameFromSearchItem(const std::string& pItem, bool pAlias);
  // Sends every row of the grid's dataset as a download "DataExport-" +
  // "yyyymmdd_hhmmss" of kind pType, in the columns the search grid shows.
  void ov_DBGridExport(ui::DBGrid* pGrid, TOVExportType pType);
  // Orders the grid's dataset on one field (Dir true: ascending).
  void ov_GridSortColumn(ui::DBGrid* pGrid, const std::string& FieldName, bool Dir);

  // ---- grid page bar: the handlers its controls are bound to and the
  // routines they run (the layout toolkit builds the bar) ----
  // The bar of grid G is made of controls of G's owner named by a prefix and
  // G's name ("edPageNumber_" + G, "labPageCurrPage_" + G, ...); a handler
  // finds G by the text after the first "_" of its sender's name and does
  // nothing without it. The page edit shows the current page, the count
  // label " - " + the page count.
  // Hides the platform's own paging toolbar of a data grid.
  void ov_DBGridHidePaginationBar(ui::Component* pGrid);
  // Enables first and prior when page iPageNumber is above 1, next and last
  // when it is below iCurrPage pages; -1 reads the number from the bar.
  void ov_GridPaginatorUpdateControls(ui::Component* pGrid, int iPageNumber, int iCurrPage);
  void ov_GridPaginatorFirst(ui::Component* pGrid);
  void ov_GridPaginatorPrior(ui::Component* pGrid);
  void ov_GridPaginatorNext(ui::Component* pGrid);
  void ov_GridPaginatorLast(ui::Component* pGrid);
  // Opens the grid's data set again unless it is being edited or inserted.
  void ov_GridPaginatorRefresh(ui::Component* pGrid);
  // Enter (key 13) in the page edit: goes to the page typed.
  void ov_GridPaginatorGoPageKeyDown(ui::Component* pGrid, int Key, bool Shift);
  void ov_GridPaginatorGoPage(ui::Component* pGrid, ui::Component* pPage, ui::Component* pTotPages,
                              bool bInit);
  // After a load of the grid: back to page 1, unless a navigation asked for
  // that load.
  void ov_GridPaginatorUpdatePages(ui::Component* pGrid);
  void DynamicGridPaginatorRefresh(ui::Component* Sender);
  void DynamicGridPaginatorFirst(ui::Component* Sender);
  void DynamicGridPaginatorPrior(ui::Component* Sender);
  void DynamicGridPaginatorNext(ui::Component* Sender);
  void DynamicGridPaginatorLast(ui::Component* Sender);
  void DynamicGridPaginatorGoPageDown(ui::Component* Sender, int Key, bool Shift);
  void DynamicGridPaginatorOnRecCount(ui::Component* Sender);
  // The bar's data source changed state: the data-state pass over its owner.
  void DynamicGridPaginatorOnStateChange(ui::Component* Sender);

  // ---- lookups and the record query's field list (records) ----
  // Replaces "[[fields]]" in the form's sqlMaster by the columns of its
  // record controls bound to dsMaster (binding the unbound ones to it), the
  // master code of a detail form and the table's key columns; then runs the
  // control pass over the form.
  void ov_RenderLookUpControls(ui::Component* pForm);
  // The lookup groups of a form's lookup edits (records/lookups/LookUpControls.cpp).
  void ov_LookUpControlsVisible(ui::Component* pFrame, ui::Component* pLkp, bool pState);
  void ov_LookUpControlsEnabled(ui::Component* pFrame, ui::Component* pLkp, bool pState);
  void ov_LookUpControlsClear(ui::Component* pFrame, ui::Component* pLkp);
  // A companion edit's value changed: copies it into its master column.
  void DynamicOnChangeValueForSetDS(ui::Component* Sender);
  // ---- lookup search (records/lookups/LookUpSearch.cpp) ----
  // The search button's click: the filtered search of the edit's
  // "lkpfilter:" items, else the popup or modal search.
  void DynamicBtnClick(ui::Component* Sender);
  // A search under a condition, order and searched columns; values of the
  // condition's parameters ":lkp_w1", ":lkp_w2", ... in pWhereParams.
  void ov_LookUpSearchFilter(ui::Component* Sender, const std::string& pWhere,
                             const std::string& pOrder, const std::string& pSearchFields,
                             const std::string& pLookUpGridAttr,
                             const std::vector<data::Value>& pWhereParams = {});
  bool ov_LookUpSearch(ui::Component* pFrame, const std::string& pLkpbtnLkp, ui::Component* pSender,
                       const std::string& pLookUpGridAttr);
  bool ov_LookUpSearchLite(ui::Component* pFrame, const std::string& pLkpbtnLkp,
                           ui::Component* pSender, const std::string& pLookUpGridAttr);
  // Exit handlers of code and extra edits; `exit` is the browser's exit
  // event: a group left back by Shift+Tab keeps the focus where the person
  // put it, and its empty code searches nothing.
  void DynamicOnExit(ui::Component* Sender, const ui::EventArgs& exit = {});
  void DynamicOnExitLkpExtra(ui::Component* Sender, const ui::EventArgs& exit = {});
  void DynamicOnKeyPress(ui::Component* Sender, ui::EventArgs& args);
  void DynamicOnDblClick(ui::Component* Sender);
  void ov_LookUpClickButton(ui::Component* pFrame, const std::string& pEdit);
  // Closes the session's popup lookup form when it is open.
  void ov_CloseLookUpLite();
  // Empties the lookup contract's conditions and their bound values.
  void ov_ClearLookUpContract();
  // Binds the lookup contract's values to the parameters a lookup statement
  // names (":lkp_w<n>", ":lkp_x", ":lkp_s" the search pattern).
  void ov_BindLookUpParams(data::Query& pQuery, const std::string& pSearchPattern);
  // Values of the contract's conditions: varC_Where's ":lkp_w<n>" and
  // varC_WhereExtra's ":lkp_x".
  std::vector<data::Value> lookupWhereParams;
  data::Value lookupExtraParam;
  // A lookup edit ov_SetFocus leaves alone meanwhile: the person walked back
  // out of its group.
  const ui::Component* lookupFocusKeptOff = nullptr;
  // ---- lookup write-back and refresh (records/lookups/LookUpWriteBack.cpp) ----
  void ov_UpdateLookupCalled(ui::Component* pFrame, const std::string& pTemp, int pTag,
                             data::DataSet* pSQLMaster, data::Query* lkpQuery,
                             ui::Component* LkpDBEdit, ui::Component* LkpDBCod,
                             ui::Component* LkpDBPesqExtra, bool pIsExtraSearch,
                             const std::string& pExtraSearchField,
                             const std::string& pExtraResponseField);
  void ov_LookUpUpdateData(ui::Component* pFrame, ui::Component* pLkp, bool pClearLkpOnlySearch);
  // A column of the record behind a lookup edit or its search button; null
  // when there is none.
  data::Value ov_GetLookUpField(ui::Component* pFrame, ui::Component* pLkp,
                                const std::string& pField);
  // After a master save: an inserted master's key into every detail row,
  // then the detail rows applied.
  void ov_UpdateDetailField(int pErrors, const std::string& pStatus, data::Query& pQuery,
                            const std::string& pField, long long pValue);

  // ---- record deletion (records/frame/RecordDeletion.cpp) ----
  // The table that still uses a record; "" when none does (always, here).
  std::string ov_HasCodeRegistered(const std::string& pTable, const std::string& pId);
  // Asks the delete question (a preset varB_Yes skips it; a set
  // varC_CustomMsg replaces it once), then deletes the search query's
  // current row and applies it, the rows that refer to it going in the same
  // transaction. False when declined or when the delete failed (which is
  // shown, and leaves every row as it was); true after a delete, which
  // reloads the search query. pId below 1 does nothing and gives true.
  bool ov_DeleteActiveRecord(const std::string& pTable, data::Query& pQryMaster,
                             data::Query& pQrySearchMaster, int pId, bool pShowMsgAfterDel);
  // " delete from " + pTable + pWhere (which brings its own " where ");
  // an empty pWhere asks before deleting every row. The values bind to
  // pWhere's parameters in order. False when declined or failed (the error
  // in varC_LastErrorMsg).
  bool ov_DeleteRecord(const std::string& pTable, const std::string& pWhere);
  bool ov_DeleteRecord(const std::string& pTable, const std::string& pWhere,
                       const std::vector<data::Value>& pParams);
  // Deletes the rows of every table whose foreign key refers to key value
  // pPKValue of pTable, all in one transaction (the caller's, when one is
  // running). A refused delete is shown and stops the action silently;
  // a database kind without the catalogue query is warned about.
  void ov_DeleteFKTables(const std::string& pTable, const std::string& pPKField,
                         const std::string& pPKValue);
  void ov_DeleteFKTables(const std::string& pTable, const std::string& pPKField,
                         const data::Value& pPKValue);

  // ---- small record-screen services ----
  // The session's data module named exactly pName (case counts; the last
  // one when several are), or null.
  ui::DataModule* ov_FindDataModule(std::string_view pName);

  // ---- guided tours (the application shell builds these) ----
  // Draws step varI_GuideTourSeq of the form's tour, or ends the tour.
  void ov_ShowTour(ui::Component* pForm);
  // The next step of the form's tour.
  void ov_NextTour(ui::Component* sender, ui::Component* pForm);

  // ---- log-in and permissions ----
  // The password digest of the users table (see PasswordDigest.h); tags
  // varC_LastProcFuncError with "ov_GetMD5".
  std::string ov_GetMD5(const std::string& pText);
  // Logs a user in: connects, reads the user by e-mail, checks the password
  // (or the administrator's), loads the restrictions row, fills the session
  // user fields, writes the log-in cookies when the log-in screen's
  // remember-me box is ticked and opens sqlCompanies; varB_LoginProcessed
  // tells whether that list was opened. pMobile has no effect.
  void ov_ProcessLogin(const std::string& pUser, const std::string& pPassWord, bool pMobile);
  // Whether the session user may do position pPos of permission column
  // pCaption; a refusal may be released by a superior through the input box.
  // pAdm is replaced by the user's master flag.
  bool ov_PermissionVerify(const std::string& pFormName, const std::string& pCaption, int pPos,
                           bool pAdm, bool pShowMessage);
  // One position of varC_User_Permissions, unscrambled under pUser + the
  // column of the running ov_PermissionVerify.
  bool HasAcess(const std::string& pUser, const std::string& pPermissionMsg, int pPos,
                bool pShowMessage);
  // The browser facts read at the last log-in.
  BrowserFacts C;

  // ---- the side menu (shell) ----
  // Builds the side menu: runs the five menu-group builders, fills the
  // session's side-menu records and permission lines (varA_FSideMenu,
  // varA_FSideMenuPermissions and their counters) and replaces pTreeMenu's
  // nodes (none are made when it is null). A non-empty pSearch keeps only
  // the options whose caption contains it (case ignored), with the groups
  // that lead to them, all opened. The main screen calls it at creation and
  // for every search typed into the menu's search box.
  void ov_BuildMainMenu(const std::string& pSearch, ui::TreeMenu* pTreeMenu);

  // ---- search fields and date intervals of record screens (records) ----
  // Adds to (or, for an empty pField, resets to one empty entry) the list
  // pName of pFrame. Search lists: pDescription is the caption, pField the
  // column expression, kept in the server-side twin list pName + "_Fields"
  // (records/frame/SearchFieldList.h); cbxSearchCRUDField1 fills both filters and
  // selects their second entry once there is one; every call selects
  // "Contém" in cbxSearchCRUDOpt1. Report list "lbxReportOptions": pField
  // is the caption, pDescription the report form (cbxModelReport_form).
  void ov_FillSearchFieldsCRUD(ui::Component* pFrame, const std::string& pName,
                               const std::string& pField, const std::string& pDescription);
  // A browser keydown handler that lets only digits and editing keys through.
  static std::string ov_ExtEvtKeyDownOnlyNumbers();
  // Sets varD_DtIni and varD_DtEnd to the interval a MSG_DATE_INTERVALS_
  // label of the session language names, for today (records/frame/DateIntervals.h);
  // any other label leaves them as they are.
  void ov_ReportDateInterval(const std::string& pLabel);

  // ---- alert handlers ----
  // ---- messages, alerts and toasts (the message and alert family) ----
  void ov_ShowMessage(const std::string& pMessage, const std::string& pTipo, int pWidth,
                      int pHeight);
  void ov_ShowYesNo(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowSuccess(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowInfo(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowWarning(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowError(const std::string& pMessage, int pWidth, int pHeight);
  void ov_ShowInputBox(const std::string& pTitle, const std::string& pLab1, const std::string& pEd1,
                       const std::string& pLab2, const std::string& pEd2, bool bIsPassword);
  bool ov_ShowSweetAlert(const std::string& pTitle, const std::string& pText,
                         const std::string& pType, ui::Component* pFormSender,
                         const std::string& pControlFocusConfirm,
                         const std::string& pControlFocusDismiss);
  void ov_ShowSweetAlertSuccess(const std::string& pMessage);
  void ov_ShowSweetAlertWarning(const std::string& pMessage);
  void ov_ShowSweetAlertError(const std::string& pMessage);
  void ov_ShowSweetAlertInfo(const std::string& pMessage);
  void ov_ShowSweetAlertSimple(const std::string& pMessage);
  bool ov_ShowSweetAlertQuestion(const std::string& pTitle, const std::string& pText,
                                 const std::string& pSourceForm);
  void ov_ShowToaster(const std::string& pType, const std::string& pMessage, bool pSound,
                      const std::string& pTransition, int pDuration);

  void UniSweetAlertConfirm(ui::Component* sender);
  void UniSweetAlertDismiss(ui::Component* sender, ui::EventArgs& args);

  std::vector<data::DataSet*> ownedDataSets() override;

  // ---- components, in declaration order ----
  data::DataSource dsSqlGeneric;
  data::MemTable memRecords;
  data::MemTable memTemp;
  data::Query sqlGeneric;
  data::Query sqlDelete;
  data::Query sqlGetDataSet;
  data::Query sqlNextID;
  data::Query sqlSearchMaster;
  data::Query sqlDS;
  data::MemTable memStructure;
  data::Query sqlIns_Upd;
  data::MemTable memUsers;
  data::MemTable memTotRecords;
  data::Query sqlGetRecords;
  data::MemTable memUsersPermissions;
  data::MemTable memUsersPermissionsSecondary;
  data::MemTable memUsersPermissionsEdit;
  data::Query sqlCompanies;
  data::DataSource dsSqlCompanies;
  data::MemTable memUsersSecondary;
  data::Query REGISTER_REQUEST;
  data::MemTable memPK;
  data::MemTable memGridPK;
  data::DataSource dsMemPk;
  ui::FileUpload* uniFileUp = nullptr;  // from the definition; owned by the module
  data::Query sqlLookUpSearch;
  data::DataSource dsLookUpSearch;
  std::string cMSG_SEARCH_RECORD;  // caption of the modal lookup form
  TUniGridExporter UniGridExcelExporter1{
      "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "UTF-8"};
  TUniGridExporter UniGridXMLExporter1{"xml", "text/xml", "UTF-8"};
  TUniGridExporter UniGridHTMLExporter1{"html", "text/html", "UTF-8"};
  TUniGridExporter UniGridCSVExporter1{"csv", "text/csv", "UTF-8"};
  ui::SweetAlert* UniSweetAlert = nullptr;  // from the definition; owned by the module

 private:
  ui::Control* oSweetAlertFocus_Confirm = nullptr;
  ui::Control* oSweetAlertFocus_Dismiss = nullptr;
  ui::SweetAlert* oSweetAlert = nullptr;
  // What the running ov_PermissionVerify checks, for HasAcess.
  std::string permColumn_;
  std::string permDisplayName_;
  bool created_ = false;

  // The session main module of this module's session.
  Tmm& mainModule() const;
};

// The support address that a master log-in takes as the user's e-mail: a
// setting of section [Server] of the configuration file.
inline constexpr std::string_view kSupportEmailKey = "support_email";
inline constexpr std::string_view kDefaultSupportEmail = "suporte@orventaplisto.example";
std::string supportEmail(std::string_view filesFolderPath);

// The first of the session's own forms and modules named name, case ignored;
// null without a session or such a root.
ui::Component* sessionRoot(const ui::Session* s, std::string_view name);

// The service data module of the session whose request runs on this thread;
// null when there is none.
tdm_ov* dm_ov();

// The device flags of a session from its platform kinds and its screen width
// (0 while unknown): a desktop browser at most 740 pixels wide counts as a
// mobile one.
void applyDeviceType(Tmm& mm, TUniPlatforms kinds);

}  // namespace core
