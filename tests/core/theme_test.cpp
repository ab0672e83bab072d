// Themes: the colours and layout settings a theme load reads and a save
// writes back, the formats of each session language, the style sheet built
// from a template, and the server-wide state that loads of many sessions
// share.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/Themes.h"
#include "platform/base/Text.h"
#include "platform/data/MemTable.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/ServerModule.h"
#include "platform/ui/Session.h"
#include "platform/ui/SessionManager.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Directory set at build time through OV_CORE_FIXTURES. It holds setting_keys.txt and the css
// templates that copyFixtureTemplates copies, and the tests only read from it.
const fs::path kFixtures = fs::path(OV_CORE_FIXTURES);

// Each test gets its own tree under the system temp directory. Its files/ folder, as a path ending
// in a slash, is the base directory passed to loadTheme and saveTheme, and TearDown removes the
// whole tree.
class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static counter plus the process id gives every test a distinct directory, both within
    // one run and across runs in parallel. remove_all first clears anything left by an earlier
    // process that had the same id.
    static int serial = 0;
    root_ = fs::temp_directory_path() /
            ("ov-theme-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(root_);
    fs::create_directories(root_ / "files" / "themes");
    files_ = (root_ / "files").string() + "/";
    // load("") reads themes/theme_active.ini, so every test starts with a theme file holding only
    // an empty [Colors] section. Tests that need no theme file remove it.
    write("themes/theme_active.ini", "[Colors]\r\n");
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(root_, ignored);
  }
  void write(const std::string& relative, const std::string& text) {
    // Parent folders are created first, so callers can write under themes/, css/ or wherever
    // configName() points. Binary mode keeps the "\r\n" endings of the INI texts byte for byte.
    fs::create_directories((root_ / "files" / relative).parent_path());
    std::ofstream(root_ / "files" / relative, std::ios::binary) << text;
  }
  std::string read(const std::string& relative) {
    // Binary mode returns the file as stored, carriage returns included; entriesOf strips them.
    std::ifstream in(root_ / "files" / relative, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void copyFixtureTemplates() {
    // Both templates are needed by the style sheet checks: the main one yields the numbered token
    // lines and the user one the .mine and .theirs rules that sheetOf expects.
    fs::create_directories(root_ / "files" / "css");
    for (const char* name : {"servermodule_customcss.css", "servermodule_customcss_userdef.css"})
      fs::copy_file(kFixtures / "css" / name, root_ / "files" / "css" / name,
                    fs::copy_options::overwrite_existing);
  }
  // Used as a path under files/, the same way write and read take their argument.
  std::string configName() const { return configFileName(); }
  std::unique_ptr<Tmm> load(std::string_view theme, ui::ServerModule* server = nullptr,
                            bool rtl = false, bool mobile = false,
                            TOVLanguagesType language = ltpt_BR, const char* database = "") {
    // A fresh Tmm per call, so no field carries over between loads. The fields set next are what
    // loadTheme reads for the phone scroll bar, the language formats and the SQL date. The
    // defaults are no server, left to right, desktop, pt_BR and no database kind.
    auto m = std::make_unique<Tmm>(nullptr);
    m->varB_Mobile_Screen = mobile;
    m->varLT_Lang = language;
    m->CONFIG_DATABASE_FIREDAC = database;
    // The target carries the server and the right-to-left flag but no session; the session tests
    // build their own target.
    loadTheme(*m, files_, theme, ThemeLoadTarget{server, nullptr, rtl});
    return m;
  }

  fs::path root_;
  std::string files_;
};

// The "key=value" lines of a section of an INI text, in file order.
std::vector<std::string> entriesOf(const std::string& text, const std::string& section) {
  // Lines before the first header belong to section "", so they match only when "" is asked for.
  // Example: "[Colors]\r\nbg=1\r\n[Layout]\r\nx=2\r\n" with "Colors" gives {"bg=1"}.
  std::vector<std::string> entries;
  std::istringstream lines(text);
  std::string line, current;
  while (std::getline(lines, line)) {
    // Without this, the header "[Colors]\r" would yield the name "Colors]" and every entry would
    // end in '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The size check keeps a lone "[" from counting as a header. The name is everything between
    // the first and last character, so a closing bracket is assumed.
    if (line.size() > 1 && line.front() == '[') {
      current = line.substr(1, line.size() - 2);
    } else if (current == section && line.find('=') != std::string::npos) {
      entries.push_back(line);
    }
  }
  return entries;
}

// The keys of a section of an INI text, in file order.
std::vector<std::string> keysOf(const std::string& text, const std::string& section) {
  std::vector<std::string> keys;
  for (const std::string& entry : entriesOf(text, section))
    keys.push_back(entry.substr(0, entry.find('=')));
  return keys;
}

// ---- the keys as documented ----

struct SettingKey {
  // fieldOf and the round-trip test branch on exactly these two strings.
  std::string file;  // "theme" or "config"
  // defaultValue is what a load gives when the key is absent; otherValue differs from it and is
  // what a test writes by hand.
  std::string section, key, defaultValue, otherValue;
};

// The hand-written table of fixtures/setting_keys.txt, in the order a save
// writes the keys.
std::vector<SettingKey> documentedKeys() {
  std::vector<SettingKey> keys;
  // Blank lines and lines starting with '#' are skipped. If the fixture file cannot be opened, the
  // list comes back empty and the key-count assertion catches it.
  std::ifstream in(kFixtures / "setting_keys.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() == '#') continue;
    // The last field runs to the end of the line: a value may hold "|".
    std::vector<std::string> fields;
    std::size_t from = 0;
    // At most four bars are split on, so the fifth field keeps everything after the fourth. For
    // example, "config | Layout | k | a | 2|x.gif" gives config, Layout, k, a and "2|x.gif", each
    // trimmed.
    for (std::size_t bar; fields.size() < 4 && (bar = line.find('|', from)) != line.npos;
         from = bar + 1)
      fields.push_back(base::trim(std::string_view(line).substr(from, bar - from)));
    fields.push_back(base::trim(std::string_view(line).substr(from)));
    // Fewer than four bars leave fewer than five fields. Such a line is reported and skipped, so
    // every bad line shows in one run.
    if (fields.size() != 5) {
      ADD_FAILURE() << "not five fields: " << line;
      continue;
    }
    keys.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
  }
  return keys;
}

// The session field the program's lists tie a key to; null when they do
// not know the key. The focused-tab switch is read beside the lists.
std::string Tmm::*fieldOf(const SettingKey& k) {
  // The focused-tab switch is in neither list, so it is matched first and mapped to its field
  // directly.
  if (k.file == "theme" && k.key == "tab_color_focus") return &Tmm::CONFIG_LAYOUT_TAB_COLOR_FOCUS;
  // Theme keys are looked up only under [Colors], so a theme key documented under another section
  // finds no field. Configuration keys must match section and key together.
  if (k.file == "theme") {
    for (const ThemeColorKey& c : themeColorKeys())
      if (k.section == "Colors" && c.key == k.key) return c.field;
  } else {
    for (const LayoutKey& l : layoutKeys())
      if (l.section == k.section && l.key == k.key) return l.field;
  }
  return nullptr;
}

// Each documented key's session field after a load against expected(key).
void expectFields(const Tmm& m, const std::vector<SettingKey>& keys,
                  const std::function<std::string(const SettingKey&)>& expected) {
  for (const SettingKey& k : keys) {
    // A key with no field is reported and skipped rather than dereferenced through a null member
    // pointer.
    std::string Tmm::*field = fieldOf(k);
    if (!field) {
      ADD_FAILURE() << k.key << " of [" << k.section << "] is not read";
      continue;
    }
    EXPECT_EQ(m.*field, expected(k)) << k.key;
  }
}

const SettingKey& documented(const std::vector<SettingKey>& keys, std::string_view key) {
  for (const SettingKey& k : keys)
    if (k.key == key) return k;
  // The throw turns a misspelled key name inside a test's lambda into a test failure instead of a
  // silent match on nothing.
  throw std::logic_error("no documented key " + std::string(key));
}

TEST(ThemeKeys, TheProgramsListsHoldTheDocumentedKeys) {
  const std::vector<SettingKey> keys = documentedKeys();
  // The table has fifty-four rows in all; a row added to the fixture or to either list without the
  // other fails here first.
  ASSERT_EQ(keys.size(), 28u + 1 + 23 + 2);
  // The focused-tab switch is read and written beside the lists.
  std::vector<std::string> listed, program;
  for (const SettingKey& k : keys)
    if (k.key != "tab_color_focus")
      listed.push_back(k.file + " [" + k.section + "] " + k.key + " = " + k.defaultValue);
  for (const ThemeColorKey& c : themeColorKeys())
    program.push_back("theme [Colors] " + std::string(c.key) + " = " + std::string(c.defaultValue));
  for (const LayoutKey& l : layoutKeys())
    program.push_back("config [" + std::string(l.section) + "] " + std::string(l.key) + " = " +
                      std::string(l.defaultValue));
  // Order and defaults are compared too. After dropping the focus switch, the table must list the
  // colour keys in themeColorKeys() order and then the layout keys in layoutKeys() order.
  EXPECT_EQ(program, listed);
}

TEST_F(ThemeTest, SaveAndLoadRoundTrip) {
  // The configuration file starts with a section the theme code does not own, to check that a save
  // leaves it in place.
  write(configName(), "[App]\r\nlanguage=pt_BR\r\n");
  Tmm saved(nullptr);
  int n = 0;
  for (const ThemeColorKey& k : themeColorKeys()) {
    char text[16];
    // Each key gets a distinct colour: n = 1 gives "$00112131" and n = 2 gives "$00122232", so a
    // key read into the wrong field cannot pass. text has room for "$00", six hex digits and the
    // terminator.
    std::snprintf(text, sizeof text, "$00%06X", 0x102030 + 0x010101 * ++n);
    saved.*k.field = text;
  }
  saved.CONFIG_LAYOUT_MENUFONT_COLOR = "clWhite";
  // With the focused tab equal to the CRUD button colour, the load must give that colour back
  // through the switch.
  saved.CONFIG_LAYOUT_TAB_COLOR_FOCUS = saved.CONFIG_LAYOUT_BUTTON_COLOR_CRUD;
  const std::vector<std::pair<std::string Tmm::*, const char*>> layout = {
      {&Tmm::CONFIG_LAYOUT_ROUND_FORM, "OFF"},
      {&Tmm::CONFIG_LAYOUT_ROUND_EDIT, "OFF"},
      {&Tmm::CONFIG_LAYOUT_ROUND_EDIT_FACTOR, "6"},
      {&Tmm::CONFIG_LAYOUT_ROUND_PANEL_FACTOR, "7"},
      {&Tmm::CONFIG_LAYOUT_ROUND_BTN_FACTOR, "8"},
      {&Tmm::CONFIG_LAYOUT_USER_BG, "ON"},
      {&Tmm::CONFIG_LAYOUT_LABEL_WRAP, "OFF"},
      {&Tmm::CONFIG_LAYOUT_LABEL_WEIGHT, "500"},
      {&Tmm::CONFIG_LAYOUT_LABEL_FORMS_DEFAULT, "OFF"},
      {&Tmm::CONFIG_LAYOUT_GRIDBLOCK_OFFSET, "20"},
      {&Tmm::CONFIG_LAYOUT_GRIDBLOCK_ANIM, "OFF"},
      {&Tmm::CONFIG_LAYOUT_MENUFONT_SIZE, "14"},
      {&Tmm::CONFIG_LAYOUT_MENU_TYPE, "3"},
      {&Tmm::CONFIG_LAYOUT_TAB_MAX_OPENED, "5"},
      {&Tmm::CONFIG_LAYOUT_TAB_OFF, "ON"},
      {&Tmm::CONFIG_LAYOUT_LOADMASK_IMG, "2|spinner.gif"},
      {&Tmm::CONFIG_LAYOUT_LOADMASK_TYPE, "BG"},
      {&Tmm::CONFIG_LAYOUT_GRID_TITLE_BOLD, "OFF"},
      {&Tmm::CONFIG_LAYOUT_GRID_TITLE_UPPER, "ON"},
      {&Tmm::CONFIG_LAYOUT_SCROLLBAR_SIZE, "12"},
      {&Tmm::CONFIG_LAYOUT_GRID_COLUMN_SEPARATOR, "ON"},
      {&Tmm::CONFIG_LAYOUT_GRID_ROW_HEIGHT, "30"},
      {&Tmm::CONFIG_LAYOUT_GRID_OV_PAGINATOR, "ON"},
      {&Tmm::CONFIG_LAYOUT_APP_FONT, "Open Sans"},
      {&Tmm::CONFIG_LAYOUT_APPLY_FONT_ALL, "OFF"},
  };
  // Every layout key must get a value here, so a key added to layoutKeys() fails until the list
  // above names it.
  ASSERT_EQ(layout.size(), layoutKeys().size());
  for (const auto& [field, value] : layout) saved.*field = value;

  // saveTheme also changes the Tmm it is given, as the next check shows.
  saveTheme(saved, files_, "Ocean");
  // A white menu font is stored as the near-white of the menu.
  EXPECT_EQ(saved.CONFIG_LAYOUT_MENUFONT_COLOR, "$00FDFFFF");

  // The files hold the keys in their order; other keys of the configuration
  // file stay.
  std::vector<std::string> colorKeys;
  for (const ThemeColorKey& k : themeColorKeys()) colorKeys.emplace_back(k.key);
  colorKeys.push_back("tab_color_focus");
  // Saved as "Ocean", the theme goes to theme_ocean.ini, and the load below asks for "OCEAN" and
  // still finds it. The colour keys come out in list order with the focus switch last.
  EXPECT_EQ(keysOf(read("themes/theme_ocean.ini"), "Colors"), colorKeys);
  std::vector<std::string> layoutNames, fontNames;
  // The layout list spans two sections of the configuration file; each key's own section name
  // splits it here.
  for (const LayoutKey& k : layoutKeys())
    (k.section == "Layout" ? layoutNames : fontNames).emplace_back(k.key);
  const std::string config = read(configName());
  EXPECT_EQ(keysOf(config, "Layout"), layoutNames);
  EXPECT_EQ(keysOf(config, "Font"), fontNames);
  EXPECT_EQ(keysOf(config, "App"), std::vector<std::string>{"language"});

  // Each colour, each layout value and the focus colour must come back exactly as set.
  auto loaded = load("OCEAN");
  for (const ThemeColorKey& k : themeColorKeys())
    EXPECT_EQ((*loaded).*k.field, saved.*k.field) << k.key;
  for (const auto& [field, value] : layout) EXPECT_EQ((*loaded).*field, value);
  EXPECT_EQ(loaded->CONFIG_LAYOUT_TAB_COLOR_FOCUS, saved.CONFIG_LAYOUT_BUTTON_COLOR_CRUD);
  // These two fields are in neither list, yet the load gives them fixed values.
  EXPECT_EQ(loaded->CONFIG_LAYOUT_TAB_BACKGROUND_DEFAULT, "$00373737");
  EXPECT_EQ(loaded->CONFIG_LAYOUT_TAB_COLOR_HOVER, "$00DDDDDD");

  // A white focused tab is saved as "N"; an empty name saves "default".
  saved.CONFIG_LAYOUT_TAB_COLOR_FOCUS = "$00FFFFFF";
  // An empty name writes theme_default.ini, which load("default") then reads; the focused tab
  // comes back white.
  saveTheme(saved, files_, "");
  EXPECT_NE(read("themes/theme_default.ini").find("tab_color_focus=N"), std::string::npos);
  EXPECT_EQ(load("default")->CONFIG_LAYOUT_TAB_COLOR_FOCUS, "$00FFFFFF");

  // A theme name never names a path.
  EXPECT_THROW(saveTheme(saved, files_, "../ocean"), std::invalid_argument);
  // The rejected name must leave no file outside the files tree.
  EXPECT_FALSE(fs::exists(root_ / "ocean.ini"));
}

TEST_F(ThemeTest, EveryDocumentedKeyHasItsDefaultWhenMissing) {
  // With no theme file and no configuration file written, every documented field must take the
  // default from the table.
  fs::remove(root_ / "files" / "themes" / "theme_active.ini");
  const auto m = load("");
  // "N": the focused tab is white.
  expectFields(*m, documentedKeys(), [](const SettingKey& k) {
    return k.key == "tab_color_focus" ? "$00FFFFFF" : k.defaultValue;
  });
}

TEST_F(ThemeTest, EveryDocumentedKeyIsReadAndWrittenUnderItsName) {
  const std::vector<SettingKey> keys = documentedKeys();
  // Files written by hand with the documented names, a value other than
  // the default each.
  std::vector<std::string> sections;  // "file [section]", in order
  std::map<std::string, std::vector<std::string>> written;
  for (const SettingKey& k : keys) {
    const std::string where = k.file + " [" + k.section + "]";
    // Each file and section group opens at its first key in table order. sections keeps that
    // first-seen order, since the std::map would sort it.
    if (!written.count(where)) sections.push_back(where);
    written[where].push_back(k.key + "=" + k.otherValue);
  }
  std::map<std::string, std::string> text;  // file -> INI text
  for (const std::string& where : sections) {
    const std::string file = where.substr(0, where.find(' '));
    // where reads like "config [Layout]": the part before the space names the file and the part
    // after is the header line.
    text[file] += where.substr(where.find(' ') + 1) + "\r\n";
    for (const std::string& entry : written[where]) text[file] += entry + "\r\n";
  }
  write("themes/theme_active.ini", text["theme"]);
  write(configName(), text["config"]);

  auto m = load("");
  // "S": the focused tab takes the CRUD button colour.
  expectFields(*m, keys, [&keys](const SettingKey& k) {
    return k.key == "tab_color_focus" ? documented(keys, "button_color_crud").otherValue
                                      : k.otherValue;
  });

  // Saved again, the files hold the same keys, values and order.
  fs::remove(root_ / "files" / configName());
  // The focus field now holds the CRUD colour, so the saved theme file must carry the same switch
  // value the hand-written one had. The name "copy" gives themes/theme_copy.ini.
  saveTheme(*m, files_, "copy");
  for (const std::string& where : sections) {
    const std::string file = where.substr(0, where.find(' '));
    const std::string section =
        where.substr(where.find('[') + 1, where.find(']') - where.find('[') - 1);
    const std::string saved = read(file == "theme" ? "themes/theme_copy.ini" : configName());
    EXPECT_EQ(entriesOf(saved, section), written[where]) << where;
  }
}

TEST_F(ThemeTest, ValuesOfTheFilesAndTheirDefaults) {
  struct Case {
    const char* name;
    const char* theme;   // "" when the theme has no file
    const char* layout;  // lines of section [Layout]
    std::string Tmm::*field;
    const char* expected;
  };
  const Case cases[] = {
      {"no theme file", "", "", &Tmm::CONFIG_LAYOUT_MENU_COLOR, "$00373737"},
      {"no theme file", "", "", &Tmm::CONFIG_LAYOUT_LINK_COLOR, "$0051B5F7"},
      {"no theme file", "", "", &Tmm::CONFIG_LAYOUT_TAB_COLOR_FOCUS, "$00FFFFFF"},
      {"white menu font", "menufont_color=clWhite", "", &Tmm::CONFIG_LAYOUT_MENUFONT_COLOR,
       "$00FDFFFF"},
      {"colour name", "bg_color=clSilver", "", &Tmm::CONFIG_LAYOUT_BG_COLOR, "clSilver"},
      {"unknown colour", "bg_color=clBogus", "", &Tmm::CONFIG_LAYOUT_BG_COLOR, "$00EAEAEA"},
      {"empty colour", "edit_color=", "", &Tmm::CONFIG_LAYOUT_EDIT_COLOR, "$00FFFFFF"},
      {"focused tab", "button_color_crud=$00112233\r\ntab_color_focus=S", "",
       &Tmm::CONFIG_LAYOUT_TAB_COLOR_FOCUS, "$00112233"},
      {"focused tab other", "tab_color_focus=s", "", &Tmm::CONFIG_LAYOUT_TAB_COLOR_FOCUS,
       "$00FFFFFF"},
      {"menu type 2", "", "menu_type=2", &Tmm::CONFIG_LAYOUT_MENU_TYPE, "3"},
      {"menu type 1", "", "menu_type=1", &Tmm::CONFIG_LAYOUT_MENU_TYPE, "1"},
      {"menu type default", "", "", &Tmm::CONFIG_LAYOUT_MENU_TYPE, "1"},
      {"bad number", "", "grid_row_height=38px", &Tmm::CONFIG_LAYOUT_GRID_ROW_HEIGHT, "38"},
      {"bad weight", "", "label_weight=300;}", &Tmm::CONFIG_LAYOUT_LABEL_WEIGHT, "300"},
      {"weight word", "", "label_weight=bold", &Tmm::CONFIG_LAYOUT_LABEL_WEIGHT, "bold"},
      {"load mask default", "", "", &Tmm::CONFIG_LAYOUT_LOADMASK_IMG, "dash-circle-2.svg"},
      {"font default", "", "", &Tmm::CONFIG_LAYOUT_APP_FONT, "Exo"},
  };
  // Worked values: menu_type=2 comes back as "3", "38px" as "38" and "300;}" as "300". An unknown
  // colour name falls back to the default while a known one is kept as a name, and only upper-case
  // "S" picks the CRUD colour.
  for (const Case& c : cases) {
    // The theme file is removed or rewritten each round, and the configuration file always gets a
    // [Layout] header, left empty when the case sets nothing.
    fs::remove(root_ / "files" / "themes" / "theme_active.ini");
    if (*c.theme) write("themes/theme_active.ini", std::string("[Colors]\r\n") + c.theme + "\r\n");
    write(configName(), std::string("[Layout]\r\n") + c.layout + "\r\n");
    // A fresh Tmm each time, so no case sees another's fields.
    EXPECT_EQ((*load("")).*c.field, c.expected) << c.name;
  }
}

TEST_F(ThemeTest, FormatsOfEachLanguageAndDatabaseKind) {
  struct Case {
    TOVLanguagesType language;
    const char* database;
    const char* shortDate;
    const char* picker;
    const char* sqlDate;
    const char* maskFloat;
    const char* currency;
    const char* recoveryError;
    const char* recoveryRestored;
  };
  // A language without a block keeps the session's defaults and the
  // server's texts of the load before.
  const Case cases[] = {
      {ltpt_BR, "FIREBIRD", "dd/MM/yyyy", "dd/MM/yyyy", "dd.mm.yyyy", ".0,0##", "R$",
       "Erro na Conexão", "Conexão restabelecida"},
      {ltpt_BR, "POSTGRES", "dd/MM/yyyy", "dd/MM/yyyy", "dd/mm/yyyy", ".0,0##", "R$",
       "Erro na Conexão", "Conexão restabelecida"},
      {lten_US, "POSTGRES", "MM/dd/yyyy", "MM/dd/yyyy", "mm/dd/yyyy", ",0.00##", "US$",
       "Connection error", "Connection restored"},
      {lten_US, "FIREBIRD", "MM/dd/yyyy", "MM/dd/yyyy", "mm.dd.yyyy", ",0.00##", "US$",
       "Connection error", "Connection restored"},
      {lten_US, "firebird", "MM/dd/yyyy", "MM/dd/yyyy", "mm/dd/yyyy", ",0.00##", "US$",
       "Connection error", "Connection restored"},
      {lthi_IN, "MYSQL", "MM/dd/yyyy", "MM/dd/yyyy", "mm/dd/yyyy", ",0.00##", "US$",
       "Connection error", "Connection restored"},
      {lten_GB, "FIREBIRD", "dd/MM/yyyy", "dd/MM/yyyy", "dd.mm.yyyy", ".0,0##", "£",
       "Connection error", "Connection restored"},
      {ltes_ES, "SQLITE", "d/m/y", "d/M/yy", "dd/mm/yyyy", ",0.0##", "R$", "Error de conexión",
       "Conexión restablecida"},
      {ltde_DE, "FIREBIRD", "d/m/y", "d/M/yy", "dd.mm.yyyy", ",0.0##", "R$", "Verbindungsfehler",
       "Verbindung wiederhergestellt"},
      {ltar_SA, "MYSQL", "d/m/y", "d/M/yy", "dd/mm/yyyy", ",0.0##", "R$", "خطأ في الإتصال",
       "تمت استعادة الاتصال"},
      {ltpt_PT, "FIREBIRD", "dd/MM/yyyy", "dd/MM/yyyy", "dd.mm.yyyy", "", "R$", "خطأ في الإتصال",
       "تمت استعادة الاتصال"},
      {ltUNDEF, "POSTGRES", "dd/MM/yyyy", "dd/MM/yyyy", "dd/mm/yyyy", "", "R$", "خطأ في الإتصال",
       "تمت استعادة الاتصال"},
  };
  // One server outlives the loop, so its recovery texts pass from case to case; the last two rows
  // expect the Arabic texts only because the ar_SA row runs just before them.
  ui::ServerModule server;
  for (const Case& c : cases) {
    auto m = load("", &server, false, false, c.language, c.database);
    EXPECT_EQ(m->FormatSettings.ShortDateFormat, c.shortDate) << c.language;
    EXPECT_EQ(pickerDateFormat(m->FormatSettings.ShortDateFormat), c.picker) << c.language;
    // Only "FIREBIRD" in capitals gives dots; the lower-case "firebird" row gets slashes like the
    // other kinds.
    EXPECT_EQ(m->APP_SQL_DATE_FORMAT, c.sqlDate) << c.language << " " << c.database;
    EXPECT_EQ(m->varC_Mask_float, c.maskFloat) << c.language;
    EXPECT_EQ(m->FormatSettings.CurrencyString, c.currency) << c.language;
    // These texts live on the server, not on the Tmm, which is why they persist between loads.
    EXPECT_EQ(server.connectionFailureRecovery().errorMessage, c.recoveryError) << c.language;
    EXPECT_EQ(server.connectionFailureRecovery().restoredMessage, c.recoveryRestored) << c.language;
  }
  // A further load checks what the table does not cover: the en_US separators, the session
  // messages and the server's retry text.
  auto english = load("", &server, false, false, lten_US);
  EXPECT_EQ(english->FormatSettings.ThousandSeparator, ",");
  EXPECT_EQ(english->FormatSettings.DecimalSeparator, ".");
  EXPECT_EQ(english->ServerMessages.TerminateMessage, "Session Ended");
  EXPECT_EQ(english->ServerMessages.UnavailableErrMsg, "Communication Error");
  EXPECT_EQ(server.connectionFailureRecovery().retryMessage, "Retrying ...");
  auto russian = load("", &server, false, false, ltru_RU);
  EXPECT_EQ(russian->ServerMessages.InvalidSessionMessage,
            "Недействительный сеанс или время сеанса истекло");
}

// The language's separators reach the session, so that grids and summaries
// write numbers as its users read them, with the language's own mask and
// with a mask a screen writes; a language without a block keeps "." and ",".
TEST_F(ThemeTest, TheSessionWritesNumbersWithItsLanguagesSeparators) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  struct Case {
    TOVLanguagesType language;
    const char* languageMask;  // 1234567.5 by varC_Mask_float
    const char* money;         // -1234.5 by "R$ #,##0.00"
    const char* small;         // 0.5 by "#,##0.00"
  };
  const Case cases[] = {
      {ltpt_BR, "1.234.567,50", "R$ -1.234,50", "0,50"},
      {lten_GB, "1.234.567,50", "R$ -1.234,50", "0,50"},
      {lten_US, "1,234,567.50", "R$ -1,234.50", "0.50"},
      {ltes_ES, "1,234,567.5", "R$ -1,234.50", "0.50"},
      {ltpt_PT, "", "R$ -1,234.50", "0.50"},
  };
  for (const Case& c : cases) {
    const std::string id = "s" + std::to_string(static_cast<int>(c.language));
    // Each case gets its own session, with an id built from the language's enum value so no two
    // cases share one.
    auto session = std::make_shared<ui::Session>(manager, id, "t" + id);
    // The scope makes this session current; formatNumber and fieldDisplayText are called without a
    // session, so their separators come from the one the load was given.
    ui::CurrentSessionScope scope(session.get());
    auto m = std::make_unique<Tmm>(nullptr);
    m->varLT_Lang = c.language;
    loadTheme(*m, files_, "", ThemeLoadTarget{nullptr, session.get(), false});
    // pt_PT has no mask of its own, so the language-mask check is skipped for it. en_GB writes
    // "1.234.567,50" like pt_BR, and es_ES's ",0.0##" drops the trailing zero, giving
    // "1,234,567.5".
    if (!m->varC_Mask_float.empty()) {
      EXPECT_EQ(ui::formatNumber(1234567.5, m->varC_Mask_float), c.languageMask) << c.language;
    }
    // The mask comes from the screen, yet the separators still follow the language: "R$ -1.234,50"
    // for pt_BR and "R$ -1,234.50" for en_US, the sign after the prefix.
    EXPECT_EQ(ui::formatNumber(-1234.5, "R$ #,##0.00"), c.money) << c.language;

    // A grid cell: the field's display text.
    data::MemTable rows;
    rows.AddFieldDef("valor", data::FieldType::ftFloat);
    rows.Open();
    rows.Append();
    rows.FieldByName("valor").SetAsFloat(0.5);
    rows.Post();
    // The display format is set after Post, and the cell text for 0.5 must still use it: "0,50"
    // under pt_BR and "0.50" under en_US.
    rows.FieldByName("valor").SetDisplayFormat("#,##0.00");
    EXPECT_EQ(ui::fieldDisplayText(rows.FieldByName("valor")), c.small) << c.language;
  }
}

