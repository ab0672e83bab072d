/*
 * Loads a named theme's colours and the layout and font settings from INI files into the shared
 * Tmm module, then applies the session language's texts and its number and date formats. When a
 * server module is given, it also builds the custom style sheet, the web-font head lines and the
 * session-end page, and hands them to the server in one locked step. themeColorKeys and layoutKeys
 * pair each INI key with a Tmm member pointer, so reading (readThemeColors, readLayoutSettings)
 * and writing (saveTheme) walk the same lists. The style sheet is a template with [[TOKEN]]
 * markers that replaceThemeTokens fills from Tmm, so the settings must be read before it is built.
 * A setting that fails its check is logged and replaced by its table default, and text bound for
 * CSS first passes through a character filter.
 */
#include "core/Themes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/Constants.h"
#include "core/ServiceDataModule.h"
#include "core/Strings.h"
#include "core/WebUtilities.h"
#include "platform/base/Colors.h"
#include "platform/base/IniFile.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Compared as text against CONFIG_LAYOUT_TAB_COLOR_FOCUS in several places, so the tab-focus value
// must be written in exactly this spelling to count as the default.
constexpr std::string_view kWhite = "$00FFFFFF";
// Both loading and saving write this value in place of the colour name "clWhite" for the menu
// font, so that name is never kept.
constexpr std::string_view kMenuFontWhite = "$00FDFFFF";
// Relative folder put in front of the load-mask file name inside the CSS url(), so the image is
// looked up relative to the style sheet's page.
constexpr std::string_view kLoadersFolder = "files/images/loaders/";

// The web-font service: its style-sheet host and its font-file host.
constexpr std::string_view kFontCssHost = "https://fonts.googleapis.com";
// Named in a second preconnect link with crossorigin, next to the style-sheet host, in
// webFontHeadLines.
constexpr std::string_view kFontFileHost = "https://fonts.gstatic.com";

// Every load problem goes to the log with this prefix; none of them stops the load.
void logProblem(std::string_view text) {
  base::logLine(std::string(">>> ov_LoadTheme: ") += text);
}

// Accepts 1 to 9 ASCII digits and nothing else. "15" passes, while "", "-3", "1.5" and
// "1234567890" fail, so a Number setting that passes stays below one billion.
bool isDecimal(std::string_view s) {
  return !s.empty() && s.size() <= 9 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A value placed into a CSS declaration: letters, digits, blanks and
// ".#%_-" only, so no setting can end the declaration, the rule or the
// style element.
std::string cssValue(std::string_view value) {
  // Filters rather than escapes: "300;} body{x" becomes "300 bodyx". An input made only of other
  // characters gives an empty string.
  std::string out;
  for (char c : value) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == ' ' || c == '.' || c == '#' || c == '%' || c == '_' || c == '-')
      out.push_back(c);
  }
  return out;
}

// The load-mask file named by a setting "index|file": the text after the
// first "|" (the whole text without one), reduced to a bare file name.
std::string loadMaskFile(std::string_view setting) {
  // Example: "2|spin.gif" gives "spin.gif", and "spin.gif" with no bar gives the same. Only the
  // first bar splits, so in "a|b|c.gif" the part "b|c.gif" is kept.
  size_t bar = setting.find('|');
  std::string_view name = bar == std::string_view::npos ? setting : setting.substr(bar + 1);
  // Keeps only the text after the last slash or backslash, so "../../x.gif" becomes "x.gif" and
  // the name can never leave the loaders folder.
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string_view::npos) name = name.substr(slash + 1);
  std::string out;
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '.' || c == '_' || c == '-') out.push_back(c);
  }
  // A name left empty or made only of dots ("", ".", "..") falls back to the default file. It is
  // logged only when the raw name was not empty, so a missing setting passes without a log line.
  if (out.find_first_not_of('.') == std::string::npos) {
    if (!name.empty()) logProblem("load-mask file \"" + std::string(name) + "\" is no file name");
    return std::string(kDefaultLoadMaskFile);
  }
  return out;
}

// Converts the stored colour text to its web form through GetWebColor.
std::string webColor(std::string_view colorText) {
  return GetWebColor(colorText);
}

// Example: f = "4" repeats "border-radius: 4px;" under the -moz-, -webkit-, -ms-, -o- and plain
// names. The caller passes a value already run through cssValue.
std::string radiusRule(std::string_view f) {
  std::string px = std::string(f) + "px;";
  return "-moz-border-radius: " + px + "-webkit-border-radius: " + px + "-ms-border-radius: " + px +
         "-o-border-radius: " + px + "border-radius: " + px;
}

// The returned rule still holds the [[LABEL_WRAP]] token. replaceThemeTokens inserts this rule for
// [[LABEL_FORMS_DEFAULT]] before it replaces [[LABEL_WRAP]], and that order is what fills the
// token.
std::string labelRule(const Tmm& m) {
  return "label:not(.form-check-label):not(.custom-file-label):not(.ov-label-clear){      "
         "font-weight: " +
         cssValue(m.CONFIG_LAYOUT_LABEL_WEIGHT) + " !important;" + "     font-size:12px; " +
         "     color : " + webColor(m.CONFIG_LAYOUT_LABEL_COLOR) + ";" +
         "   -moz-user-select: -moz-none;" + "   -khtml-user-select: none;" +
         "   -webkit-user-select: none;" + "   -ms-user-select: none;" + "   user-select: none;" +
         "     [[LABEL_WRAP]]" + " }";
}

