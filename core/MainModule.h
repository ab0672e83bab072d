// The session main module Tmm: one per browser session, made by the platform
// when a browser opens the page, before the log-in screen. It holds the
// session's database connection and every piece of session state of the
// program in public fields (user and company, language and its texts,
// settings, folder paths, edit masks, menu arrays, dialog answers, error
// texts, scratch fields, and the hand-over fields through which screens pass
// parameters to each other). Every subsystem reaches it through mm().
//
// Its handlers: creation (paths, the files folder check, masks, the
// configuration, the device, the theme and the log-in background picture),
// the session time-out (always extended), the closed browser (queries and
// connection closed) and the end of the session, each with its log line.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataSetOwner.h"
#include "core/DeviceType.h"
#include "platform/data/Connection.h"
#include "platform/data/Value.h"
#include "platform/ui/Forms.h"

namespace ui {
class PageControl;
}

namespace core {

class tdm_ov;

// The session language: 0 when unknown, else the 1-based position of its code
// in the language code table.
enum TOVLanguagesType {
  ltUNDEF = 0,
  ltpt_BR,
  ltpt_PT,
  lten_US,
  lten_GB,
  ltes_ES,
  ltfr_FR,
  ltde_DE,
  ltit_IT,
  lttr_TR,
  ltru_RU,
  ltzn_CH,
  ltin_ID,
  ltth_TH,
  lthi_IN,
  ltar_SA,
};

// One option of the side menu.
struct rgSide_Menu {
  std::string Option;
  std::string Table;
  std::string Image;
  std::string Permission;
  std::string RestrictionField;
  bool Hidden = false;
  bool AskNew = false;
  bool GenID = false;
  bool Modal = false;
  bool CloseBtn = false;
  bool NotShow = false;
  bool Master = false;
};

// How much longer a session lives each time it times out.
inline constexpr std::chrono::milliseconds kSessionTimeoutExtension{1800000};

class Tmm : public ui::MainModule, public DataSetOwner {
 public:
  explicit Tmm(ui::Component* owner);
  ~Tmm() override;
  static const ui::ClassInfo& staticClassInfo();
  const ui::ClassInfo& classInfo() const override { return staticClassInfo(); }

  // ---- handlers ----
  void UniGUIMainModuleCreate(ui::Component* sender);
  // Sets the extension of a timed-out session; 0 lets it end.
  void UniGUIMainModuleSessionTimeout(std::chrono::milliseconds& extendTimeOut);
  void UniGUIMainModuleBrowserClose();
  void UniGUIMainModuleDestroy();

  // Called by the service data module once its own creation has run: a
  // session that makes its modules after the main module's creation handler
  // has the handler wait for it (the handler needs the module's routines).
  void serviceModuleCreated();

  std::vector<data::DataSet*> ownedDataSets() override { return {}; }
  std::vector<data::Connection*> ownedConnections() override { return {&SQLConn}; }

  // ---- module settings ----
  // Dialogs that wait for an answer block their handler.
  bool EnableSynchronousOperations = true;
  // The session's modules are made with it, never on first use.
  bool CreateOnDemand = false;
  // The log-in screen's background picture: shown to fit its area; empty
  // when there is no picture.
  struct {
    bool Fit = true;
    std::string Picture;  // the file
    std::string Url;      // where the browser loads it
  } Background;
  // Added to the session's life at each time-out (tests shorten it).
  std::chrono::milliseconds sessionTimeoutExtension = kSessionTimeoutExtension;

  // ---- the session's database connection ----
  data::Connection SQLConn;

  // ---- User and browser ----
  data::DateTime vUserLoginTimeStamp;  // when the session user was set (session start, then log-in)
  std::string vUserBrowserType;        // browser name reported by the platform
  std::string vUserBrowserVersion;     // browser version, as decimal text
  std::string vUSer_SO;                // operating system reported by the platform
  std::string vUserEmail;              // e-mail address of the session user
  std::string vUserName;               // name of the session user
  TUniPlatforms uPlat;                 // platform kinds of the browser
  TOVLanguagesType varLT_Lang = ltUNDEF;  // session language as an enumeration value

  // ---- Mail settings (section "Email" of the configuration file) ----
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER;               // sender address of outgoing mail
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST;          // SMTP host
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT;     // SMTP port, as text
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER;          // SMTP user
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS;          // SMTP password
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION;  // send confirmation codes by mail
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD;        // mail-sending mode switch
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS;           // TLS switch, "0" or "1"
  std::string CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL;           // SSL switch, "0" or "1"