// The log-in's language choice is applied over the browser's: a language
// without formats of its own takes a new session's, not the browser's.
TEST_F(ThemeTest, AChosenLanguageWithoutFormatsDropsTheBrowsersFormats) {
  ui::ServerModule module;
  ui::SessionManager manager(module, 1);
  auto session = std::make_shared<ui::Session>(manager, "s", "t");
  ui::CurrentSessionScope scope(session.get());
  auto m = std::make_unique<Tmm>(nullptr);
  m->varLT_Lang = lten_US;
  // The first load, in en_US, puts the US date format on the session, as the assertion checks.
  loadTheme(*m, files_, "", ThemeLoadTarget{nullptr, session.get(), false});
  ASSERT_EQ(session->dateFormat, "MM/dd/yyyy");
  // Only the language field changes, and applyLanguageFormats is then called on its own, without
  // another loadTheme.
  m->varLT_Lang = ltpt_PT;
  applyLanguageFormats(*m, session.get());
  // pt_PT has no formats of its own, so the session and the Tmm get dd/MM/yyyy and "R$", numbers
  // use "," for thousands and "." for decimals, and the paging word reads "Page".
  EXPECT_EQ(session->dateFormat, "dd/MM/yyyy");
  EXPECT_EQ(m->FormatSettings.ShortDateFormat, "dd/MM/yyyy");
  EXPECT_EQ(m->FormatSettings.CurrencyString, "R$");
  EXPECT_EQ(ui::formatNumber(-1234.5, "#,##0.00"), "-1,234.50");
  EXPECT_EQ(session->pagingWords.page, "Page");
}