// background is true when the load-mask type setting is not empty. In that case the image also
// goes behind the mask message text at a fixed 96 by 96 px.
std::string loadMaskRules(std::string_view file, bool background) {
  // The file comes from loadMaskFile, so it holds only letters, digits and "._-" and cannot end
  // the quoted url.
  const std::string url =
      "background-image:url( '" + std::string(kLoadersFolder) + std::string(file) + "' );";
  // Background form: a white rounded message box with the image above the text.
  if (background)
    return "#loading .loading-indicator {   border-width:0px;   color:white;   padding:50px;   "
           "background: rgba(0, 0, 0, 0);   " +
           url + "   background-repeat:no-repeat;" + "\t background-size: 96px 96px !important;" +
           "}" + ".x-mask-msg {" + "\tposition: fixed !important;" + "\tpadding:10px !important;" +
           "\t-webkit-border-radius:5px !important;" + "\t-moz-border-radius:5px !important;" +
           "\t-ms-border-radius:5px !important;" + "\t-o-border-radius:5px !important;" +
           "\tborder-radius:5px !important;" + "\tbackground:#fff !important;" +
           "\tanimation: showSweetAlert .3s !important;" +
           "\t-webkit-animation: showSweetAlert .3s !important;" + "}" + ".x-mask-msg-inner {" +
           "\tfont-weight: 600 !important;" + "\tcolor: #595959 !important;" +
           "\tfont-size: 20px !important;" + "\tline-height: 35px !important;" +
           "\tfont-family: 'Helvetica Neue',Helvetica,Arial,sans-serif !important;" + "}" +
           ".x-mask-msg-text {" + "\tpadding:100px 0 0 !important;" + "  " + url +
           "\tbackground-size: 96px 96px !important;" + "}";
  // Default form: no box, the image scaled with "contain" in both the indicator and the message,
  // and the message text hidden.
  return "#loading .loading-indicator {   border-width:0px;   color:white;   padding:50px;   "
         "background: rgba(0, 0, 0, 0);   " +
         url + "   background-repeat:no-repeat;" + "   background-size: contain;" + "}" +
         ".x-mask-msg{" + "   background:none;" + "   border-width:0px;" +
         "   animation: showSweetAlert .3s !important;" +
         "   -webkit-animation: showSweetAlert .3s !important;" + "}" + "/* v. 4.0.0.0 */" +
         ".x-mask-msg-inner{" + "   border-width:0px;" + "   color:none;" + "   padding:50px;" +
         "   background: rgba(0, 0, 0, 0);" + "   " + url + "   background-repeat:no-repeat;" +
         "   background-size: contain;" + "}" + ".x-mask-msg-text{" + "   display:none;" +
         "   background-image:none;" + "}";
}

// The fixed colours of the style sheet, stored blue-green-red, in token order.
struct FixedColor {
  // The placeholder in the style-sheet template that this entry replaces.
  std::string_view token;
  // Turned into CSS text by ColorToHtml when the tokens are replaced.
  base::Color value;
};
// None of these colours is read from a theme file or written back; the same values go into every
// style sheet.
constexpr std::array<FixedColor, 27> kFixedColors = {{
    {"[[COLOR_RED]]", 0x004545D6},
    {"[[COLOR_BORDER_RED]]", 0x004545D6},
    {"[[COLOR_HOVER_RED]]", 0x006464DD},
    {"[[COLOR_GREEN]]", 0x00808040},
    {"[[COLOR_BORDER_GREEN]]", 0x00808040},
    {"[[COLOR_HOVER_GREEN]]", 0x00B7B717},
    {"[[COLOR_BLUE]]", 0x00C78E18},
    {"[[COLOR_BORDER_BLUE]]", 0x00C78E18},
    {"[[COLOR_HOVER_BLUE]]", 0x00E7AE3A},
    {"[[COLOR_BLUEDARK]]", 0x008B2F14},
    {"[[COLOR_BORDER_BLUEDARK]]", 0x008B2F14},
    {"[[COLOR_HOVER_BLUEDARK]]", 0x00C4421C},
    {"[[COLOR_ORANGE]]", 0x00378DE3},
    {"[[COLOR_BORDER_ORANGE]]", 0x00378DE3},
    {"[[COLOR_HOVER_ORANGE]]", 0x0066A8EA},
    {"[[COLOR_GRAY]]", 0x00837074},
    {"[[COLOR_BORDER_GRAY]]", 0x00837074},
    {"[[COLOR_HOVER_GRAY]]", 0x0098878A},
    {"[[COLOR_DARK]]", 0x00292929},
    {"[[COLOR_BORDER_DARK]]", 0x00292929},
    {"[[COLOR_HOVER_DARK]]", 0x00484848},
    {"[[COLOR_SILVER]]", 0x00BBBBBB},
    {"[[COLOR_BORDER_SILVER]]", 0x00BBBBBB},
    {"[[COLOR_HOVER_SILVER]]", 0x00D4D4D4},
    {"[[COLOR_PURPLE]]", 0x00BA1B7E},
    {"[[COLOR_BORDER_PURPLE]]", 0x00EF87C0},
    {"[[COLOR_HOVER_PURPLE]]", 0x00EF87C0},
}};

// Lines of a text as a string list keeps them: each ends with "\n".
std::string asLines(std::string_view text) {
  // Example: "a\r\nb\rc" becomes "a\nb\nc\n"; CRLF and a lone CR each become one "\n".
  std::string out;
  // One extra byte covers the "\n" that may be appended at the end.
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out.push_back('\n');
    } else {
      out.push_back(text[i]);
    }
  }
  // An empty input stays empty, so an empty template adds no blank line.
  if (!out.empty() && out.back() != '\n') out.push_back('\n');
  return out;
}

