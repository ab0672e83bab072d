/*
 * Holds the settings screen's data that does not depend on its controls: the table pairing each
 * colour target panel with its session field, the border-panel and preset names derived from
 * component names, hex colour parsing, and the CR and LF stripping. writeApplicationSettings
 * passes every string key through that stripping via its put helper, writes the database port as
 * an integer and resets the session's active database.
 */
#include "shell/SettingsValues.h"

#include <algorithm>
#include <cctype>

#include "core/MainModule.h"
#include "platform/base/IniFile.h"
#include "platform/base/Text.h"

namespace shell {

using core::Tmm;

const std::vector<ColorTarget>& colorTargets() {
  // Built once in a function-local static. Callers must test field before using m.*field, because
  // the "btnSelColor_LookUpEditFont" row has none.
  static const std::vector<ColorTarget> targets = {
      {"btnSelColor_Login", &Tmm::CONFIG_LAYOUT_LOGIN_COLOR, true},
      {"btnSelColor_Button_Color", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR, true},
      {"btnSelColor_Button_Color_Hover", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_HOVER, false},
      {"btnSelColor_Button_Color_Crud", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_CRUD, true},
      {"btnSelColor_Button_Color_Crud_Hover", &Tmm::CONFIG_LAYOUT_BUTTON_COLOR_CRUD_HOVER, false},
      {"btnSelColor_Menu", &Tmm::CONFIG_LAYOUT_MENU_COLOR, true},
      {"btnSelColor_MenuFont", &Tmm::CONFIG_LAYOUT_MENUFONT_COLOR, true},
      {"btnSelColor_LookUp", &Tmm::CONFIG_LAYOUT_EDLKP_COLOR, true},
      {"btnSelColor_LookUpEditFont", nullptr, true},
      {"btnSelColor_LookUpFont", &Tmm::CONFIG_LAYOUT_EDLKP_FONT_COLOR, false},
      {"btnSelColor_Bg", &Tmm::CONFIG_LAYOUT_BG_COLOR, true},
      {"btnSelColor_EditFoco", &Tmm::CONFIG_LAYOUT_EDIT_FOCUS_COLOR, true},
      {"btnSelColor_MenuLogoBG", &Tmm::CONFIG_LAYOUT_MENU_LOGO_BG_COLOR, true},
      {"btnSelColor_MenuLogoFont", &Tmm::CONFIG_LAYOUT_MENU_LOGO_FONT_COLOR, true},
      {"btnSelCOLOR_LINK", &Tmm::CONFIG_LAYOUT_LINK_COLOR, true},
      {"btnSelCOLOR_LINKHOVER", &Tmm::CONFIG_LAYOUT_LINKHOVER_COLOR, true},
      {"btnSelColor_FormLabel", &Tmm::CONFIG_LAYOUT_LABEL_COLOR, true},
      {"btnSelColor_GridSelect", &Tmm::CONFIG_LAYOUT_GRID_SEL_COLOR, true},
      {"btnSelColor_GridTitleBG", &Tmm::CONFIG_LAYOUT_GRID_TITLE_BG, true},
      {"btnSelColor_GridTitleColor", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR, true},
      {"btnSelColor_GridTitleColorBGOver", &Tmm::CONFIG_LAYOUT_GRID_TITLE_BG_OVER, true},
      {"btnSelColor_GridTitleColorOver", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR_OVER, true},
      {"btnSelColor_GridTitleColorIcon", &Tmm::CONFIG_LAYOUT_GRID_TITLE_COLOR_ICON, true},
      {"btnSelColor_EditColor", &Tmm::CONFIG_LAYOUT_EDIT_COLOR, true},
      {"btnSelColor_EditColorFont", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR, true},
      {"btnSelColor_EditColorReadOnly", &Tmm::CONFIG_LAYOUT_EDIT_COLOR_READONLY, true},
      {"btnSelColor_EditColorFontReadOnly", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR_READONLY, true},
      {"btnSelColor_EditColorTrigger", &Tmm::CONFIG_LAYOUT_EDIT_COLOR_TRIGGER, true},
      {"btnSelColor_EditColorFontTrigger", &Tmm::CONFIG_LAYOUT_EDIT_FONT_COLOR_TRIGGER, true},
  };
  return targets;
}

std::string borderPanelName(std::string_view targetName) {
  std::string name = base::asciiLower(targetName);
  // Removes every "_hover", so a hover target shares its border panel with its plain target.
  // Example: "btnSelColor_Button_Color_Hover" becomes "btnselcolor_button_color", then
  // "button_color" after the first "_", giving "paBorderbutton_color".
  for (size_t at; (at = name.find("_hover")) != std::string::npos;) name.erase(at, 6);
  const size_t bar = name.find('_');
  return "paBorder" + (bar == std::string::npos ? name : name.substr(bar + 1));
}

std::string presetThemeName(std::string_view componentName) {
  // Three characters or fewer give an empty name; "btnDefault" gives "default".
  if (componentName.size() <= 3) return {};
  return base::asciiLower(componentName.substr(3, 20));
}

std::optional<base::Color> colorFromHex(std::string_view hex) {
  // The digit check keeps std::stoi from throwing on the channel texts.
  if (hex.size() != 6 ||
      !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
    return std::nullopt;
  const auto channel = [&](size_t at) {
    return static_cast<base::Color>(std::stoi(std::string(hex.substr(at, 2)), nullptr, 16));
  };
  // Red goes into the lowest byte and blue into the highest. Example: "FF8000" gives 0xFF | 0x80
  // << 8 | 0x00 << 16, that is 0x0080FF.
  return channel(0) | (channel(2) << 8) | (channel(4) << 16);
}

std::string configValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Removes CR and LF wherever they occur, not only at the ends; every other character stays.
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

int numberOrZero(std::string_view text) {
  const auto value = base::parseInt(base::trim(text));
  // Negative values and those above 0x7FFFFFFF give 0, so "-5" gives 0 and "  8080 " gives 8080.
  if (!value || *value < 0 || *value > 0x7FFFFFFF) return 0;
  return static_cast<int>(*value);
}

void writeApplicationSettings(Tmm& m, const std::string& configFile) {
  // The file is opened for each call, and the keys are written in the order below.
  base::IniFile ini(configFile);
  const auto put = [&](std::string_view section, std::string_view key, std::string_view value) {
    ini.writeString(section, key, configValue(value));
  };
  put("App", "type", m.CONFIG_APP_TYPE);
  put("App", "language", m.CONFIG_LANGUAGE);
  // The boolean is written as "1" or "0".
  put("App", "session_log", m.CONFIG_SESSION_LOG ? "1" : "0");

  put("DataBase", "dbms", m.CONFIG_DATABASE_FIREDAC);
  put("DataBase", "ip", m.CONFIG_DATABASE_HOST_IP);
  // The only numeric key; it is written as an integer without passing through configValue.
  ini.writeInteger("DataBase", "port", m.CONFIG_DATABASE_PORT);
  put("DataBase", "user", m.CONFIG_DATABASE_USERNAME);
  put("DataBase", "password", m.CONFIG_DATABASE_PASSWORD);
  put("DataBase", "dbname", m.CONFIG_DATABASE_NAME);
  m.DATABASE_ACTIVE.clear();

  put("Email", "email", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER);
  put("Email", "host", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST);
  // The SMTP port stays the session's text and is written through put like the other mail keys.
  put("Email", "smtpport", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT);
  put("Email", "user", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER);
  put("Email", "password", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS);
  put("Email", "confirm", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION);
  put("Email", "thread", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD);
  put("Email", "tls", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS);
  put("Email", "ssl", m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL);

  put("Layout", "active", m.CONFIG_LAYOUT_ACTIVE_THEME);
}

}  // namespace shell
