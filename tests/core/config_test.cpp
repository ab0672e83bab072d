// The configuration file read into a session: every key with its default,
// malformed integers, the language resolved from the file, the server's
// language setting and the browser, and the file left alone when it is
// missing.
#include "core/Configuration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Constants.h"
#include "core/MainModule.h"
#include "core/ServiceDataModule.h"
#include "platform/base/IniFile.h"
#include "tests/core/core_session_fixture.h"
#include "tests/unit/CapturedLog.h"

namespace core {
namespace {

namespace fs = std::filesystem;

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ov-config-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    from_.filesFolder = folder_.string() + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path file() const { return configurationFilePath(from_.filesFolder); }
  void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  // Reads the file into a new session main module.
  int read(Tmm& m) { return readConfiguration(m, from_); }

  fs::path folder_;
  ConfigSources from_;
};

TEST_F(ConfigTest, TheFileIsNamedByTheProductWordInTheFilesFolder) {
  EXPECT_EQ(configurationFilePath("/srv/files/"), "/srv/files/ORVENTAPLISTO_cfg.ini");
  // The server module and the log-in counter use the same file.
  EXPECT_EQ(configurationFilePath("/srv/files/"), configFilePath("/srv/files/"));
  Tmm m(nullptr);
  read(m);
  EXPECT_EQ(m.varC_Temp1, file().string());
}

// One row per text key: where it lives, the field it fills, its default.
struct TextKey {
  const char* section;
  const char* key;
  std::string Tmm::*field;
  const char* defaultValue;
};
const TextKey kTextKeys[] = {
    {"App", "subtype", &Tmm::CONFIG_APP_SUBTYPE, ""},
    {"App", "currency", &Tmm::CONFIG_CURRENCY_SYMBOL, "R$"},
    {"App", "currency", &Tmm::CONFIG_CURRENCY_NAME, "Real"},
    {"App", "currency", &Tmm::CONFIG_CURRENCY_NAME_PLURAL, "Reais"},
    {"DataBase", "dbms", &Tmm::CONFIG_DATABASE_FIREDAC, "FIREBIRD"},
    {"DataBase", "ip", &Tmm::CONFIG_DATABASE_HOST_IP, "127.0.0.1"},
    {"DataBase", "user", &Tmm::CONFIG_DATABASE_USERNAME, "sysdba"},
    {"DataBase", "password", &Tmm::CONFIG_DATABASE_PASSWORD, "quillsand"},
    {"DataBase", "dbname", &Tmm::CONFIG_DATABASE_NAME, "ov_db.fdb"},
    {"Email", "email", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER,
     "naoresponda@orventaplisto.example"},
    {"Email", "host", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_HOST, "smtp.orventaplisto.example"},
    {"Email", "smtpport", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SMTP_PORT, "587"},
    {"Email", "user", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_USER,
     "naoresponda@orventaplisto.example"},
    {"Email", "password", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_PASS, "6082"},
    {"Email", "tls", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_TLS, "0"},
    {"Email", "ssl", &Tmm::CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_SSL, "0"},
    {"Layout", "active", &Tmm::CONFIG_LAYOUT_ACTIVE_THEME, "blue"},
};

TEST_F(ConfigTest, AMissingFileGivesEveryDefaultAndIsNotCreated) {
  Tmm m(nullptr);
  m.DATABASE_ACTIVE = "FIREBIRD|conn1";
  m.CONFIG_SESSION_LOG = false;
  EXPECT_EQ(read(m), 2);  // counter 1, plus 1
  for (const TextKey& k : kTextKeys) EXPECT_EQ(m.*k.field, k.defaultValue) << k.key;
  EXPECT_TRUE(m.CONFIG_SESSION_LOG);
  EXPECT_EQ(m.CONFIG_APP_TYPE, "default");
  EXPECT_EQ(m.CONFIG_DATABASE_PORT, 3050);
  // The next connection is set up again.
  EXPECT_TRUE(m.DATABASE_ACTIVE.empty());
  // Yes and no letters are still empty at session start: so are these.
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION, "");
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD, "");
  // Server setting "[Auto]" and a browser without a language.
  EXPECT_EQ(m.CONFIG_LANGUAGE, "pt_BR");
  EXPECT_EQ(m.varLT_Lang, ltpt_BR);
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ConfigTest, EveryKeyPresentFillsItsField) {
  // Each key once, with a value naming it; "currency" fills three fields.
  auto value = [](const TextKey& k) { return std::string(k.section) + "." + k.key; };
  std::string text = "[App]\r\nlanguage=de_DE\r\n";
  std::string section, lastKey;
  for (const TextKey& k : kTextKeys) {
    if (section != k.section) text += std::string("[") + (section = k.section) + "]\r\n";
    if (lastKey != value(k)) text += std::string(k.key) + "=" + value(k) + "\r\n";
    lastKey = value(k);
  }
  text += "[Email]\r\nconfirm=1\r\nthread=0\r\n";
  write(text);
  Tmm m(nullptr);
  read(m);
  for (const TextKey& k : kTextKeys) EXPECT_EQ(m.*k.field, value(k)) << k.key;
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION, "1");
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD, "0");
  EXPECT_EQ(m.CONFIG_LANGUAGE, "de_DE");
  EXPECT_EQ(m.varLT_Lang, ltde_DE);
}