std::optional<std::string> readWholeFile(const fs::path& file) {
  // A failed status check counts as "not a regular file", so a missing or unreadable path gives
  // nullopt rather than an exception.
  std::error_code ignored;
  if (!fs::is_regular_file(file, ignored)) return std::nullopt;
  // Binary mode keeps CR bytes, so line ends are normalised only in one place, asLines.
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

// A CSS weight: a number or one of the weight words.
bool isWeight(std::string_view value) {
  // Example: "300" and "bold" pass, while "Bold", "" and "heavy" fail and are replaced by the
  // default "300" when settings are read.
  return isDecimal(value) || value == "normal" || value == "bold" || value == "lighter" ||
         value == "bolder";
}

// ---- the parts of a load ----

void readThemeColors(Tmm& m, const std::string& file) {
  // No usable theme file name: every colour takes its table default and the tab-focus colour is
  // white, without opening any file.
  if (file.empty()) {
    for (const ThemeColorKey& k : themeColorKeys()) m.*k.field = std::string(k.defaultValue);
    m.CONFIG_LAYOUT_TAB_COLOR_FOCUS = std::string(kWhite);
    return;
  }
  // A missing file is logged but still read; readString then gives each key's default.
  base::IniFile theme(file);
  if (!theme.fileExists()) logProblem("theme file " + file + " is missing; default colours used");
  for (const ThemeColorKey& k : themeColorKeys()) {
    std::string value = theme.readString("Colors", k.key, k.defaultValue);
    // The menu-font setting may hold the colour name "clWhite", which is swapped for
    // kMenuFontWhite before the colour check.
    if (k.field == &Tmm::CONFIG_LAYOUT_MENUFONT_COLOR && value == "clWhite")
      value = std::string(kMenuFontWhite);
    // A value the colour parser rejects is logged and its default used, so webColor never sees it.
    if (!base::colorFromName(value)) {
      logProblem(file + ": " + std::string(k.key) + " = \"" + value + "\" is no colour; \"" +
                 std::string(k.defaultValue) + "\" used");
      value = std::string(k.defaultValue);
    }
    m.*k.field = std::move(value);
  }
  // The file stores only a flag for the tab-focus colour. "S" reuses the CRUD button colour, and
  // any other value, or no entry, gives white.
  m.CONFIG_LAYOUT_TAB_COLOR_FOCUS = theme.readString("Colors", "tab_color_focus", "N") == "S"
                                        ? m.CONFIG_LAYOUT_BUTTON_COLOR_CRUD
                                        : std::string(kWhite);
}

// Fills every layoutKeys member from the config file, applying the check that each key's kind
// calls for.
void readLayoutSettings(Tmm& m, const std::string& configFile) {
  base::IniFile config(configFile);
  for (const LayoutKey& k : layoutKeys()) {
    std::string value = config.readString(k.section, k.key, k.defaultValue);
    bool good = true;
    // Number and Weight values are checked. MenuType is forced to "1" or "3", so "2" or "" becomes
    // "3". Text and Switch values are taken as read, so a Switch holding "yes" is kept and later
    // compared with "ON" or "OFF".
    switch (k.kind) {
      case LayoutValueKind::Number:
        good = isDecimal(value);
        break;
      case LayoutValueKind::Weight:
        good = isWeight(value);
        break;
      case LayoutValueKind::MenuType:
        value = value == "1" ? "1" : "3";
        break;
      case LayoutValueKind::Text:
      case LayoutValueKind::Switch:
        break;
    }
    // The logged text is the rejected value, and the field receives the table default.
    if (!good) {
      logProblem(configFile + ": " + std::string(k.key) + " = \"" + value + "\" is not valid; \"" +
                 std::string(k.defaultValue) + "\" used");
      value = std::string(k.defaultValue);
    }
    m.*k.field = std::move(value);
  }
  // These two tab colours come from no file: each load sets them to fixed values after the
  // settings are read.
  m.CONFIG_LAYOUT_TAB_BACKGROUND_DEFAULT = "$00373737";
  m.CONFIG_LAYOUT_TAB_COLOR_HOVER = "$00DDDDDD";
}

void applyLanguage(Tmm& m, const LanguageFormats& f) {
  // Copies the server message texts and the number and date formats of the chosen language into m.
  // Everything outside the texts and separators is left as it was.
  m.ServerMessages.InvalidSessionMessage = std::string(f.invalidSession);
  m.ServerMessages.TerminateMessage = std::string(f.sessionEnded);
  m.ServerMessages.UnavailableErrMsg = std::string(f.communicationError);
  m.FormatSettings.ShortDateFormat = std::string(f.shortDateFormat);
  // Only Brazilian Portuguese also sets the date separator and the currency format. For other
  // languages these keep the values from an earlier load.
  if (m.varLT_Lang == ltpt_BR) {
    m.FormatSettings.DateSeparator = "/";
    m.FormatSettings.CurrencyFormat = 0;
  }
  // A language with an empty currency entry keeps whatever CurrencyString m already held.
  if (!f.currency.empty()) m.FormatSettings.CurrencyString = std::string(f.currency);
  m.FormatSettings.ThousandSeparator = std::string(f.thousandSeparator);
  m.FormatSettings.DecimalSeparator = std::string(f.decimalSeparator);
  // The float mask is the thousands separator, "0", the decimal separator and the tail. Example:
  // ",", "." and "00##" give ",0.00##".
  m.varC_Mask_float = std::string(f.thousandSeparator) + "0" + std::string(f.decimalSeparator) +
                      std::string(f.floatTail);
}

// HTML of the session-end page. Its three [[...]] tokens are filled, HTML-escaped, by
// fillSessionEndPage.
constexpr std::string_view kSessionEndPage =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>[[MSGAPPSESSIONOVER]]</title>\n"
    "<style>\n"
    "body { margin: 0; min-height: 100vh; display: flex; align-items: center; justify-content: "
    "center; font-family: system-ui, sans-serif; color: #373737; background: #eaeaea; }\n"
    ".ov-end { display: flex; gap: 32px; align-items: center; flex-wrap: wrap; justify-content: "
    "center; padding: 24px; }\n"
    ".ov-end img { max-width: 320px; width: 100%; border-radius: 8px; }\n"
    ".ov-end h1 { font-size: 48px; margin: 0 0 16px; }\n"
    ".ov-end a { display: block; margin: 8px 0; color: #188ec7; text-decoration: none; }\n"
    ".ov-end a:hover { text-decoration: underline; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<div class=\"ov-end\">\n"
    "<img src=\"/files/images/Orventa_TerminateTemplate.jpg\" alt=\"\">\n"
    "<div>\n"
    "<h1>[[MSGSESSIONOVER]]</h1>\n"
    "<a href=\"/\">Restart System</a>\n"
    "<a href=\"javascript:history.back()\">Go to Previous Page</a>\n"
    "<a href=\"[[WEBSITE]]\">Go to Company WebSite</a>\n"
    "</div>\n"
    "</div>\n"
    "</body>\n"
    "</html>\n";

// What a session that never had a terminate text shows.
constexpr std::string_view kDefaultTerminateMessage = "The session has ended.";

}  // namespace

// ---- tables ----