// ---- the style sheet ----

std::string radius(const std::string& f) {
  // radius("4") yields five border-radius declarations, four prefixed and one plain, each "4px;"
  // with no space between them.
  return "-moz-border-radius: " + f + "px;-webkit-border-radius: " + f +
         "px;-ms-border-radius: " + f + "px;-o-border-radius: " + f + "px;border-radius: " + f +
         "px;";
}

std::string labelRule(const std::string& weight, const std::string& wrap) {
  // The run of spaces must match the template output byte for byte; only weight and wrap vary. The
  // defaults give labelRule("300", ""), and label_wrap=OFF gives "white-space: nowrap;".
  return "label:not(.form-check-label):not(.custom-file-label):not(.ov-label-clear){      "
         "font-weight: " +
         weight + " !important;" + "     font-size:12px; " + "     color : #000000;" +
         "   -moz-user-select: -moz-none;" + "   -khtml-user-select: none;" +
         "   -webkit-user-select: none;" + "   -ms-user-select: none;" + "   user-select: none;" +
         "     " + wrap + " }";
}

std::string pictureMask(const std::string& n) {
  // Expected token 67 for a picture mask: the loader file n appears in two background-image URLs
  // under files/images/loaders/.
  return "#loading .loading-indicator {   border-width:0px;   color:white;   padding:50px;   "
         "background: rgba(0, 0, 0, 0);   background-image:url( 'files/images/loaders/" +
         n + "' );" + "   background-repeat:no-repeat;" + "   background-size: contain;" + "}" +
         ".x-mask-msg{" + "   background:none;" + "   border-width:0px;" +
         "   animation: showSweetAlert .3s !important;" +
         "   -webkit-animation: showSweetAlert .3s !important;" + "}" + "/* v. 4.0.0.0 */" +
         ".x-mask-msg-inner{" + "   border-width:0px;" + "   color:none;" + "   padding:50px;" +
         "   background: rgba(0, 0, 0, 0);" + "   background-image:url( 'files/images/loaders/" +
         n + "' );" + "   background-repeat:no-repeat;" + "   background-size: contain;" + "}" +
         ".x-mask-msg-text{" + "   display:none;" + "   background-image:none;" + "}";
}