  // ---- Language ----
  std::string CONFIG_LANGUAGE;                    // session language code (one of ARRAY_LANGUAGES)
  std::string VALUE_YES;                          // one-letter "yes" of the session language
  std::string VALUE_NO;                           // one-letter "no" of the session language
  std::string LAB_STATE_I;                        // record-state label "insert"
  std::string LAB_STATE_E;                        // record-state label "edit"
  std::string LAB_STATE_B;                        // record-state label "browse"
  std::array<std::string, 12> ARRAY_MONTH_NAMES;  // month names of the session language
  std::array<std::string, 7>
      ARRAY_WEEKEND_NAMES;  // weekday names of the session language, Sunday first

  // ---- Formats and platform texts of the session language, set by the theme
  // load; a language without its own keeps these defaults ----
  struct TOVFormatSettings {
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string DateSeparator = "/";
    std::string CurrencyString = "R$";
    int CurrencyFormat = 0;  // 0: the symbol before the amount, no blank
    std::string ThousandSeparator = ".";
    std::string DecimalSeparator = ",";
  };
  TOVFormatSettings FormatSettings;
  struct TOVSessionMessages {
    std::string InvalidSessionMessage;
    std::string TerminateMessage;
    std::string UnavailableErrMsg;  // communication error
  };
  TOVSessionMessages ServerMessages;

