// Themes and the server-wide style sheet.
//
// A theme is an INI file of colours in the files folder's themes/ folder
// ("theme_" + name + ".ini", section [Colors]); the theme in force is always
// "active". The layout and font settings live in the configuration file
// ([Layout], [Font]). A theme load reads both into the session's
// CONFIG_LAYOUT_ fields, sets the session's formats and platform texts in
// its language, and rebuilds the server-wide style sheet and page-head lines
// from the two templates of the css/ folder by replacing their [[TOKEN]]s.
// A theme save writes the session's values back.
//
// Bad values never stop a session: an unknown colour, a number that is no
// number or a missing file falls back to the default and is logged. Values
// that reach the page (font name, sizes, load-mask file) keep only the
// characters a CSS value or a file name needs, so a setting cannot close the
// style element or point outside the loaders folder.
//
// The server-wide state changes in one step under the server module's lock,
// so sessions loading themes at once never leave a half-built or emptied
// style sheet behind: the page gets the sheet of the last load.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MainModule.h"

namespace ui {
class ServerModule;
class Session;
}  // namespace ui

namespace core {

// ---- theme and layout keys ----

struct ThemeColorKey {
  std::string_view key;           // in section [Colors]
  std::string_view defaultValue;  // a colour text
  std::string Tmm::*field;
};
// The 28 colour keys, in the order a save writes them.
const std::vector<ThemeColorKey>& themeColorKeys();

enum class LayoutValueKind {
  Text,      // taken as it is
  Switch,    // "ON" or "OFF"; rules test for one of them
  Number,    // a non-negative decimal integer
  Weight,    // a number or a CSS weight word
  MenuType,  // "1" stays "1", anything else becomes "3"
};
struct LayoutKey {
  std::string_view section;  // "Layout" or "Font"
  std::string_view key;
  std::string_view defaultValue;
  std::string Tmm::*field;
  LayoutValueKind kind;
};
// The 23 layout keys and the 2 font keys, in the order they are read and
// written.
const std::vector<LayoutKey>& layoutKeys();

// The load-mask picture when the setting names none.
inline constexpr std::string_view kDefaultLoadMaskFile = "dash-circle-2.svg";

// files folder + "themes/theme_" + the name in lower case + ".ini"; "" when
// the name holds anything but letters, digits, "_" and "-" (a theme name
// never names a path).
std::string themeFilePath(std::string_view filesFolder, std::string_view themeName);

// ---- language block ----

// What the session language sets at a theme load.
struct LanguageFormats {
  std::string_view errorMessage;  // connection recovery, server-wide
  std::string_view retryMessage;
  std::string_view restoredMessage;
  std::string_view invalidSession;  // the session's platform texts
  std::string_view sessionEnded;
  std::string_view communicationError;
  std::string_view shortDateFormat;
  std::string_view currency;  // "" leaves the session's currency
  std::string_view thousandSeparator;
  std::string_view decimalSeparator;
  std::string_view floatTail;  // varC_Mask_float ends with it
  // The grids' paging bar: "Page" 2 "of" 5, and a grid without rows.
  std::string_view pageWord, ofWord, noRowsWord;
};
// Null for the languages without a block (ltUNDEF and ltpt_PT).
const LanguageFormats* languageFormats(TOVLanguagesType language);

// The format of the date pickers for a short date format: d and dd, m or M
// (month) and MM, y and yy (two-digit year), yyy and more (four digits).
std::string pickerDateFormat(std::string_view shortDateFormat);

// The date format of SQL literals: "mm/dd/yyyy" when the short date format
// begins with a month, else "dd/mm/yyyy"; Firebird writes "." for "/".
std::string sqlDateFormat(std::string_view shortDateFormat, std::string_view databaseKind);

// ---- style sheet ----

// Replaces the tokens of a template in their fixed order. On a phone
// (varB_Mobile_Screen) the session's scroll-bar size becomes "5" first.
std::string replaceThemeTokens(std::string css, Tmm& m, bool rightToLeft);

// The server-wide style sheet: the main template's lines, then the user
// template's text as one more item, tokens replaced. Empty without the main
// template.
std::string buildCustomCSS(const std::optional<std::string>& mainTemplate,
                           const std::optional<std::string>& userTemplate, Tmm& m,
                           bool rightToLeft);

// The page-head lines of the web-font service for a font name.
std::string webFontHeadLines(std::string_view fontName);

// The session-end page with its tokens replaced (each value HTML-escaped).
std::string fillSessionEndPage(std::string page, std::string_view terminateMessage,
                               std::string_view webSite);
// The session-end page of the program, with its tokens.
std::string_view sessionEndTemplate();

// ---- load and save ----

// What a theme load changes beyond the session main module.
struct ThemeLoadTarget {
  ui::ServerModule* server = nullptr;  // style sheet, head lines, server texts
  ui::Session* session = nullptr;      // date, time and number formats
  bool rightToLeft = false;            // the session's right-to-left switch
};

// Sets the formats and platform texts of the session language m.varLT_Lang
// (date format, separators, currency; the session's picker and number
// formats too) and the date format of SQL literals. A language without a
// block of its own leaves the formats as they are.
void applyLanguageFormats(Tmm& m, ui::Session* session);

// Loads theme themeName ("" is "active") and the layout settings into m and
// rebuilds the server-wide state. A control-panel request (request mark 1)
// empties the style sheet instead and leaves the head lines.
void loadTheme(Tmm& m, const std::string& filesFolder, std::string_view themeName,
               const ThemeLoadTarget& target);

// Writes m's colours into theme themeName ("" is "default") and m's layout
// and font settings into the configuration file. Throws
// std::invalid_argument for a theme name that names no theme file, and what
// the file writes throw.
void saveTheme(Tmm& m, const std::string& filesFolder, std::string_view themeName);

// One value of the program's version information ("FileVersion",
// "ProductVersion", "ProductName"); "" for any other name.
std::string GetVersionInfo(std::string_view name);

}  // namespace core