std::string boxMask(const std::string& n) {
  // Expected token 67 for mask type "BG": a white box with fixed 96px images, where n again
  // appears in two URLs.
  return "#loading .loading-indicator {   border-width:0px;   color:white;   padding:50px;   "
         "background: rgba(0, 0, 0, 0);   background-image:url( 'files/images/loaders/" +
         n + "' );" + "   background-repeat:no-repeat;" +
         "\t background-size: 96px 96px !important;" + "}" + ".x-mask-msg {" +
         "\tposition: fixed !important;" + "\tpadding:10px !important;" +
         "\t-webkit-border-radius:5px !important;" + "\t-moz-border-radius:5px !important;" +
         "\t-ms-border-radius:5px !important;" + "\t-o-border-radius:5px !important;" +
         "\tborder-radius:5px !important;" + "\tbackground:#fff !important;" +
         "\tanimation: showSweetAlert .3s !important;" +
         "\t-webkit-animation: showSweetAlert .3s !important;" + "}" + ".x-mask-msg-inner {" +
         "\tfont-weight: 600 !important;" + "\tcolor: #595959 !important;" +
         "\tfont-size: 20px !important;" + "\tline-height: 35px !important;" +
         "\tfont-family: 'Helvetica Neue',Helvetica,Arial,sans-serif !important;" + "}" +
         ".x-mask-msg-text {" + "\tpadding:100px 0 0 !important;" +
         "  background-image:url( 'files/images/loaders/" + n + "' );" +
         "\tbackground-size: 96px 96px !important;" + "}";
}