  // ---- Session texts of the session language: messages (MSG_), side-menu captions
  // (MNU_) and the column names, aliases and labels of the basic-table screen
  // (ARRAY_BASICS_FLD_) ----
  std::string MSG_CONTACT_SUPPORT;
  std::string MSG_UPLOAD_FAIL;
  std::string MSG_CONFIRM_DELETE;
  std::string MSG_CONFIRM_DELETE_ALL;
  std::string MSG_CONTINUE_REGISTERING;
  std::string MSG_SUCCESS_POST;
  std::string MSG_SUCCESS_DELETE;
  std::string MSG_USER_DO_NOT_HAVE_ACCESS;
  std::string MSG_USER_SUPERIOR_PERMISSION;
  std::string MSG_USER_MASTER_PERMISSION;
  std::string MSG_USER_RELEASE_PASSWORD;
  std::string MSG_NEW_USER_REGISTERED;
  std::string MSG_RESOURCE_IN_DEVELOPMENT;
  std::string MSG_PASSWORD_RESET;
  std::string MSG_PASSWORD_TEMP;
  std::string MSG_PASSWORD_TEMP_SENT;
  std::string MSG_REGISTER_NEW;
  std::string MSG_CONFIRMATION_CODE;
  std::string MSG_EMAIL_DO_NOT_REPLY;
  std::string MSG_LOGIN_WAIT;                 // too many wrong passwords; %s the seconds
  std::string MSG_ACCOUNT_FULL;               // every session of the account is busy
  std::string MSG_SESSION_ENDED_OTHER_LOGIN;  // another log-in of the account ended it
  std::string MSG_CODE_REQUEST_WAIT;          // too many code requests; %s the minutes
  std::string MSG_PASSWORD_BLANK_EDGES;       // a password the log-in could not take back
  // Typing a field could not take; %s the field, the typing, (a number as typed)
  std::string MSG_NUMBER_NOT_READ;
  std::string MSG_NUMBER_TOO_LARGE;
  std::string MSG_VALUE_NOT_READ;
  std::string ARRAY_BASICS_FLD_ID_NAME;
  std::string ARRAY_BASICS_FLD_DESCRIPTION_NAME;
  std::string ARRAY_BASICS_FLD_ID_ALIAS;
  std::string ARRAY_BASICS_FLD_DESCRIPTION_ALIAS;
  std::string ARRAY_BASICS_FLD_ID_LABEL;
  std::string ARRAY_BASICS_FLD_DESCRIPTION_LABEL;
  std::string MSG_FIELD_NAME_CODE;
  std::string MSG_FIELD_NAME_DESCRIPTION;
  std::string MSG_RECORDS;
  std::string MSG_RECORD_NOT_FOUND;
  std::string MSG_SEARCH_CONDICIONAL_AND;
  std::string MSG_SEARCH_CONDICIONAL_OR;
  std::string MNU_STATE;
  std::string MNU_BASICS;
  std::string MNU_MOVEMENT;
  std::string MNU_REPORT;
  std::string MNU_TOOLS;
  std::string MNU_TOOLS_USERS;
  std::string MNU_TOOLS_SETTINGS;
  std::string MNU_TOOLS_VERSIONS;
  std::string MNU_TOOLS_UPDATE;
  std::string MNU_OTHERS;
  std::string MNU_OTHERS_TRAINNING;
  std::string MNU_OTHERS_SUPPORT;
  std::string MNU_OTHERS_VIDEOS;
  std::string MNU_OTHERS_GENERAL_INFO;
  std::string MNU_OTHERS_OPEN_TICKET;
  std::string MSG_INFO;
  std::string MSG_WARNING;
  std::string MSG_DANGER;
  std::string MSG_SUCCESS;
  std::string MSG_ERROR;
  std::string MSG_YES;
  std::string MSG_NO;
  std::string MSG_RESTART;
  std::string MSG_OPEN_TICKET;
  std::string MSG_CANCEL;
  std::string MSG_CONTINUE;
  std::string MSG_OK;
  std::string MSG_CONFIRM;
  std::string MSG_INVALID;
  std::string MSG_DATETYPE;
  std::string MSG_WELCOME;
  std::string MSG_DELETE;
  std::string MSG_USER;
  std::string MSG_DATE_INTERVALS_TODAY;
  std::string MSG_DATE_INTERVALS_YESTERDAY;
  std::string MSG_DATE_INTERVALS_BEFORE_YESTERDAY;
  std::string MSG_DATE_INTERVALS_TOMORROW;
  std::string MSG_DATE_INTERVALS_AFTER_TOMORROW;
  std::string MSG_DATE_INTERVALS_THIS_WEEK;
  std::string MSG_DATE_INTERVALS_LAST_WEEK;
  std::string MSG_DATE_INTERVALS_NEXT_WEEK;
  std::string MSG_DATE_INTERVALS_THIS_FORTNIGHT;
  std::string MSG_DATE_INTERVALS_LAST_FORTNIGHT;
  std::string MSG_DATE_INTERVALS_NEXT_FORTNIGHT;
  std::string MSG_DATE_INTERVALS_THIS_MONTH;
  std::string MSG_DATE_INTERVALS_LAST_MONTH;
  std::string MSG_DATE_INTERVALS_NEXT_MONTH;
  std::string MSG_DATE_INTERVALS_THIS_BIMESTER;
  std::string MSG_DATE_INTERVALS_THIS_QUARTER;
  std::string MSG_DATE_INTERVALS_THIS_SEMESTER;
  std::string MSG_DATE_INTERVALS_THIS_YEAR;
  std::string MSG_DATE_INTERVALS_LAST_YEAR;
  std::string MSG_DATE_INTERVALS_ALL;
  std::string MSG_DATE_INTERVALS_ALL_UNTIL_TODAY;
  std::string MSG_VALIDATE_INVALID_EXISTS;
  std::string MSG_VALIDATE_INVALID_VALUE;
  std::string MSG_VALIDATE_BLANK_FIELD;
  std::string MSG_VALIDATE_OR_BLANK_CONTENT;
  std::string MSG_VALIDATE_PASSWORD;
  std::string MSG_VALIDATE_LENGTH_MIN;
  std::string MSG_VALIDATE_LENGTH_MAX;
  std::string MSG_SELECT_VALID_RECORD;
  std::string MSG_COMPANY_SELECT;
  std::string MSG_COMPANY_USER_OTHER;
  std::string MSG_BUGERROR_REGISTER_REQUEST;
  std::string MSG_INVALID_LOGIN;
  std::string MSG_INVALID_USER;
  std::string MSG_INVALID_EMAIL;
  std::string MSG_INVALID_PASSWORD;
  std::string MSG_TABLE_DO_NOT_EXIST;
  std::string MSG_BUGERROR_REGISTER_CAN_NOT_DELETE;
  std::string MSG_BUGERROR_REGISTER_IN_USE;
  std::string MSG_BUGERROR_COM_SERVER_FAIL;
  std::string MSG_BUGERROR_MENU_DO_NOT_EXIST;
  std::string MSG_BUGERROR_MAX_TAB_OPENED;
  std::string MSG_BUGERROR_POST;
  std::string MSG_BUGERROR_INVALID_CONTENT;
  std::string MSG_BUGERROR_PK_SEQUENCE;
  std::string MSG_BUGERROR_OPEN_QUERY;
  std::string MSG_BUGERROR_CLOSE_QUERY;
  std::string MSG_BUGERROR_DEFAULT_SQL_STATMENT;
  std::string MSG_BUGERROR_CONTENT_MUST_BE_NUMERIC;
  std::string MSG_BUGERROR_INVALID_SEARCH_OPERATOR;
  std::string MSG_BUGERROR_INCOMPATIBLE_SGBD;
  std::string MSG_BUGERROR_FOREIGN_KEY_DELETE;
  std::string MSG_ACCESS_TO;
  std::string MSG_ACCESS_INSERT_TO;
  std::string MSG_ACCESS_EDIT_TO;
  std::string MSG_ACCESS_DELETE_TO;
  std::string MSG_ACCESS_SEARCH_TO;
  std::string MSG_ACCESS_MOVE_TO;

