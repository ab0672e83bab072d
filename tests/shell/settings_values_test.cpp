// What the settings screen turns its controls into: picked colours, colour
// texts, border and preset names, numbers, and the configuration keys it
// writes, read back through the configuration loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/Configuration.h"
#include "core/MainModule.h"
#include "core/Themes.h"
#include "platform/base/IniFile.h"
#include "shell/SettingsValues.h"

namespace shell {
namespace {

namespace fs = std::filesystem;

// Each case expects a colour or nothing. The six digits are read as red, green and blue pairs and
// packed with red in the low byte, so "0a0B0c" gives 0x0C0B0A. Letters of either case count, but a
// leading "#", a seventh character, a line break, a leading space or too few digits rejects the
// whole text.
TEST(SettingsValues, PickedColourIsExactlySixHexDigits) {
  struct Case {
    const char* text;
    std::optional<base::Color> colour;
  } cases[] = {
      {"d64545", 0x4545D6},  // red first in, blue first out
      {"FFFFFF", 0xFFFFFF},      {"000000", 0x000000},
      {"0a0B0c", 0x0C0B0A},      {"#12345g", std::nullopt},
      {"12345g", std::nullopt},  {"12345", std::nullopt},
      {"1234567", std::nullopt}, {"#123456", std::nullopt},
      {"1234\n5", std::nullopt}, {"123456\r\n[x]", std::nullopt},
      {" 12345", std::nullopt},  {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(colorFromHex(c.text), c.colour) << c.text;
}

// The panel name is "paBorder" plus the lower-cased rest after "btnSelColor_", with that prefix
// matched in any case. A trailing "_Hover" is dropped, while "LINKHOVER", with no underscore
// before "HOVER", keeps it.
TEST(SettingsValues, BorderPanelsAndPresetNames) {
  EXPECT_EQ(borderPanelName("btnSelColor_Login"), "paBorderlogin");
  EXPECT_EQ(borderPanelName("btnSelColor_Button_Color_Hover"), "paBorderbutton_color");
  EXPECT_EQ(borderPanelName("btnSelColor_Button_Color_Crud_Hover"), "paBorderbutton_color_crud");
  EXPECT_EQ(borderPanelName("btnSelCOLOR_LINKHOVER"), "paBorderlinkhover");
  // Preset names drop "btn" and lower-case the rest. As the long name shows, they are cut to
  // twenty characters, and "btn" alone gives an empty name.
  EXPECT_EQ(presetThemeName("btnBlue"), "blue");
  EXPECT_EQ(presetThemeName("btnLightBlue"), "lightblue");
  EXPECT_EQ(presetThemeName("btnDarkMode"), "darkmode");
  EXPECT_EQ(presetThemeName("btnAVeryLongPresetNameIndeed"), "averylongpresetnamei");
  EXPECT_EQ(presetThemeName("btn"), "");
  // The settings screen knows 29 colour targets.
  EXPECT_EQ(colorTargets().size(), 29u);
}

// By these cases numberOrZero trims surrounding spaces and gives 0 for text that is not a
// non-negative number fitting its type, such as "-1" or eleven digits. configValue removes every
// carriage return and line feed, whether paired or alone.
TEST(SettingsValues, NumbersAndLineBreaks) {
  EXPECT_EQ(numberOrZero("3050"), 3050);
  EXPECT_EQ(numberOrZero(" 5432 "), 5432);
  EXPECT_EQ(numberOrZero("abc"), 0);
  EXPECT_EQ(numberOrZero(""), 0);
  EXPECT_EQ(numberOrZero("-1"), 0);
  EXPECT_EQ(numberOrZero("99999999999"), 0);
  EXPECT_EQ(configValue("a\r\nb\nc\rd"), "abcd");
  EXPECT_EQ(configValue("plain"), "plain");
}

// Each preset's theme file, named through presetThemeName under the shipped files folder, must
// exist. Every theme colour key in its Colors section must hold a text base::colorFromName
// accepts, and an absent key reads as "" and so fails.
TEST(SettingsValues, EveryPresetShipsItsThemeWithEveryColour) {
  for (const char* preset :
       {"btnBlue", "btnGray", "btnRed", "btnOrange", "btnGreen", "btnLightBlue", "btnDarkGray",
        "btnSalmon", "btnChocolate", "btnPurple", "btnDarkMode"}) {
    const std::string file =
        std::string(OV_FILES_DIR) + "/themes/theme_" + presetThemeName(preset) + ".ini";
    ASSERT_TRUE(fs::is_regular_file(file)) << file;
    const base::IniFile ini(file);
    for (const core::ThemeColorKey& key : core::themeColorKeys()) {
      const std::string value = ini.readString("Colors", key.key, "");
      EXPECT_TRUE(base::colorFromName(value).has_value()) << file << " " << key.key << "=" << value;
    }
  }
}

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps the folders of parallel runs apart; TearDown removes the folder with
    // everything written into it.
    folder_ = fs::temp_directory_path() / ("ov-settings-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    // The path comes from the same function the application uses, given the folder with a trailing
    // slash.
    file_ = core::configurationFilePath(folder_.string() + "/");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Returns the whole file as written, so the order of its keys can be checked.
  std::string text() const {
    std::ifstream in(file_);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  fs::path folder_;
  std::string file_;
};

TEST_F(SettingsFile, WritesEveryKeyInOrderWithoutLineBreaks) {
  {
    std::ofstream out(file_);
    // These keys are written beforehand to show that the writer keeps keys it does not set.
    out << "[App]\napp_port=8123\n[Server]\nmax_sessions=7\n";
  }
  core::Tmm m(nullptr);
  m.CONFIG_APP_TYPE = "default";
  m.CONFIG_LANGUAGE = "en_US";
  m.CONFIG_SESSION_LOG = true;
  m.CONFIG_DATABASE_FIREDAC = "PGSQL";
  // Written as is, this line break would start a Server section whose max_sessions would then read
  // as 1.
  m.CONFIG_DATABASE_HOST_IP = "127.0.0.1\n[Server]\nmax_sessions=1";
  m.CONFIG_DATABASE_PORT = 5432;
  m.CONFIG_DATABASE_USERNAME = "ov";
  m.CONFIG_DATABASE_PASSWORD = "p;w=d";
  m.CONFIG_DATABASE_NAME = "ov_db";
  m.DATABASE_ACTIVE = "PGSQLSQLConn";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER = "from@example.com";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST = "127.0.0.1";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT = "2525";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER = "account\r\nuser";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS = "secret";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION = "1";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD = "0";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS = "1";
  m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL = "0";
  m.CONFIG_LAYOUT_ACTIVE_THEME = "red";
  writeApplicationSettings(m, file_);

  // Writing the settings clears DATABASE_ACTIVE.
  EXPECT_TRUE(m.DATABASE_ACTIVE.empty());
  const base::IniFile ini(file_);
  // Keys already there stay; a line break injected no key.
  EXPECT_EQ(ini.readString("App", "app_port", ""), "8123");
  EXPECT_EQ(ini.readString("Server", "max_sessions", ""), "7");
  // The injected text stays inside the ip value with its line breaks removed, so max_sessions
  // above is still 7.
  EXPECT_EQ(ini.readString("DataBase", "ip", ""), "127.0.0.1[Server]max_sessions=1");
  EXPECT_EQ(ini.readString("Email", "user", ""), "accountuser");
  EXPECT_EQ(ini.readString("DataBase", "port", ""), "5432");
  // A semicolon and an equals sign inside a value come back unchanged.
  EXPECT_EQ(ini.readString("DataBase", "password", ""), "p;w=d");
  EXPECT_EQ(ini.readString("Email", "thread", ""), "0");
  EXPECT_EQ(ini.readString("Layout", "active", ""), "red");

  // What a new session reads back.
  core::Tmm next(nullptr);
  // A fresh Tmm reads the file through the configuration loader, so these checks hold for what a
  // new session sees, not only for the file's text.
  core::readConfiguration(next, core::ConfigSources{folder_.string() + "/", "[Auto]", ""});
  EXPECT_EQ(next.CONFIG_LANGUAGE, "en_US");
  EXPECT_TRUE(next.CONFIG_SESSION_LOG);
  EXPECT_EQ(next.CONFIG_DATABASE_FIREDAC, "PGSQL");
  EXPECT_EQ(next.CONFIG_DATABASE_PORT, 5432);
  EXPECT_EQ(next.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT, "2525");
  EXPECT_EQ(next.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS, "1");
  EXPECT_EQ(next.CONFIG_LAYOUT_ACTIVE_THEME, "red");

  // The keys of each section in the order written.
  const std::string all = text();
  // Each check compares where the text of each key first occurs in the file.
  const auto at = [&](const char* key) { return all.find(key); };
  EXPECT_LT(at("type="), at("language="));
  EXPECT_LT(at("language="), at("session_log="));
  EXPECT_LT(at("dbms="), at("dbname="));
  EXPECT_LT(at("email="), at("ssl="));
}

}  // namespace
}  // namespace shell