// What the 68 tokens become with the default theme and layout, desktop,
// left to right.
std::vector<std::string> defaultValues() {
  // Entry i is token i + 1. Token 15 is the font "Exo", token 64 the scroll bar size "8", and
  // tokens 67 and 68 the load mask rule and its file. Tokens 1 to 3 are empty and token 4 uses
  // margin-left because the default is left to right.
  return {"",
          "",
          "",
          "margin-left: 5px !important;",
          labelRule("300", ""),
          "border-left: 1px solid #FFF !important;border-right: 1px solid #FFF !important;",
          "38",
          "",
          "4px",
          radius("4"),
          radius("4"),
          "border-radius: 4px 0 0 4px;",
          "#F7B551",
          "#F7B551",
          "Exo",
          "#373737",
          "#FFFFFD",
          "12",
          "#FFFFFF",
          "#000000",
          "#FFFFFF",
          "#D0D0D0",
          "#E0FFFF",
          "#DEE3E8",
          "#919191",
          "#DEE3E8",
          "#919191",
          "#919191",
          "#E0FFFF",
          "#FFFFFF",
          "black",
          "#373737",
          "#303030",
          "#303030",
          "#363636",
          "#363636",
          "#D64545",
          "#D64545",
          "#DD6464",
          "#408080",
          "#408080",
          "#17B7B7",
          "#188EC7",
          "#188EC7",
          "#3AAEE7",
          "#142F8B",
          "#142F8B",
          "#1C42C4",
          "#E38D37",
          "#E38D37",
          "#EAA866",
          "#747083",
          "#747083",
          "#8A8798",
          "#292929",
          "#292929",
          "#484848",
          "#BBBBBB",
          "#BBBBBB",
          "#D4D4D4",
          "#7E1BBA",
          "#C087EF",
          "#C087EF",
          "8",
          "font-weight: 500;",
          "text-transform: capitalize;",
          pictureMask("dash-circle-2.svg"),
          "dash-circle-2.svg"};
}