  // ---- Layout settings, from the theme file and the configuration file. Every
  // value is text: colours as colour texts ("$00373737"), switches "ON" or
  // "OFF", numbers as decimal text ----
  std::string CONFIG_LAYOUT_GRID_TITLE_BOLD;        // configuration [Layout] grids_title_bold
  std::string CONFIG_LAYOUT_GRID_TITLE_UPPER;       // configuration [Layout] grids_title_upper
  std::string CONFIG_LAYOUT_GRID_COLUMN_SEPARATOR;  // configuration [Layout] grid_column_separator
  std::string CONFIG_LAYOUT_GRID_OV_PAGINATOR;      // configuration [Layout] grid_ov_paginator
  std::string CONFIG_LAYOUT_GRID_ROW_HEIGHT;        // configuration [Layout] grid_row_height
  std::string CONFIG_LAYOUT_GRID_TITLE_BG;          // theme grid_title_bg
  std::string CONFIG_LAYOUT_GRID_TITLE_COLOR;       // theme grid_title_color
  std::string CONFIG_LAYOUT_GRID_TITLE_BG_OVER;     // theme grid_title_bg_over
  std::string CONFIG_LAYOUT_GRID_TITLE_COLOR_OVER;  // theme grid_title_color_over
  std::string CONFIG_LAYOUT_GRID_TITLE_COLOR_ICON;  // theme grid_title_color_icon
  std::string CONFIG_LAYOUT_LOADMASK_TYPE;          // configuration [Layout] loadmasktype
  std::string CONFIG_LAYOUT_LOADMASK_IMG;           // configuration [Layout] loadmaskfile
  std::string CONFIG_LAYOUT_SCROLLBAR_SIZE;         // configuration [Layout] scroll_bar_size
  std::string CONFIG_LAYOUT_ACTIVE_THEME;     // configuration [Layout] active: last preset theme
  std::string CONFIG_LAYOUT_USER_BG;          // configuration [Layout] user_bg
  std::string CONFIG_LAYOUT_LINK_COLOR;       // theme link_color
  std::string CONFIG_LAYOUT_LINKHOVER_COLOR;  // theme linkhover_color
  std::string CONFIG_LAYOUT_BG_COLOR;         // theme bg_color
  std::string CONFIG_LAYOUT_LABEL_COLOR;      // theme label_color
  std::string CONFIG_LAYOUT_LABEL_WRAP;       // configuration [Layout] label_wrap
  std::string CONFIG_LAYOUT_LABEL_WEIGHT;     // configuration [Layout] label_weight
  std::string CONFIG_LAYOUT_LABEL_FORMS_DEFAULT;       // configuration [Layout] label_forms_default
  std::string CONFIG_LAYOUT_GRIDBLOCK_OFFSET;          // configuration [Layout] gridblock_offset
  std::string CONFIG_LAYOUT_GRIDBLOCK_ANIM;            // configuration [Layout] gridblock_anim
  std::string CONFIG_LAYOUT_MENUFONT_SIZE;             // configuration [Layout] menufont_size
  std::string CONFIG_LAYOUT_MENU_LOGO_BG_COLOR;        // theme menu_logo_color_bg
  std::string CONFIG_LAYOUT_MENU_LOGO_FONT_COLOR;      // theme menu_logo_color_font
  std::string CONFIG_LAYOUT_MENU_TYPE;                 // configuration [Layout] menu_type
  std::string CONFIG_LAYOUT_ROUND_FORM;                // configuration [Layout] round_form
  std::string CONFIG_LAYOUT_ROUND_EDIT;                // configuration [Layout] round_edit
  std::string CONFIG_LAYOUT_ROUND_EDIT_FACTOR;         // configuration [Layout] round_edit_factor
  std::string CONFIG_LAYOUT_ROUND_PANEL_FACTOR;        // configuration [Layout] round_panel_factor
  std::string CONFIG_LAYOUT_ROUND_BTN_FACTOR;          // configuration [Layout] round_btn_factor
  std::string CONFIG_LAYOUT_TAB_BACKGROUND_DEFAULT;    // fixed "$00373737" at every theme load
  std::string CONFIG_LAYOUT_TAB_COLOR_FOCUS;           // theme tab_color_focus
  std::string CONFIG_LAYOUT_TAB_COLOR_HOVER;           // fixed "$00DDDDDD" at every theme load
  std::string CONFIG_LAYOUT_TAB_MAX_OPENED;            // configuration [Layout] tabs_max_open
  std::string CONFIG_LAYOUT_TAB_OFF;                   // configuration [Layout] tabs_off
  std::string CONFIG_LAYOUT_APP_FONT;                  // configuration [Font] app_font
  std::string CONFIG_LAYOUT_APPLY_FONT_ALL;            // configuration [Font] font_all
  std::string CONFIG_LAYOUT_MENU_COLOR;                // theme menu_color
  std::string CONFIG_LAYOUT_MENUFONT_COLOR;            // theme menufont_color
  std::string CONFIG_LAYOUT_LOGIN_COLOR;               // theme login_color
  std::string CONFIG_LAYOUT_BUTTON_COLOR;              // theme button_color
  std::string CONFIG_LAYOUT_BUTTON_COLOR_CRUD;         // theme button_color_crud
  std::string CONFIG_LAYOUT_BUTTON_COLOR_HOVER;        // theme button_color_hover
  std::string CONFIG_LAYOUT_BUTTON_COLOR_CRUD_HOVER;   // theme button_color_crud_hover
  std::string CONFIG_LAYOUT_GRID_SEL_COLOR;            // theme grid_sel_color
  std::string CONFIG_LAYOUT_EDIT_COLOR;                // theme edit_color
  std::string CONFIG_LAYOUT_EDIT_FONT_COLOR;           // theme edit_font_color
  std::string CONFIG_LAYOUT_EDIT_COLOR_READONLY;       // theme edit_color_readonly
  std::string CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY;  // theme edit_font_color_readonly
  std::string CONFIG_LAYOUT_EDIT_COLOR_TRIGGER;        // theme edit_color_trigger
  std::string CONFIG_LAYOUT_EDIT_FONT_COLOR_TRIGGER;   // theme edit_font_color_trigger
  std::string CONFIG_LAYOUT_EDIT_FOCUS_COLOR;          // theme edit_focus_color
  std::string CONFIG_LAYOUT_EDLKP_COLOR;               // theme edlkp_color
  std::string CONFIG_LAYOUT_EDLKP_FONT_COLOR;          // theme edlkp_font_color