const std::vector<ThemeColorKey>& themeColorKeys() {
  // Each entry holds the key under [Colors], its default and the Tmm member it fills.
  // readThemeColors and saveTheme both walk this list, so one new entry is read, checked,
  // defaulted and saved alike.
  static const std::vector<ThemeColorKey> keys = {
      {"menu_color", "$00373737", &Tmm::CONFIG_LAYOUT_MENU_COLOR},
      {"menufont_color", "$00FDFFFF", &Tmm::CONFIG_LAYOUT_MENUFONT_COLOR},
      {"menu_logo_color_bg", "$00373737", &Tmm::CONFIG_LAYOUT_MENU_LOGO_BG_COLOR},
      {"menu_logo_color_font", "$00ADB3B8", &Tmm::CONFIG_LAYOUT_MENU_LOGO_FONT_COLOR},
      {"login_color", "$00373737", &Tmm::CONFIG_LAYOUT_LOGIN_COLOR},
      {"label_color", "$00000000", &Tmm::CONFIG_LAYOUT_LABEL_COLOR},
      {"button_color", "$00363636", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR},
      {"button_color_crud", "$00363636", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_CRUD},
      {"button_color_hover", "$00303030", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_HOVER},
      {"button_color_crud_hover", "$00303030", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_CRUD_HOVER},
      {"grid_sel_color", "$00FFFFE0", &Tmm::CONFIG_LAYOUT_GRID_SEL_COLOR},
      {"grid_title_bg", "$00e8e3de", &Tmm::CONFIG_LAYOUT_GRID_TITLE_BG},
      {"grid_title_color", "$00919191", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR},
      {"grid_title_bg_over", "$00e8e3de", &Tmm::CONFIG_LAYOUT_GRID_TITLE_BG_OVER},
      {"grid_title_color_over", "$00919191", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR_OVER},
      {"grid_title_color_icon", "$00919191", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR_ICON},
      {"edit_color", "$00FFFFFF", &Tmm::CONFIG_LAYOUT_EDIT_COLOR},
      {"edit_font_color", "$00000000", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR},
      {"edit_color_readonly", "$00D0D0D0", &Tmm::CONFIG_LAYOUT_EDIT_COLOR_READONLY},
      {"edit_font_color_readonly", "$00000000", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY},
      {"edit_color_trigger", "$00FFFFFF", &Tmm::CONFIG_LAYOUT_EDIT_COLOR_TRIGGER},
      {"edit_font_color_trigger", "$00d0d0d0", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR_TRIGGER},
      {"edit_focus_color", "$00FFFFE0", &Tmm::CONFIG_LAYOUT_EDIT_FOCUS_COLOR},
      {"edlkp_color", "$00B5E4FF", &Tmm::CONFIG_LAYOUT_EDLKP_COLOR},
      {"edlkp_font_color", "$00000000", &Tmm::CONFIG_LAYOUT_EDLKP_FONT_COLOR},
      {"bg_color", "$00EAEAEA", &Tmm::CONFIG_LAYOUT_BG_COLOR},
      {"link_color", "$0051B5F7", &Tmm::CONFIG_LAYOUT_LINK_COLOR},
      {"linkhover_color", "$0051B5F7", &Tmm::CONFIG_LAYOUT_LINKHOVER_COLOR},
  };
  // Built once on first call, as a function-local static.
  return keys;
}

const std::vector<LayoutKey>& layoutKeys() {
  using K = LayoutValueKind;
  // Each entry holds the INI section, key, default, Tmm member and value kind. The kind selects
  // the check in readLayoutSettings, and saveTheme writes every entry back to the config file.
  static const std::vector<LayoutKey> keys = {
      {"Layout", "round_form", "ON", &Tmm::CONFIG_LAYOUT_ROUND_FORM, K::Switch},
      {"Layout", "round_edit", "ON", &Tmm::CONFIG_LAYOUT_ROUND_EDIT, K::Switch},
      {"Layout", "round_edit_factor", "4", &Tmm::CONFIG_LAYOUT_ROUND_EDIT_FACTOR, K::Number},
      {"Layout", "round_panel_factor", "4", &Tmm::CONFIG_LAYOUT_ROUND_PANEL_FACTOR, K::Number},
      {"Layout", "round_btn_factor", "4", &Tmm::CONFIG_LAYOUT_ROUND_BTN_FACTOR, K::Number},
      {"Layout", "user_bg", "OFF", &Tmm::CONFIG_LAYOUT_USER_BG, K::Switch},
      {"Layout", "label_wrap", "ON", &Tmm::CONFIG_LAYOUT_LABEL_WRAP, K::Switch},
      {"Layout", "label_weight", "300", &Tmm::CONFIG_LAYOUT_LABEL_WEIGHT, K::Weight},
      {"Layout", "label_forms_default", "ON", &Tmm::CONFIG_LAYOUT_LABEL_FORMS_DEFAULT, K::Switch},
      {"Layout", "gridblock_offset", "15", &Tmm::CONFIG_LAYOUT_GRIDBLOCK_OFFSET, K::Number},
      {"Layout", "gridblock_anim", "ON", &Tmm::CONFIG_LAYOUT_GRIDBLOCK_ANIM, K::Switch},
      {"Layout", "menufont_size", "12", &Tmm::CONFIG_LAYOUT_MENUFONT_SIZE, K::Number},
      {"Layout", "menu_type", "1", &Tmm::CONFIG_LAYOUT_MENU_TYPE, K::MenuType},
      {"Layout", "tabs_max_open", "10", &Tmm::CONFIG_LAYOUT_TAB_MAX_OPENED, K::Number},
      {"Layout", "tabs_off", "OFF", &Tmm::CONFIG_LAYOUT_TAB_OFF, K::Switch},
      {"Layout", "loadmaskfile", kDefaultLoadMaskFile, &Tmm::CONFIG_LAYOUT_LOADMASK_IMG, K::Text},
      {"Layout", "loadmasktype", "", &Tmm::CONFIG_LAYOUT_LOADMASK_TYPE, K::Text},
      {"Layout", "grids_title_bold", "ON", &Tmm::CONFIG_LAYOUT_GRID_TITLE_BOLD, K::Switch},
      {"Layout", "grids_title_upper", "OFF", &Tmm::CONFIG_LAYOUT_GRID_TITLE_UPPER, K::Switch},
      {"Layout", "scroll_bar_size", "8", &Tmm::CONFIG_LAYOUT_SCROLLBAR_SIZE, K::Number},
      {"Layout", "grid_column_separator", "OFF", &Tmm::CONFIG_LAYOUT_GRID_COLUMN_SEPARATOR,
       K::Switch},
      {"Layout", "grid_row_height", "38", &Tmm::CONFIG_LAYOUT_GRID_ROW_HEIGHT, K::Number},
      {"Layout", "grid_ov_paginator", "OFF", &Tmm::CONFIG_LAYOUT_GRID_OV_PAGINATOR, K::Switch},
      {"Font", "app_font", "Exo", &Tmm::CONFIG_LAYOUT_APP_FONT, K::Text},
      {"Font", "font_all", "ON", &Tmm::CONFIG_LAYOUT_APPLY_FONT_ALL, K::Switch},
  };
  // Built once on first call, like the colour table.
  return keys;
}

