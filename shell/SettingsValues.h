// What the settings screen reads from its controls and writes to the
// configuration file, apart from the controls themselves: the colour targets
// and their session fields, the colour texts, and the configuration keys of
// the application, database and mail settings.
//
// Every value that goes into the configuration file loses its CR and LF: an
// INI line break would start a new key. Passwords go into the file as the
// program stores them, but never into a log line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Colors.h"

namespace core {
class Tmm;
}

namespace shell {

// A colour target of the settings screen: its panel, the session field that
// holds its colour (null for the one that edits nothing) and whether its
// right button opens the copy menu.
struct ColorTarget {
  std::string_view panel;
  std::string core::Tmm::*field;
  bool copyMenu;
};
const std::vector<ColorTarget>& colorTargets();

// The border panel that marks a target as selected: the target's name in
// lower case without "_hover", from after its first "_", behind "paBorder".
std::string borderPanelName(std::string_view targetName);

// A preset's theme name: its component name from the fourth character on,
// at most 20 characters, in lower case ("btnLightBlue" gives "lightblue").
std::string presetThemeName(std::string_view componentName);

// A picked colour "rrggbb" (exactly six hexadecimal digits, red first) as a
// colour; nothing for any other text.
std::optional<base::Color> colorFromHex(std::string_view hex);

// A value for the configuration file: the text without CR and LF.
std::string configValue(std::string_view text);

// A port or number typed into an edit: its integer value, 0 when the text is
// not a number.
int numberOrZero(std::string_view text);

// Writes the application, database and mail keys and the active theme name
// from the session into the configuration file, in their fixed order, and
// clears DATABASE_ACTIVE between the database and the mail keys so that the
// session's next connection is set up from the new values. Throws what the
// file writes throw.
void writeApplicationSettings(core::Tmm& m, const std::string& configFile);

}  // namespace shell