  // ---- Application and database settings (CONFIG_DATABASE_RDW and
  // CONFIG_DATABASE_NAME_RDW are never set) ----
  bool CONFIG_SESSION_LOG = false;     // session-log switch
  std::string CONFIG_APP_TYPE;         // application kind, lower case ("default" unless configured)
  std::string CONFIG_APP_SUBTYPE;      // application sub-kind (empty unless configured)
  std::string CONFIG_CURRENCY_SYMBOL;  // currency symbol
  std::string CONFIG_CURRENCY_NAME;    // currency name, singular
  std::string CONFIG_CURRENCY_NAME_PLURAL;  // currency name, plural
  std::string CONFIG_DATABASE_RDW;          // never set (empty)
  std::string CONFIG_DATABASE_FIREDAC;      // database kind ("FIREBIRD", ...; )
  std::string DATABASE_ACTIVE;  // kind and connection name of the last connection set-up; emptied
                                // to force a new set-up
  std::string CONFIG_DATABASE_HOST_IP;   // database server address
  std::string CONFIG_DATABASE_PASSWORD;  // database password
  std::string CONFIG_DATABASE_USERNAME;  // database user
  std::string CONFIG_DATABASE_NAME_RDW;  // never set
  std::string CONFIG_DATABASE_NAME;      // database name or file name
  int CONFIG_DATABASE_PORT = 0;          // database server port