// Example: ("files/", "Dark") gives "files/themes/theme_dark.ini". filesFolder is joined as is, so
// it must end in a separator.
std::string themeFilePath(std::string_view filesFolder, std::string_view themeName) {
  std::string name = base::asciiLower(themeName);
  // The lower-cased name may hold only ASCII letters, digits, "_" and "-", so "../x" or "a b"
  // gives "" and no path outside the themes folder can be built. An empty name passes this check,
  // which is why both callers substitute a name first.
  bool plain = std::all_of(name.begin(), name.end(),
                           [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
  if (!plain) return {};
  return std::string(filesFolder) + "themes/theme_" + name + ".ini";
}

// ---- language block ----

const LanguageFormats* languageFormats(TOVLanguagesType language) {
  // One table per language. The entries follow the LanguageFormats field order, and the tables
  // live for the whole process, so returned pointers stay valid.
  static constexpr LanguageFormats kBrazil = {"Erro na Conexão",
                                              "Tentando Novamente...",
                                              "Conexão restabelecida",
                                              "Sessão Inválida ou tempo de sessão expirado",
                                              "Sessão Finalizada",
                                              "Erro de Comunicação",
                                              "dd/MM/yyyy",
                                              "R$",
                                              ".",
                                              ",",
                                              "0##",
                                              "Página",
                                              "de",
                                              "Nenhum registro"};
  static constexpr LanguageFormats kEnglish = {"Connection error",
                                               "Retrying ...",
                                               "Connection restored",
                                               "Invalid session or session time expired",
                                               "Session Ended",
                                               "Communication Error",
                                               "MM/dd/yyyy",
                                               "US$",
                                               ",",
                                               ".",
                                               "00##",
                                               "Page",
                                               "of",
                                               "No records"};
  static constexpr LanguageFormats kBritish = {"Connection error",
                                               "Retrying ...",
                                               "Connection restored",
                                               "Invalid session or session time expired",
                                               "Session Ended",
                                               "Communication Error",
                                               "dd/MM/yyyy",
                                               "£",
                                               ".",
                                               ",",
                                               "0##",
                                               "Page",
                                               "of",
                                               "No records"};
  static constexpr LanguageFormats kSpanish = {"Error de conexión",
                                               "Reintentando ...",
                                               "Conexión restablecida",
                                               "Sesión inválida o tiempo de sesión expirado",
                                               "Sesión finalizada",
                                               "Error de comunicación",
                                               "d/m/y",
                                               "",
                                               ",",
                                               ".",
                                               "0##",
                                               "Página",
                                               "de",
                                               "Ningún registro"};
  static constexpr LanguageFormats kFrench = {"Erreur de connexion",
                                              "Réessayer...",
                                              "Connexion rétablie",
                                              "Session invalide pour la durée de session expirée",
                                              "Session terminée",
                                              "Erreur de communication",
                                              "d/m/y",
                                              "",
                                              ",",
                                              ".",
                                              "0##",
                                              "Page",
                                              "sur",
                                              "Aucun enregistrement"};
  static constexpr LanguageFormats kGerman = {"Verbindungsfehler",
                                              "Wiederholen ...",
                                              "Verbindung wiederhergestellt",
                                              "Ungültige Sitzung für abgelaufene Sitzungszeit",
                                              "Sitzung beendet",
                                              "Kommunikationsfehler",
                                              "d/m/y",
                                              "",
                                              ",",
                                              ".",
                                              "0##",
                                              "Seite",
                                              "von",
                                              "Keine Datensätze"};
  static constexpr LanguageFormats kItalian = {"Errore di connessione",
                                               "Riprova in corso...",
                                               "Connessione ripristinata",
                                               "Sessione non valida per sessione scaduta",
                                               "Sessione terminata",
                                               "Errore di comunicazione",
                                               "d/m/y",
                                               "",
                                               ",",
                                               ".",
                                               "0##",
                                               "Pagina",
                                               "di",
                                               "Nessun record"};
  static constexpr LanguageFormats kTurkish = {"Bağlantı hatası",
                                               "Yeniden deneniyor...",
                                               "Bağlantı yeniden kuruldu",
                                               "Süresi dolmuş oturum süresi için geçersiz oturum",
                                               "Oturum sonlandırıldı",
                                               "İletişim hatası",
                                               "d/m/y",
                                               "",
                                               ",",
                                               ".",
                                               "0##",
                                               "Sayfa",
                                               "/",
                                               "Kayıt yok"};
  static constexpr LanguageFormats kRussian = {"Ошибка подключения",
                                               "Повторная попытка ...",
                                               "Соединение восстановлено",
                                               "Недействительный сеанс или время сеанса истекло",
                                               "Сеанс завершен",
                                               "Ошибка связи",
                                               "d/m/y",
                                               "",
                                               ",",
                                               ".",
                                               "0##",
                                               "Страница",
                                               "из",
                                               "Нет записей"};
  static constexpr LanguageFormats kArabic = {"خطأ في الإتصال",
                                              "حاول مجددا ...",
                                              "تمت استعادة الاتصال",
                                              "انتهت الجلسة أو وقت الجلسة غير صالح",
                                              "انتهت الجلسة",
                                              "خطأ في الاتصال",
                                              "d/m/y",
                                              "",
                                              ",",
                                              ".",
                                              "0##",
                                              "صفحة",
                                              "من",
                                              "لا توجد سجلات"};
  // Several languages share the English table. Portuguese of Portugal, ltUNDEF and any value not
  // listed give nullptr, and callers then fall back to the neutral formats.
  switch (language) {
    case ltpt_BR:
      return &kBrazil;
    case lten_US:
    case ltzn_CH:
    case ltin_ID:
    case ltth_TH:
    case lthi_IN:
      return &kEnglish;
    case lten_GB:
      return &kBritish;
    case ltes_ES:
      return &kSpanish;
    case ltfr_FR:
      return &kFrench;
    case ltde_DE:
      return &kGerman;
    case ltit_IT:
      return &kItalian;
    case lttr_TR:
      return &kTurkish;
    case ltru_RU:
      return &kRussian;
    case ltar_SA:
      return &kArabic;
    case ltUNDEF:
    case ltpt_PT:
      return nullptr;
  }
  return nullptr;
}

// Turns the short date format into the date picker's form, one run of equal characters at a time.
std::string pickerDateFormat(std::string_view shortDateFormat) {
  std::string out;
  for (size_t i = 0; i < shortDateFormat.size();) {
    char c = shortDateFormat[i];
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t run = 1;
    while (i + run < shortDateFormat.size() && shortDateFormat[i + run] == c) ++run;
    // Example: "d/m/y" gives "d/M/yy", and "dd/MM/yyyy" stays "dd/MM/yyyy". One d or m stays
    // single, longer runs become two, and a y run of up to 2 gives "yy", otherwise "yyyy".
    if (lower == 'd')
      out += run == 1 ? "d" : "dd";
    else if (lower == 'm')
      out += run == 1 ? "M" : "MM";
    else if (lower == 'y')
      out += run <= 2 ? "yy" : "yyyy";
    else
      out.append(run, c);
    i += run;
  }
  return out;
}

// Only the first character decides. "MM/dd/yyyy" gives "mm/dd/yyyy", while "dd/MM/yyyy", "d/m/y"
// and an empty format give "dd/mm/yyyy".
std::string sqlDateFormat(std::string_view shortDateFormat, std::string_view databaseKind) {
  std::string format =
      !shortDateFormat.empty() &&
              std::tolower(static_cast<unsigned char>(shortDateFormat.front())) == 'm'
          ? "mm/dd/yyyy"
          : "dd/mm/yyyy";
  // For the database kind "FIREBIRD" the slashes become dots, for example "dd.mm.yyyy".
  if (databaseKind == "FIREBIRD") std::replace(format.begin(), format.end(), '/', '.');
  return format;
}

// ---- style sheet ----

std::string replaceThemeTokens(std::string css, Tmm& m, bool rightToLeft) {
  // One switch governs panel, button, edit and input-icon rounding. Each of these tokens becomes
  // empty when the switch is not "ON".
  const bool rounded = m.CONFIG_LAYOUT_ROUND_EDIT == "ON";
  const std::string editFactor = cssValue(m.CONFIG_LAYOUT_ROUND_EDIT_FACTOR);
  const std::string loadMask = loadMaskFile(m.CONFIG_LAYOUT_LOADMASK_IMG);
  // On a mobile screen the scrollbar size in m itself is set to "5", so the change stays in m
  // after the sheet is built.
  if (m.varB_Mobile_Screen) m.CONFIG_LAYOUT_SCROLLBAR_SIZE = "5";

  // Replaced in array order. [[LABEL_FORMS_DEFAULT]] must stay before [[LABEL_WRAP]], because
  // labelRule's text carries that token.
  const std::pair<std::string_view, std::string> before[] = {
      {"[[TREEMENU-RTL]]",
       rightToLeft ? ".x-treelist-nav .x-treelist-item-expander {    right: 210px;}.x-treelist-nav "
                     "{  text-aling: right;}"
                   : ""},
      {"[[RTL-TEXTALIGN]]", rightToLeft ? "text-align: right;" : ""},
      {"[[RTL-EXPANDER]]", rightToLeft ? "right: 210px;" : ""},
      {"[[RTL-ALIGN-BTN-CAPTION]]",
       rightToLeft ? "margin-right: 5px !important;" : "margin-left: 5px !important;"},
      {"[[LABEL_FORMS_DEFAULT]]", m.CONFIG_LAYOUT_LABEL_FORMS_DEFAULT == "ON" ? labelRule(m) : ""},
      {"[[GRID-COLUMN-SEPARATOR]]",
       m.CONFIG_LAYOUT_GRID_COLUMN_SEPARATOR == "ON"
           ? "border-left: 0px !important;border-right: 0px !important;"
           : "border-left: 1px solid #FFF !important;border-right: 1px solid #FFF !important;"},
      {"[[GRID-ROW-HEIGHT]]", cssValue(m.CONFIG_LAYOUT_GRID_ROW_HEIGHT)},
      {"[[LABEL_WRAP]]", m.CONFIG_LAYOUT_LABEL_WRAP == "OFF" ? "white-space: nowrap;" : ""},
      {"[[BORDER_ROUNDED]]", rounded ? cssValue(m.CONFIG_LAYOUT_ROUND_PANEL_FACTOR) + "px" : ""},
      {"[[BTN_BORDER_ROUNDED]]",
       rounded ? radiusRule(cssValue(m.CONFIG_LAYOUT_ROUND_BTN_FACTOR)) : ""},
      {"[[EDIT_BORDER_ROUNDED]]", rounded ? radiusRule(editFactor) : ""},
      {"[[INPUTICON_BORDER_ROUNDED]]",
       rounded ? "border-radius: " + editFactor + "px 0 0 " + editFactor + "px;" : ""},
      {"[[LINK_COLOR]]", webColor(m.CONFIG_LAYOUT_LINK_COLOR)},
      {"[[LINKHOVER_COLOR]]", webColor(m.CONFIG_LAYOUT_LINKHOVER_COLOR)},
      {"[[APP_FONT]]", cssValue(m.CONFIG_LAYOUT_APP_FONT)},
      {"[[MENU_COLOR]]", webColor(m.CONFIG_LAYOUT_MENU_COLOR)},
      {"[[MENUFONT_COLOR]]", webColor(m.CONFIG_LAYOUT_MENUFONT_COLOR)},
      {"[[MENUFONT_SIZE]]", cssValue(m.CONFIG_LAYOUT_MENUFONT_SIZE)},
      {"[[EDIT_COLOR]]", webColor(m.CONFIG_LAYOUT_EDIT_COLOR)},
      {"[[EDIT_FONT_COLOR]]", webColor(m.CONFIG_LAYOUT_EDIT_FONT_COLOR)},
      {"[[EDIT_COLOR_TRIGGER]]", webColor(m.CONFIG_LAYOUT_EDIT_COLOR_TRIGGER)},
      {"[[EDIT_FONT_COLOR_TRIGGER]]", webColor(m.CONFIG_LAYOUT_EDIT_FONT_COLOR_TRIGGER)},
      {"[[GRID_SEL_COLOR]]", webColor(m.CONFIG_LAYOUT_GRID_SEL_COLOR)},
      {"[[GRID-TITLE-BG]]", webColor(m.CONFIG_LAYOUT_GRID_TITLE_BG)},
      {"[[GRID-TITLE-COLOR]]", webColor(m.CONFIG_LAYOUT_GRID_TITLE_COLOR)},
      {"[[GRID-TITLE-BG-OVER]]", webColor(m.CONFIG_LAYOUT_GRID_TITLE_BG_OVER)},
      {"[[GRID-TITLE-COLOR-OVER]]", webColor(m.CONFIG_LAYOUT_GRID_TITLE_COLOR_OVER)},
      {"[[GRID-TITLE-COLOR-ICON]]", webColor(m.CONFIG_LAYOUT_GRID_TITLE_COLOR_ICON)},
      {"[[EDIT_FOCUS_COLOR]]", webColor(m.CONFIG_LAYOUT_EDIT_FOCUS_COLOR)},
      {"[[TAB_COLOR_FOCUS]]", webColor(m.CONFIG_LAYOUT_TAB_COLOR_FOCUS)},
      {"[[TAB_COLOR_FONT]]", m.CONFIG_LAYOUT_TAB_COLOR_FOCUS == kWhite ? "black" : "white"},
      {"[[LOGIN_COLOR]]", webColor(m.CONFIG_LAYOUT_LOGIN_COLOR)},
      {"[[BUTTON_COLOR_HOVER]]", webColor(m.CONFIG_LAYOUT_BUTTON_COLOR_HOVER)},
      {"[[BUTTON_COLOR_CRUD_HOVER]]", webColor(m.CONFIG_LAYOUT_BUTTON_COLOR_CRUD_HOVER)},
      {"[[BUTTON_COLOR_CRUD]]", webColor(m.CONFIG_LAYOUT_BUTTON_COLOR_CRUD)},
      {"[[BUTTON_COLOR]]", webColor(m.CONFIG_LAYOUT_BUTTON_COLOR)},
  };
  // The user template was appended before this call, so its tokens are replaced as well.
  for (const auto& [token, value] : before) css = replaceAll(css, token, value);
  // The fixed colours are replaced after the theme-driven tokens, so a theme value cannot
  // contribute a fixed-colour token.
  for (const FixedColor& c : kFixedColors) css = replaceAll(css, c.token, ColorToHtml(c.value));

  // Replaced last, after the scrollbar size may have been changed for mobile above.
  const std::pair<std::string_view, std::string> after[] = {
      {"[[SCROLLBAR-SIZE]]", cssValue(m.CONFIG_LAYOUT_SCROLLBAR_SIZE)},
      {"[[GRID-TITLE-BOLD]]", m.CONFIG_LAYOUT_GRID_TITLE_BOLD == "ON" ? "font-weight: 500;" : ""},
      {"[[GRID-TITLE-UPPER]]", m.CONFIG_LAYOUT_GRID_TITLE_UPPER == "ON"
                                   ? "text-transform: uppercase;"
                                   : "text-transform: capitalize;"},
      {"[[OV-LOADMASK]]", loadMaskRules(loadMask, !m.CONFIG_LAYOUT_LOADMASK_TYPE.empty())},
  };
  // The load-mask rules hold no [[...]] tokens, so nothing they insert is replaced again.
  for (const auto& [token, value] : after) css = replaceAll(css, token, value);
  // With the "BG" type the token stays in the text.
  if (m.CONFIG_LAYOUT_LOADMASK_TYPE.empty()) css = replaceAll(css, "[[LOADMASKFILE]]", loadMask);
  return css;
}

// Stores the normalised user template in m.varC_TempFile, or empty when it is missing, before
// anything else. That happens even when the main template is missing, and then the result is an
// empty sheet.
std::string buildCustomCSS(const std::optional<std::string>& mainTemplate,
                           const std::optional<std::string>& userTemplate, Tmm& m,
                           bool rightToLeft) {
  m.varC_TempFile = userTemplate ? asLines(*userTemplate) : std::string();
  if (!mainTemplate) return {};
  std::string css = asLines(*mainTemplate);
  // The user template follows the main one, so for rules of equal weight the user's rules win by
  // coming later.
  if (!m.varC_TempFile.empty()) css += m.varC_TempFile;
  return replaceThemeTokens(std::move(css), m, rightToLeft);
}

// Builds the head lines that load the application font from the web-font service: two preconnect
// links and one style-sheet link.
std::string webFontHeadLines(std::string_view fontName) {
  // The family as the service's query wants it: blanks as "+", anything but
  // letters, digits and "+-_." percent-encoded.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string family;
  // Example: "Open Sans" gives "Open+Sans", and "&" (byte 0x26) gives "%26". Each byte of a
  // multi-byte character is encoded on its own.
  for (unsigned char c : fontName) {
    if (c == ' ') {
      family.push_back('+');
    } else if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      family.push_back(static_cast<char>(c));
    } else {
      family.push_back('%');
      family.push_back(kHex[c >> 4]);
      family.push_back(kHex[c & 15]);
    }
  }
  // Asks for weights 300, 400, 500 and 700 in both upright and italic. The URL is HTML-escaped in
  // the link because it holds "&".
  const std::string href =
      std::string(kFontCssHost) + "/css2?family=" + family +
      ":ital,wght@0,300;0,400;0,500;0,700;1,300;1,400;1,500;1,700&display=swap";
  return "<link rel=\"preconnect\" href=\"" + std::string(kFontCssHost) + "\">\n" +
         "<link rel=\"preconnect\" href=\"" + std::string(kFontFileHost) + "\" crossorigin>\n" +
         "<link href=\"" + base::htmlEscape(href) + "\" rel=\"stylesheet\">\n";
}

// Each token receives HTML-escaped text. The title is the product word, "-" and the message, and
// the heading is the message alone. A token missing from the page is left unchanged.
std::string fillSessionEndPage(std::string page, std::string_view terminateMessage,
                               std::string_view webSite) {
  const std::string message(terminateMessage);
  page = replaceAll(page, "[[MSGAPPSESSIONOVER]]",
                    base::htmlEscape(std::string(kProductWord) + "-" + message));
  page = replaceAll(page, "[[MSGSESSIONOVER]]", base::htmlEscape(message));
  return replaceAll(page, "[[WEBSITE]]", base::htmlEscape(webSite));
}

// The unfilled template, used only when the server has no terminate template yet.
std::string_view sessionEndTemplate() {
  return kSessionEndPage;
}

// ---- load and save ----

void applyLanguageFormats(Tmm& m, ui::Session* session) {
  // A known language sets m's formats and, with a session, the picker's date, time, separators and
  // paging words.
  if (const LanguageFormats* language = languageFormats(m.varLT_Lang)) {
    applyLanguage(m, *language);
    if (session) {
      session->dateFormat = pickerDateFormat(m.FormatSettings.ShortDateFormat);
      session->timeFormat = "HH:mm";
      // Only the first character of each separator is kept.
      session->decimalSeparator = m.FormatSettings.DecimalSeparator.front();
      session->thousandSeparator = m.FormatSettings.ThousandSeparator.front();
      session->pagingWords = {std::string(language->pageWord), std::string(language->ofWord),
                              std::string(language->noRowsWord)};
    }
  } else {
    // A language without formats of its own writes as a new session does,
    // not as the language of a load before (the browser's, at log-in) did.
    m.FormatSettings = {};
    // The float mask is emptied as well, so no separator of the earlier language stays in it.
    m.varC_Mask_float.clear();
    if (session) {
      session->dateFormat = "dd/MM/yyyy";
      session->timeFormat = "HH:mm";
      session->decimalSeparator = '.';
      session->thousandSeparator = ',';
      session->pagingWords = {};
    }
  }
  // Computed in both branches from whatever short date format m holds now.
  m.APP_SQL_DATE_FORMAT =
      sqlDateFormat(m.FormatSettings.ShortDateFormat, m.CONFIG_DATABASE_FIREDAC);
}

// Runs in a fixed order: colours, then layout settings, then language. The style sheet is built
// last, because it reads all of them.
void loadTheme(Tmm& m, const std::string& filesFolder, std::string_view themeName,
               const ThemeLoadTarget& target) {
  // 1. The theme's colours.
  const std::string name = themeName.empty() ? std::string("active") : base::asciiLower(themeName);
  // A bad name gives "", and readThemeColors then uses all the default colours.
  const std::string themeFile = themeFilePath(filesFolder, name);
  if (themeFile.empty()) logProblem("theme name \"" + name + "\" names no theme file");
  readThemeColors(m, themeFile);

  // 2. The layout and font settings.
  m.varC_Temp1 = configFilePath(filesFolder);
  // The config path is also left in m.varC_Temp1.
  readLayoutSettings(m, m.varC_Temp1);

  // 3 and 5. The formats and texts of the session language, and the date
  // format of SQL literals.
  applyLanguageFormats(m, target.session);

  // Without a server module the load ends here: m and the session are updated, and nothing is sent
  // to a server.
  if (!target.server) return;
  ui::ServerModule& server = *target.server;
  // The mark of the request this load runs for: a control-panel request
  // (mark 1) only empties the style sheet.
  const bool controlPanel = server.requestMark() == 1;

  // 6 and 7. The style sheet and the head lines, built aside.
  std::string css;
  // Both stay empty for a control-panel request, which empties the server's style sheet and leaves
  // its meta lines as they were.
  std::string meta;
  if (!controlPanel) {
    const fs::path cssFolder = fs::path(filesFolder) / "css";
    std::optional<std::string> userTemplate =
        readWholeFile(cssFolder / "servermodule_customcss_userdef.css");
    std::optional<std::string> mainTemplate =
        readWholeFile(cssFolder / "servermodule_customcss.css");
    // A missing main template makes buildCustomCSS return "", so the server's style sheet is
    // emptied.
    if (!mainTemplate) logProblem("style-sheet template servermodule_customcss.css is missing");
    css = buildCustomCSS(mainTemplate, userTemplate, m, target.rightToLeft);
    meta = webFontHeadLines(m.CONFIG_LAYOUT_APP_FONT);
  }

  // Every server-wide change in one step.
  const LanguageFormats* language = languageFormats(m.varLT_Lang);
  // All server-wide updates happen under the server's shared-state lock, so no other request sees
  // a half-applied theme.
  server.withSharedStateLocked([&] {
    if (language)
      server.setConnectionFailureRecovery({std::string(language->errorMessage),
                                           std::string(language->retryMessage),
                                           std::string(language->restoredMessage)});
    // 4. The session-end page: only the first load finds its tokens.
    ui::ServerMessages messages = server.serverMessages();
    // Only an empty template is replaced by the built-in page. Once a load has filled its tokens,
    // later loads find none, and the page keeps the first message.
    if (messages.terminateTemplate.empty())
      messages.terminateTemplate = std::string(sessionEndTemplate());
    const std::string terminate = messages.terminateMessage.empty()
                                      ? std::string(kDefaultTerminateMessage)
                                      : messages.terminateMessage;
    messages.terminateTemplate =
        fillSessionEndPage(std::move(messages.terminateTemplate), terminate, kProductWebSite);
    // The messages are read, changed and written back as one copy inside the lock, so no
    // concurrent change is lost in between.
    server.setServerMessages(std::move(messages));
    server.setCustomCSS(std::move(css));
    if (!controlPanel) server.setCustomMeta(std::move(meta));
  });
}

// Writes the colours to the theme file and the layout settings to the config file. An empty name
// saves as "default", while loading reads "active".
void saveTheme(Tmm& m, const std::string& filesFolder, std::string_view themeName) {
  const std::string name = themeName.empty() ? std::string("default") : base::asciiLower(themeName);
  const std::string themeFile = themeFilePath(filesFolder, name);
  // Unlike loadTheme, a bad name is an error here, because a write needs a real path.
  if (themeFile.empty())
    throw std::invalid_argument("theme name \"" + name + "\" names no theme file");
  // The colour name "clWhite" is stored as kMenuFontWhite, the same swap that loading makes.
  if (m.CONFIG_LAYOUT_MENUFONT_COLOR == "clWhite")
    m.CONFIG_LAYOUT_MENUFONT_COLOR = std::string(kMenuFontWhite);

  // Creates the themes folder if needed, and it may throw on a file-system error.
  fs::create_directories(fs::path(themeFile).parent_path());
  base::IniFile theme(themeFile);
  for (const ThemeColorKey& k : themeColorKeys()) theme.writeString("Colors", k.key, m.*k.field);
  // Only whether the focus colour differs from white is stored. A later load turns "S" into the
  // CRUD button colour, so a focus colour that differed from both white and the CRUD colour comes
  // back as the CRUD colour.
  theme.writeString("Colors", "tab_color_focus",
                    m.CONFIG_LAYOUT_TAB_COLOR_FOCUS != kWhite ? "S" : "N");

  m.varC_Temp1 = configFilePath(filesFolder);
  base::IniFile config(m.varC_Temp1);
  // Writes every layout field as it stands, including a scrollbar size of "5" set for a mobile
  // screen.
  for (const LayoutKey& k : layoutKeys()) config.writeString(k.section, k.key, m.*k.field);
}

// "FileVersion" and "ProductVersion" give the same value, "ProductName" gives the product word,
// and any other name gives "".
std::string GetVersionInfo(std::string_view name) {
  if (name == "FileVersion" || name == "ProductVersion") return FileVersion();
  if (name == "ProductName") return std::string(kProductWord);
  return {};
}

// ---- the service data module's routines ----

void tdm_ov::ov_LoadTheme(const std::string& themeName) {
  // Works on the shared main module, so the load changes the values every caller of mainModule()
  // reads.
  Tmm& m = mainModule();
  ui::ServerModule* server = ui::serverModule();
  ui::Session* s = session();
  // Uses the server's files folder when a server module exists, otherwise the global files path.
  const std::string files = server ? server->filesFolderPath() : m.APP_PATH_FILES_GLOBAL;
  // Right-to-left applies only when a session exists and reports it. Without a server the load
  // stops after the language formats.
  loadTheme(m, files, themeName, ThemeLoadTarget{server, s, s && s->rightToLeft()});
}

void tdm_ov::ov_SaveTheme(const std::string& themeName) {
  Tmm& m = mainModule();
  ui::ServerModule* server = ui::serverModule();
  // Saves to the same folder that ov_LoadTheme would read from.
  saveTheme(m, server ? server->filesFolderPath() : m.APP_PATH_FILES_GLOBAL, themeName);
}

}  // namespace core