std::string sheetOf(const std::vector<std::string>& values, const std::string& link,
                    const std::string& scroll) {
  // The expected text of the filled main template is a header line followed by one numbered line
  // per token.
  std::string css = "/* every token of the style sheet, one a line, in replacement order */\n";
  for (size_t i = 0; i < values.size(); ++i)
    css += (i < 9 ? "0" : "") + std::to_string(i + 1) + " " + values[i] + "\n";
  // The same token filled twice on one line shows that every occurrence is replaced, while the
  // lower-case spelling is left as written.
  css += "again #373737 #373737 [[menu_color]]\n";  // tokens are case-sensitive
  // The user template follows the main one, with its link colour and scroll bar size filled in.
  css += ".mine { color: " + link + "; }\n.theirs { width: " + scroll + "px; }\n";
  return css;
}

TEST_F(ThemeTest, StyleSheetFromTheTemplate) {
  copyFixtureTemplates();
  struct Case {
    const char* name;
    const char* layout;  // lines of section [Layout]
    bool rtl;
    bool mobile;
    std::vector<std::pair<int, std::string>> changed;  // token number, value
    const char* scrollField;                           // the session's size after the load
  };
  // In these cases round_edit=OFF empties tokens 9 to 12 even with a button factor set. With
  // rounding on, round_btn_factor=6 gives radius("6") in token 10 and round_panel_factor=2 gives
  // "2px" in token 9. On a phone the scroll bar is 5 whatever the file says.
  const Case cases[] = {
      {"defaults: rounding on", "", false, false, {}, "8"},
      {"rounding off",
       "round_edit=OFF\r\nround_btn_factor=6",
       false,
       false,
       {{9, ""}, {10, ""}, {11, ""}, {12, ""}},
       "8"},
      {"button factor",
       "round_btn_factor=6\r\nround_panel_factor=2",
       false,
       false,
       {{9, "2px"}, {10, radius("6")}},
       "8"},
      {"right to left",
       "",
       true,
       false,
       {{1,
         ".x-treelist-nav .x-treelist-item-expander {    right: 210px;}.x-treelist-nav {  "
         "text-aling: right;}"},
        {2, "text-align: right;"},
        {3, "right: 210px;"},
        {4, "margin-right: 5px !important;"}},
       "8"},
      {"phone scroll bar", "scroll_bar_size=12", false, true, {{64, "5"}}, "5"},
      {"desktop scroll bar", "scroll_bar_size=12", false, false, {{64, "12"}}, "12"},
      {"labels",
       "label_wrap=OFF\r\nlabel_weight=bold\r\nlabel_forms_default=ON",
       false,
       false,
       {{5, labelRule("bold", "white-space: nowrap;")}, {8, "white-space: nowrap;"}},
       "8"},
      {"no label rule", "label_forms_default=OFF", false, false, {{5, ""}}, "8"},
      {"grid",
       "grid_column_separator=ON\r\ngrids_title_bold=OFF\r\ngrids_title_upper=ON",
       false,
       false,
       {{6, "border-left: 0px !important;border-right: 0px !important;"},
        {65, ""},
        {66, "text-transform: uppercase;"}},
       "8"},
      {"picture mask",
       "loadmaskfile=3|ring.svg",
       false,
       false,
       {{67, pictureMask("ring.svg")}, {68, "ring.svg"}},
       "8"},
      // The box mask leaves the file token in the text.
      {"box mask",
       "loadmaskfile=3|ring.svg\r\nloadmasktype=BG",
       false,
       false,
       {{67, boxMask("ring.svg")}, {68, "[[LOADMASKFILE]]"}},
       "8"},
      // Settings reach the page only as CSS values and bare file names.
      {"unsafe settings",
       "loadmaskfile=1|../../x'); }</style>.svg",
       false,
       false,
       {{67, pictureMask("style.svg")}, {68, "style.svg"}},
       "8"},
  };
  ui::ServerModule server;
  for (const Case& c : cases) {
    // Only [Layout] is rewritten; the theme file keeps its empty [Colors], so colour tokens stay
    // at their defaults.
    write(configName(), std::string("[Layout]\r\n") + c.layout + "\r\n");
    std::vector<std::string> values = defaultValues();
    // Tokens are numbered from 1 and values from 0, so token t goes to values[t - 1].
    for (const auto& [token, value] : c.changed) values[token - 1] = value;
    auto m = load("", &server, c.rtl, c.mobile);
    // The link colour is the default "#F7B551", and the width follows token 64, phone rule
    // included. For the load-mask value full of path parts, only "style.svg" may reach tokens 67
    // and 68.
    EXPECT_EQ(server.customCSS(), sheetOf(values, "#F7B551", values[63])) << c.name;
    EXPECT_EQ(m->CONFIG_LAYOUT_SCROLLBAR_SIZE, c.scrollField) << c.name;
    // After every load, varC_TempFile holds the user template as read, with its tokens unfilled.
    EXPECT_EQ(m->varC_TempFile,
              ".mine { color: [[LINK_COLOR]]; }\n.theirs { width: "
              "[[SCROLLBAR-SIZE]]px; }\n")
        << c.name;
  }

  // A font name cannot leave its declaration; the head link asks for it.
  write(configName(), "[Font]\r\napp_font=Open Sans'; } </style><script>\r\n");
  load("", &server);
  std::vector<std::string> values = defaultValues();
  values[14] = "Open Sans  stylescript";
  EXPECT_EQ(server.customCSS(), sheetOf(values, "#F7B551", "8"));
  EXPECT_EQ(server.customMeta().find("<script>"), std::string::npos);

  // Without the user's template the main one stands alone; without the main
  // one the sheet is empty and the head lines are still written.
  fs::remove(root_ / "files" / "css" / "servermodule_customcss_userdef.css");
  // With an empty configuration file, layout and font return to their defaults, so the head lines
  // below ask for "Exo".
  write(configName(), "");
  load("", &server);
  EXPECT_EQ(server.customCSS().find(".mine"), std::string::npos);
  // "01 \n" shows the main template is still filled; the first token is empty by default.
  EXPECT_NE(server.customCSS().find("01 \n"), std::string::npos);
  fs::remove(root_ / "files" / "css" / "servermodule_customcss.css");
  // Clearing the head lines first shows that this load writes them even with no template present.
  server.setCustomMeta("");
  load("", &server);
  EXPECT_EQ(server.customCSS(), "");
  EXPECT_EQ(server.customMeta(), webFontHeadLines("Exo"));
}