  // ---- Dialogs, administrator digest and menus ----
  std::uint32_t varDW_LastTick = 0;            // tick count kept by screens between events
  std::string varC_InputBox_Result1;           // first text typed in the input box
  std::string varC_InputBox_Result2;           // second text typed in the input box
  std::string varC_InputBox_Result3;           // cleared by every input box
  std::string varC_GridColName;                // grid column name passed between grid services
  std::string varC_UserPassAdmin;              // administrator password digest
  std::string varC_MenuGroup;                  // side-menu group being built
  std::vector<std::string> varA_MenuBasics;    // menu definition lines, group BASICS
  std::vector<std::string> varA_MenuMovement;  // menu definition lines, group MOVEMENT
  std::vector<std::string> varA_MenuReport;    // menu definition lines, group REPORTS
  std::vector<std::string> varA_MenuTools;     // menu definition lines, group TOOLS
  std::vector<std::string> varA_MenuOptions;   // menu definition lines, group OTHERS
  std::vector<std::string> varA_MenuBasicsPermissions;    // menu permission entries of the group
  std::vector<std::string> varA_MenuMovementPermissions;  // menu permission entries of the group
  std::vector<std::string> varA_MenuReportPermissions;    // menu permission entries of the group
  std::vector<std::string> varA_MenuToolsPermissions;     // menu permission entries of the group
  std::vector<std::string> varA_MenuOptionsPermissions;   // menu permission entries of the group
  std::vector<std::string>
      varA_FSideMenuPermissions;            // permission entries of all side-menu options
  std::vector<rgSide_Menu> varA_FSideMenu;  // side-menu records of all options
  int varI_NumMenu = 0;                     // number of side-menu records
  int varI_NumMenuPermissions = 0;          // number of permission entries
  std::string varC_CustomMsg;               // one-shot delete question text

  // ---- Device, screen and state flags ----
  ui::PageControl* oPgGeneral = nullptr;  // the main screen's tab page control
  bool varB_LoginProcessed = false;       // the user has logged in and chosen a company
  bool varB_OVFoldersMissing =
      false;  // files, css or js folder missing at session start: log-in disabled
  // The session may open the settings screen (its administrator password was
  // accepted there); the translation editor, which writes files every session
  // reads, opens only then.
  bool varB_SettingsAccess = false;
  bool varB_DefaulPageBar = false;            // set by the main screen
  bool varB_iOS = false;                      // browser runs on iOS
  bool varB_Android = false;                  // browser runs on Android
  bool varB_Desktop = false;                  // desktop browser
  bool varB_Tablet = false;                   // tablet
  bool varB_Screen_LandScape = false;         // screen wider than high
  bool varB_Mobile_Screen = false;            // mobile layout in force
  bool varB_Mobile_Screen_Portrait = false;   // mobile layout, portrait
  bool varB_Mobile_Screen_Landscape = false;  // mobile layout, landscape
  bool varB_Resizing = false;                 // a block-grid resize is running
  int varI_ScreenWidth = 0;                   // browser screen width, pixels
  int varI_ScreenHeight = 0;                  // browser screen height, pixels
  bool varB_Yes = false;          // answer yes (or OK) of the last message, question or dialog
  bool varB_No = false;           // answer no (or cancel) of the last message, question or dialog
  bool varB_Use_FireDac = false;  // connection through FireDAC (set by the connection set-up)
  bool varB_Processed = false;    // set at session start; read by the form launcher
  bool varB_OperationProcessed = false;  // the last connect or database operation succeeded

  // ---- Dates, scratch and hand-over texts ----
  data::DateTime varD_DtIni;      // start of the chosen date interval
  data::DateTime varD_DtEnd;      // end of the chosen date interval
  std::uint16_t varI_Month1 = 0;  // date parts of the interval start
  std::uint16_t varI_Day1 = 0;    // as the row above
  std::uint16_t varI_Year1 = 0;   // as the row above
  std::uint16_t varI_Month2 = 0;  // date parts of the interval end
  std::uint16_t varI_Day2 = 0;    // as the row above
  std::uint16_t varI_Year2 = 0;   // as the row above
  std::uint16_t varW_Year = 0;    // date parts of today
  std::uint16_t varW_Month = 0;   // as the row above
  std::uint16_t varW_Day = 0;     // as the row above
  int varI_Temp1 = 0;             // scratch
  int varI_TabIni = 0;            // tab bookkeeping of the main screen
  int varI_TabEnd = 0;            // tab bookkeeping of the main screen
  // Forms shown inside containers: for each, ";" + the form name + " ".
  std::string varC_FormsInParent;
  // Scratch; the configuration file path while the configuration and theme
  // routines run.
  std::string varC_Temp1;
  std::string varC_Temp2;             // scratch
  std::string varC_Temp3;             // scratch
  std::string varC_Temp4;             // scratch
  std::string varC_Temp5;             // scratch
  std::string varC_TempString;        // scratch
  std::string varC_JSNAME_HTMLFRAME;  // script name of the main screen's HTML frame
  std::string APP_SQL_DATE_FORMAT;    // date format for SQL literals
  // Scratch; the user style sheet during a theme load; file names for reports.
  std::string varC_TempFile;