TEST_F(ConfigTest, YesAndNoDefaultsFollowTheSessionLetters) {
  Tmm m(nullptr);
  m.VALUE_YES = "S";
  m.VALUE_NO = "N";
  read(m);
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_CONFIRMATION, "S");
  EXPECT_EQ(m.CONFIG_EMAIL_SOFTWAREHOUSE_SENDER_THREAD, "N");
}

TEST_F(ConfigTest, SwitchesKindsAndIntegers) {
  struct Case {
    const char* file;
    bool sessionLog;
    const char* appType;
    int databasePort;
    int result;  // log-in counter plus 1
  };
  const Case cases[] = {
      // As the server creates the file: the log stays off.
      {"[App]\nsession_log=s\n", false, "default", 3050, 2},
      {"[App]\nsession_log=1\n", true, "default", 3050, 2},
      {"[App]\nsession_log=0\n", false, "default", 3050, 2},
      {"[App]\nsession_log=\n", false, "default", 3050, 2},
      {"[App]\ntype=Shop\n", true, "shop", 3050, 2},
      {"[app]\nTYPE=ÓTICA\n", true, "Ótica", 3050, 2},  // names ignore case; ASCII letters lowered
      {"[DataBase]\nport=abc\n", true, "default", 3050, 2},
      {"[DataBase]\nport=5432\n", true, "default", 5432, 2},
      {"[DataBase]\nport=99999999999\n", true, "default", 3050, 2},  // no int
      {"[DataBase]\nport=5432.5\n", true, "default", 3050, 2},
      {"[App]\nloginBg=3\n", true, "default", 3050, 4},
      {"[App]\nloginBg=x\n", true, "default", 3050, 2},
      {"[App]\nloginBg=-5\n", true, "default", 3050, -4},
      {"[App]\nloginBg=2147483647\n", true, "default", 3050, 2},  // cannot move on
      {"[Other]\nloginBg=7\n", true, "default", 3050, 2},         // another section's key
  };
  for (const Case& c : cases) {
    write(c.file);
    Tmm m(nullptr);
    EXPECT_EQ(read(m), c.result) << c.file;
    EXPECT_EQ(m.CONFIG_SESSION_LOG, c.sessionLog) << c.file;
    EXPECT_EQ(m.CONFIG_APP_TYPE, c.appType) << c.file;
    EXPECT_EQ(m.CONFIG_DATABASE_PORT, c.databasePort) << c.file;
  }
}