TEST(ThemeHeadLines, WebFontLinks) {
  // Spaces in the family become '+', and the '&' in the URL is written as "&amp;" because it sits
  // inside an HTML attribute.
  EXPECT_EQ(webFontHeadLines("Open Sans"),
            "<link rel=\"preconnect\" href=\"https://fonts.googleapis.com\">\n"
            "<link rel=\"preconnect\" href=\"https://fonts.gstatic.com\" crossorigin>\n"
            "<link href=\"https://fonts.googleapis.com/css2?family=Open+Sans:ital,wght@0,300;0,"
            "400;0,500;0,700;1,300;1,400;1,500;1,700&amp;display=swap\" rel=\"stylesheet\">\n");
  // A quote and angle brackets in a family name are percent-encoded, '"' as %22, '>' as %3E and
  // '<' as %3C, so the name stays inside the href value.
  EXPECT_NE(webFontHeadLines("A\"><script>").find("family=A%22%3E%3Cscript%3E:"),
            std::string::npos);
}

TEST_F(ThemeTest, SessionEndPageIsFilledOnce) {
  ui::ServerModule server;
  ui::ServerMessages messages;
  messages.terminateMessage = "Sessão encerrada <já>";
  server.setServerMessages(messages);
  load("", &server);
  const std::string page = server.serverMessages().terminateTemplate;
  // HTML characters in the message are escaped in both title and heading: "<já>" becomes
  // "&lt;já&gt;".
  EXPECT_NE(page.find("<title>ORVENTAPLISTO-Sessão encerrada &lt;já&gt;</title>"),
            std::string::npos);
  EXPECT_NE(page.find("<h1>Sessão encerrada &lt;já&gt;</h1>"), std::string::npos);
  EXPECT_NE(page.find("href=\"" + std::string(kProductWebSite) + "\""), std::string::npos);
  // No "[[" remains, so every token of the page was filled.
  EXPECT_EQ(page.find("[["), std::string::npos);

  // Later loads find no token: the page stays as the first load made it.
  messages = server.serverMessages();
  messages.terminateMessage = "Other";
  server.setServerMessages(messages);
  load("", &server, false, false, lten_US);
  // The page is unchanged because the first load left no token in it to replace.
  EXPECT_EQ(server.serverMessages().terminateTemplate, page);

  // Called directly, fillSessionEndPage puts the message into both message tokens, the first after
  // the fixed prefix, and writes the address's '&' as "&amp;".
  EXPECT_EQ(fillSessionEndPage("[[MSGAPPSESSIONOVER]]|[[MSGSESSIONOVER]]|[[WEBSITE]]", "Bye",
                               "https://example.org/?a=1&b=2"),
            "ORVENTAPLISTO-Bye|Bye|https://example.org/?a=1&amp;b=2");
}