  // ---- Folder paths, user, errors and permissions ----
  std::string APP_PATH_FILES_GLOBAL;   // files folder path
  std::string APP_PATH_IMAGES_GLOBAL;  // files folder + "images" + "/"
  std::string APP_PATH_CSS_GLOBAL;     // files folder + "css" + "/"
  std::string APP_PATH_JS_GLOBAL;      // files folder + "js" + "/"
  std::string APP_PATH_COMPANY;        // company folder
  std::string APP_PATH_APPS;           // company folder
  std::string APP_PATH_SYSTEM;         // company folder
  std::string APP_PATH_HELP;           // company folder + "help" + "/"
  std::string APP_PATH_DATA;           // company folder + "data" + "/"
  std::string APP_PATH_CERTIFICATES;   // data folder + "certificates" + "/"
  std::string APP_PATH_BD;             // database folder
  std::string APP_PATH_BUGERRORS;      // data folder + "errors" + "/"
  std::string APP_PATH_UPLOADS;        // data folder + "uploads" + "/"
  std::string APP_PATH_DOWNLOADS;      // data folder + "downloads" + "/"
  std::string APP_PATH_CONTROL;        // data folder + "cfg" + "/"
  std::string APP_PATH_MENUS;          // data folder + "menus" + "/"
  std::string APP_PATH_IMAGES;         // data folder + "images" + "/"
  std::string varC_Password;           // password typed at log-in
  std::string varC_Doc_Customer;       // registration number (CNPJ) of the current company
  std::string varC_LastProcFuncError;  // tag of the routine that failed last
  std::string varC_LastErrorMsg;       // error text of the last failed service call
  int varI_PosX = 0;                   // position and size handed to a screen
  int varI_PosY = 0;                   // as the row above
  int varI_PosH = 0;                   // as the row above
  int varI_PosW = 0;                   // as the row above
  int varI_ApplyUpdateErrors = 0;      // rows that failed in the last apply of cached updates
  std::string varC_User_Permissions;   // permission string read last

  // ---- Edit masks, user and company, lookups ----
  std::string varC_Mask_Date;               // edit mask of dates
  std::string varC_Mask_Time;               // edit mask of times
  std::string varC_Mask_Phone;              // edit mask of 9-digit phones
  std::string varC_Mask_Phone8;             // edit mask of 8-digit phones
  std::string varC_Mask_Phone_ddd10;        // edit mask of phones with area code, 10 digits
  std::string varC_Mask_Phone_ddd11;        // edit mask of phones with area code, 11 digits
  std::string varC_Mask_cnpj;               // edit mask of CNPJ numbers
  std::string varC_Mask_cpf;                // edit mask of CPF numbers
  std::string varC_Mask_cep;                // edit mask of postal codes (CEP)
  std::string varC_Mask_float;              // number format of the session language
  std::string varC_Mask_Integer;            // edit mask of integers
  std::string varC_SQLERROR;                // statement of the last failed query
  std::string varC_User;                    // user name shown on the main screen
  std::string varC_User_Avatar;             // path or address of the user's photo
  std::string varC_CompanyName;             // name of the current company
  int varI_CodeSalesMan = 0;                // sales-person code of the user
  std::string varC_NameSalesMan;            // sales-person name of the user
  int varC_FrmLookUpTag = 0;                // tag handed to the lookup form
  std::string varC_SelectedItem_LookUp;     // value chosen in a lookup
  std::string varC_SelectedItem_FSideMenu;  // side-menu option chosen last