TEST_F(ConfigTest, TheSessionLanguage) {
  struct Case {
    const char* configured;  // null: no "language" key
    const char* server;      // ExtLocale
    const char* browser;
    const char* language;
    TOVLanguagesType lang;
  };
  const Case cases[] = {
      {nullptr, "[Auto]", "en", "en", lten_US},  // a prefix finds the first code
      {"ar", "[Auto]", "fr_FR", "ar", ltar_SA},
      {"xx", "en_GB", "", "en_GB", lten_GB},
      {"[Auto]", "[Auto]", "", "pt_BR", ltpt_BR},
      {"pt_PT", "en_GB", "fr", "pt_PT", ltpt_PT},
      {"hi_IN", "[Auto]", "", "hi_IN", lthi_IN},
      {"EN_US", "[Auto]", "de_DE", "de_DE", ltde_DE},  // codes are compared exactly
      {"pt", "[Auto]", "it_IT", "it_IT", ltit_IT},     // configured: only a whole code stays
      {nullptr, "", "fr_FR", "", ltUNDEF},             // an empty setting is taken as it is
      {nullptr, "es", "fr", "es", ltes_ES},
      {nullptr, "klingon", "fr", "klingon", ltUNDEF},
      {nullptr, "[Auto]", "pt-BR", "pt-BR", ltUNDEF},  // a hyphen matches no code
      {nullptr, "[Auto]", "zn", "zn", ltzn_CH},
      {nullptr, "[auto]", "fr", "[auto]", ltUNDEF},  // "[Auto]" exactly
      {"", "[Auto]", "th_TH", "th_TH", ltth_TH},
  };
  for (const Case& c : cases) {
    write(c.configured ? std::string("[App]\nlanguage=") + c.configured + "\n" : "[App]\n");
    from_.serverLanguage = c.server;
    from_.browserLanguage = c.browser;
    Tmm m(nullptr);
    read(m);
    const std::string what =
        std::string(c.configured ? c.configured : "(none)") + " / " + c.server + " / " + c.browser;
    EXPECT_EQ(m.CONFIG_LANGUAGE, c.language) << what;
    EXPECT_EQ(m.varLT_Lang, c.lang) << what;
    EXPECT_EQ(resolveSessionLanguage(c.configured ? c.configured : "", c.server, c.browser),
              c.language)
        << what;
  }
}

// The loader of a session: the files folder and the language setting of the
// server, the language of the browser's request, and the page turned right
// to left for Arabic.
TEST_F(CoreSessionTest, LoadConfigReadsTheServersSettingsAndTheBrowserLanguage) {
  struct Case {
    const char* file;
    const char* server;          // ExtLocale
    const char* acceptLanguage;  // the page request's header
    const char* language;
    TOVLanguagesType lang;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"[App]\nloginBg=4\n", "[Auto]", "en,pt;q=0.8", "en", lten_US, false},
      {"[App]\n", "[Auto]", "", "pt_BR", ltpt_BR, false},
      {"[App]\n", "[Auto]", "ar;q=0.9", "ar", ltar_SA, true},
      {"[App]\nlanguage=ar\n", "en_GB", "fr", "ar", ltar_SA, true},
      {"[App]\nlanguage=xx\n", "en_GB", "fr", "en_GB", lten_GB, false},
      {"[App]\nlanguage=ar\n", "[Auto]", "", "ar", ltar_SA, true},
      {"[App]\nlanguage=es_ES\n", "[Auto]", "ar", "es_ES", ltes_ES, false},  // turns back
  };
  for (const Case& c : cases) {
    open(c.acceptLanguage);
    std::ofstream(configurationFilePath(filesFolder()), std::ios::binary | std::ios::trunc)
        << c.file;
    module_.setExtLocale(c.server);
    // A session that was right to left before reading goes back when it must.
    session_->setRightToLeft(!c.rightToLeft);
    const int result = dm_->ov_LoadConfig();
    EXPECT_EQ(result, std::string(c.file).find("loginBg=4") != std::string::npos ? 5 : 2);
    EXPECT_EQ(m_->CONFIG_LANGUAGE, c.language) << c.file << c.acceptLanguage;
    EXPECT_EQ(m_->varLT_Lang, c.lang) << c.file << c.acceptLanguage;
    EXPECT_EQ(session_->rightToLeft(), c.rightToLeft) << c.file << c.acceptLanguage;
    EXPECT_EQ(m_->varC_Temp1, configurationFilePath(filesFolder()));
  }
  module_.setExtLocale(std::string(kAutoLanguage));
}