TEST_F(ThemeTest, ControlPanelRequestEmptiesTheSheetOnlyForItself) {
  copyFixtureTemplates();
  ui::ServerModule server;
  load("", &server);
  const std::string sheet = server.customCSS();
  const std::string head = server.customMeta();
  ASSERT_FALSE(sheet.empty());

  // A load on a control-panel request: no sheet, the head lines stay.
  {
    ui::RequestMarks marks;
    marks.tag = 1;
    // The mark applies only while this scope lives, that is, for this block.
    ui::CurrentRequestScope scope(marks);
    load("", &server);
  }
  EXPECT_EQ(server.customCSS(), "");
  // The head lines survive the emptied sheet unchanged.
  EXPECT_EQ(server.customMeta(), head);

  // While a control-panel request is being handled on another thread, a
  // session's load (mark 0 on its own thread) builds the whole sheet.
  std::latch inside(1), loaded(1);
  std::thread panel([&] {
    ui::RequestMarks marks;
    marks.tag = 1;
    ui::CurrentRequestScope scope(marks);
    inside.count_down();
    loaded.wait();
  });
  inside.wait();
  // This thread has no mark of its own, so its load builds the full sheet while the other thread's
  // mark is set.
  load("", &server);
  loaded.count_down();
  panel.join();
  // The rebuilt sheet must equal the one from the first load.
  EXPECT_EQ(server.customCSS(), sheet);
}

TEST_F(ThemeTest, LoadsOfManySessionsNeverLeaveAMixedSheet) {
  copyFixtureTemplates();
  // The two themes differ only in button_color, so their sheets differ in that colour alone.
  write("themes/theme_red.ini", "[Colors]\r\nbutton_color=$000000FF\r\n");
  write("themes/theme_blue.ini", "[Colors]\r\nbutton_color=$00FF0000\r\n");
  ui::ServerModule server;
  load("red", &server);
  const std::string red = server.customCSS();
  load("blue", &server);
  const std::string blue = server.customCSS();
  ASSERT_NE(red, blue);

  std::atomic<bool> done{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    // The reader polls without pause until done is set; any sheet equal to neither theme's counts
    // as mixed.
    while (!done.load()) {
      const std::string now = server.customCSS();
      if (now != red && now != blue) ++mixed;
    }
  });
  std::vector<std::thread> sessions;
  // Eight threads run 25 loads each. (t + i) % 2 alternates each thread's themes and offsets
  // neighbouring threads, so red and blue loads run side by side throughout.
  for (int t = 0; t < 8; ++t)
    sessions.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) load((t + i) % 2 ? "red" : "blue", &server);
    });
  for (std::thread& s : sessions) s.join();
  // done is set only after every session thread has joined, so the reader watches the whole run.
  done = true;
  reader.join();
  EXPECT_EQ(mixed.load(), 0);
  const std::string last = server.customCSS();
  // Whichever load finished last decides the final sheet, so either full sheet is accepted.
  EXPECT_TRUE(last == red || last == blue);
}

TEST(ThemeFormats, PickerAndSqlDateFormats) {
  struct Case {
    const char* shortDate;
    const char* picker;
    const char* sql;
    const char* sqlFirebird;
  };
  // Lower-case m becomes M and a lone y becomes yy in the picker form; "yyyy-MM-dd" and "" pass
  // unchanged. Month-first formats give mm/dd/yyyy for SQL and every other one, ISO and empty
  // included, gives dd/mm/yyyy; "FIREBIRD" swaps the slashes for dots.
  const Case cases[] = {
      {"dd/MM/yyyy", "dd/MM/yyyy", "dd/mm/yyyy", "dd.mm.yyyy"},
      {"MM/dd/yyyy", "MM/dd/yyyy", "mm/dd/yyyy", "mm.dd.yyyy"},
      {"d/m/y", "d/M/yy", "dd/mm/yyyy", "dd.mm.yyyy"},
      {"m/d/yy", "M/d/yy", "mm/dd/yyyy", "mm.dd.yyyy"},
      {"yyyy-MM-dd", "yyyy-MM-dd", "dd/mm/yyyy", "dd.mm.yyyy"},
      {"", "", "dd/mm/yyyy", "dd.mm.yyyy"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pickerDateFormat(c.shortDate), c.picker) << c.shortDate;
    EXPECT_EQ(sqlDateFormat(c.shortDate, "POSTGRES"), c.sql) << c.shortDate;
    EXPECT_EQ(sqlDateFormat(c.shortDate, "FIREBIRD"), c.sqlFirebird) << c.shortDate;
  }
  EXPECT_EQ(GetVersionInfo("FileVersion"), "4.0.0.6");
  // An entry with no text comes back as the empty string.
  EXPECT_EQ(GetVersionInfo("Comments"), "");
}

}  // namespace
}  // namespace core