  // ---- Screen hand-over, search and record context: written by the screen that
  // opens another, read by the screen opened ----
  std::string varC_Table_Detail;               // table of the detail form being opened
  std::string varC_LinkedFormFrame;            // screen linked to the one being opened
  int varI_Code_Company = 0;                   // code of the current company
  int varI_Code_CompanyMain = 0;               // code of the main company
  int varI_User = 0;                           // code of the session user
  std::string varC_Where;                      // filter handed to a record screen
  std::string varC_WhereExtra;                 // extra filter
  std::string varC_Order;                      // order handed to a record screen
  std::string varC_FieldMasks;                 // grid column directive list handed over
  std::string varC_SearchWhere;                // search filter of a report menu
  std::string varC_SearchOrder;                // search order of a report menu
  std::string varC_FormSource_Search;          // screen that asked for a search
  std::string varC_Selected_FormFrame;         // screen chosen for a search
  std::string varC_StatusSearch;               // search state
  std::string varC_Selected_FormFrame_Detail;  // as above, for detail forms
  std::string varC_StatusSearch_Detail;        // as above, for detail forms
  std::string varC_PK_MasterTable;             // key of the master record
  std::string varC_PK_DetailTable;             // key of the detail table
  std::string varC_Field_PK;                   // key field
  std::string varC_Table_Search;               // table being searched
  std::string varC_Search_Fields;              // search fields of a record screen
  std::string varC_Code_ID_Field;              // code field
  ui::Frame* varC_Frame_ReportMenu = nullptr;  // report menu frame open
  ui::Frame* varC_Frame_Master = nullptr;      // record frame that opened a detail form
  ui::Form* varC_Form_Modal = nullptr;         // modal form being laid out
  ui::Form* varC_Form_Detail = nullptr;        // detail form open
  std::string varC_SQL_GENERIC;                // SQL text handed between screens
  std::string varC_SQL_Default_LookUps;        // default lookup SQL
  std::string varC_ContentField;               // field content handed over
  std::string varC_FieldName;                  // field name handed over
  std::string varC_FieldType;                  // field type handed over
  std::string varC_ErrorMsg;                   // error text of the log-in screen
  std::string varC_Lookup_Code;                // code chosen in a lookup
  std::string varC_Code_ID;                    // code handed over
  ui::Component* Active_Component = nullptr;   // component active last
  int varI_GuideTourSeq = 0;                   // step of the guided tour (0 at session start)

  // ---- Declared for screens to come; nothing uses them yet ----
  double vLatitude = 0;
  double vLongitude = 0;
  std::string varC_OVAnimTimeLine;
  std::string varC_TempLink;
  std::string varC_UltSQLErro;
  std::string varC_SourceForm;
  std::string varC_SearchWhere_Detail;
  std::string varC_SearchOrder_Detail;
  std::string varC_FormSource_Search_Detail;
  std::string CONFIG_LAYOUT_EDLKP_FOCUS_COLOR;
  std::string CONFIG_DATABASE_HOST_IP_RDW;
  std::string CONFIG_DATABASE_PASSWORD_RDW;
  std::string CONFIG_DATABASE_USERNAME_RDW;
  int CONFIG_DATABASE_PORT_RDW = 0;
  int varI_BlockWidth = 0;
  int varI_Day = 0;
  int varI_Month = 0;
  int varI_Year = 0;
  int varI_Temp2 = 0;
  int varI_Temp3 = 0;
  int varI_Temp4 = 0;
  int varI_Temp5 = 0;
  int varI_Form_Detail_Left = 0;
  int varI_Form_Detail_Top = 0;
  long double varF_TempFloat1 = 0;
  long double varF_TempFloat2 = 0;
  long double varF_TempFloat3 = 0;
  long double varF_TempFloat4 = 0;
  long double varF_TempFloat = 0;
  bool varB_APP_SoftwareHouse = false;
  std::vector<std::string> varSL_TagParams;
  std::vector<std::string> varSL_HtmlMenu;
  std::vector<std::string> varSL_HtmlPage;
  ui::Form* varC_Form_Master = nullptr;
  std::array<std::string, 10> varA_FormOrigin;  // [0] is the first
  std::array<std::string, 50> varA_Table_Search;
  std::array<std::string, 50> varA_Table_ItemSel;
  std::array<std::string, 50> varA_FormOrigin_Aba;

 private:
  // The platform's hooks.
  void onSessionTimeout(bool& extend, std::chrono::milliseconds& newTimeout) override;
  void onBrowserClose() override;
  void onSessionDestroy() override;
  std::string anotherLogInText() override { return MSG_SESSION_ENDED_OTHER_LOGIN; }

  tdm_ov* serviceModule() const;
  bool createWaitsForServiceModule_ = false;
};

// The session main module of the session whose request runs on this thread;
// null when there is none.
Tmm* mm();

// Sets the edit masks of a session.
void setEditMasks(Tmm& mm);

// The log-in background picture for counter n: images folder, then "mobile/"
// on a phone or tablet, then the application kind and the optional sub-kind
// (both lower case), then n + ".jpg".
std::string loginBackgroundPath(std::string_view imagesFolder, bool mobile,
                                std::string_view appType, std::string_view appSubtype, int n);

struct LoginBackground {
  int number = 1;    // the picture's number, written back as the counter
  std::string path;  // the picture's file
  bool exists = false;
};
// Picture wanted; when it has no file, picture 1 (which may be missing too).
LoginBackground chooseLoginBackground(std::string_view imagesFolder, bool mobile,
                                      std::string_view appType, std::string_view appSubtype,
                                      int wanted);

// Registers the form definitions of core's modules and screens; once at
// start, before any session.
void registerCoreDefinitions();

}  // namespace core