// A page starts while the configuration file cannot be read (a folder in
// its place): it goes on with the settings last read and its picture, the
// picture counter is logged as not written and the file is left alone; once
// the file reads again the counter moves on from what it holds.
TEST_F(CoreSessionTest, APageStartsWhileTheConfigurationCannotBeRead) {
  const fs::path files = filesFolder();
  for (const char* folder : {"css", "js", "images/default"}) fs::create_directories(files / folder);
  for (const char* picture : {"1.jpg", "2.jpg", "3.jpg"})
    std::ofstream(files / "images" / "default" / picture) << "jpeg";
  const fs::path config = configurationFilePath(filesFolder());
  const fs::path aside = files / "aside.ini";
  std::ofstream(config) << "[App]\nloginBg=1\ncurrency=US$\n";
  const testlog::CapturedLog log(folder_ / "server.log");
  auto counter = [&config] { return base::IniFile(config).readString("App", "loginBg", ""); };

  m_->UniGUIMainModuleCreate(nullptr);
  ASSERT_FALSE(m_->varB_OVFoldersMissing);
  EXPECT_EQ(counter(), "2");

  fs::rename(config, aside);
  fs::create_directory(config);
  m_->CONFIG_CURRENCY_SYMBOL.clear();
  EXPECT_NO_THROW(m_->UniGUIMainModuleCreate(nullptr));
  EXPECT_EQ(m_->CONFIG_CURRENCY_SYMBOL, "US$");
  EXPECT_TRUE(m_->Background.Picture.ends_with("default/3.jpg")) << m_->Background.Picture;
  EXPECT_TRUE(fs::is_empty(config));
  for (const auto& entry : fs::directory_iterator(files))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_NE(log.text().find("counter was not written: cannot read " + config.string()),
            std::string::npos)
      << log.text();

  fs::remove(config);
  fs::rename(aside, config);
  m_->UniGUIMainModuleCreate(nullptr);
  EXPECT_EQ(counter(), "3");
}

TEST(LanguageTables, FifteenCodesWithTheirFlagsInEnumerationOrder) {
  ASSERT_EQ(ARRAY_LANGUAGES.size(), 15u);
  ASSERT_EQ(ARRAY_LANGUAGES_FLAGS.size(), ARRAY_LANGUAGES.size());
  struct Case {
    TOVLanguagesType lang;
    const char* code;
    const char* flag;
  };
  const Case cases[] = {
      {ltpt_BR, "pt_BR", "br"}, {ltpt_PT, "pt_PT", "pt"}, {lten_US, "en_US", "us"},
      {lten_GB, "en_GB", "gb"}, {ltes_ES, "es_ES", "es"}, {ltfr_FR, "fr_FR", "fr"},
      {ltde_DE, "de_DE", "de"}, {ltit_IT, "it_IT", "it"}, {lttr_TR, "tr_TR", "tr"},
      {ltru_RU, "ru_RU", "ru"}, {ltzn_CH, "zn_CH", "cn"}, {ltin_ID, "in_ID", "id"},
      {ltth_TH, "th_TH", "th"}, {lthi_IN, "hi_IN", "in"}, {ltar_SA, "ar", "sa"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ARRAY_LANGUAGES[c.lang - 1], c.code);
    EXPECT_EQ(ARRAY_LANGUAGES_FLAGS[c.lang - 1], c.flag);
  }
}

}  // namespace
}  // namespace core
