// The session main module on its own: its edit masks, the log-in background
// picture it chooses, its connection's design values and the log lines and
// extension of its session handlers.
#include "core/MainModule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/base/Log.h"

namespace core {
namespace {

namespace fs = std::filesystem;

// Each mask field must be empty on a fresh Tmm and hold its exact text after setEditMasks, so the
// texts are known to come from that call and not from the constructor.
TEST(EditMasks, EachFieldGetsItsMask) {
  struct Case {
    // A pointer to a std::string member of Tmm; m.*c.field reads that member from the session,
    // letting one loop walk all ten masks.
    std::string Tmm::*field;
    const char* name;
    const char* mask;
  };
  const Case cases[] = {
      {&Tmm::varC_Mask_Date, "date", R"(!99/99/9999;1; )"},
      {&Tmm::varC_Mask_Time, "time", R"(!99:99;1; )"},
      {&Tmm::varC_Mask_Phone, "phone", R"(99999\-9999;0; )"},
      {&Tmm::varC_Mask_Phone8, "phone8", R"(9999\-9999;0; )"},
      {&Tmm::varC_Mask_Phone_ddd10, "ddd10", R"(\(99\)9999\-9999;0; )"},
      {&Tmm::varC_Mask_Phone_ddd11, "ddd11", R"(\(99\)99999\-9999;0; )"},
      {&Tmm::varC_Mask_cnpj, "cnpj", R"(99\.999\.999\/9999\-99;0; )"},
      {&Tmm::varC_Mask_cpf, "cpf", R"(999\.999\.999\-99;0; )"},
      {&Tmm::varC_Mask_cep, "cep", R"(99\.999\-999;0; )"},
      {&Tmm::varC_Mask_Integer, "integer", R"(99999999999;0; )"},
  };
  Tmm m(nullptr);
  for (const Case& c : cases) EXPECT_TRUE((m.*c.field).empty()) << c.name;
  setEditMasks(m);
  for (const Case& c : cases) EXPECT_EQ(m.*c.field, c.mask) << c.name;
  // The number format belongs to the session language, not to these masks.
  EXPECT_TRUE(m.varC_Mask_float.empty());
}

// Counts the digit positions in the part of each mask before its first semicolon. For the phone
// mask "99999\-9999" the loop counts five nines, skips the escaped hyphen, then counts four more:
// 9, as the case expects.
TEST(EditMasks, EveryMaskKeepsTheDigitsItsValueNeeds) {
  // Digit positions ("9" not escaped) per mask: a wrong escape shows here.
  struct Case {
    std::string Tmm::*field;
    int digits;
  };
  const Case cases[] = {
      {&Tmm::varC_Mask_Date, 8},         {&Tmm::varC_Mask_Time, 4},
      {&Tmm::varC_Mask_Phone, 9},        {&Tmm::varC_Mask_Phone8, 8},
      {&Tmm::varC_Mask_Phone_ddd10, 10}, {&Tmm::varC_Mask_Phone_ddd11, 11},
      {&Tmm::varC_Mask_cnpj, 14},        {&Tmm::varC_Mask_cpf, 11},
      {&Tmm::varC_Mask_cep, 8},          {&Tmm::varC_Mask_Integer, 11},
  };
  Tmm m(nullptr);
  setEditMasks(m);
  for (const Case& c : cases) {
    const std::string& text = m.*c.field;
    // The text after the first semicolon holds two settings, so "!99/99/9999;1; " leaves
    // "!99/99/9999" for the count.
    size_t firstSemicolon = text.find(';');
    ASSERT_NE(firstSemicolon, std::string::npos) << text;
    std::string mask = text.substr(0, firstSemicolon);
    int digits = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
      // A backslash makes the next character a literal, so the index jumps past it; an escaped "9"
      // would therefore not count as a digit.
      if (mask[i] == '\\')
        ++i;  // an escaped literal
      else if (mask[i] == '9')
        ++digits;
    }
    EXPECT_EQ(digits, c.digits) << text;
    // Blank positions show as a space.
    EXPECT_EQ(text.substr(text.size() - 2), "; ") << text;
  }
}

class LoginBackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The serial and the process id make each test's folder name differ, both within one run and
    // between runs that overlap.
    static int serial = 0;
    images_ = fs::temp_directory_path() /
              ("ov-bg-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)) / "images";
    // Leftovers of an earlier run with the same name are removed before the folder is made again.
    fs::remove_all(images_.parent_path());
    fs::create_directories(images_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(images_.parent_path(), ignored);
  }
  void picture(const std::string& relative) {
    fs::create_directories((images_ / relative).parent_path());
    // The content is no real image; the tests only need a regular file to exist at that path.
    std::ofstream(images_ / relative) << "jpeg";
  }
  // Ends in a slash because results are compared with folder() plus a relative path.
  std::string folder() const { return images_.string() + "/"; }
  fs::path images_;
};

// No files exist here, so only the path is built: type and subtype are lowercased ("Shop", "North"
// give "shop/north"), an empty subtype adds no folder level, a phone adds "mobile/" in front, and
// the number becomes the file name.
TEST_F(LoginBackgroundTest, PathByDeviceKindAndSubKind) {
  struct Case {
    bool mobile;
    const char *type, *subtype;
    int n;
    const char* path;
  };
  const Case cases[] = {
      {false, "default", "", 2, "default/2.jpg"},
      {true, "default", "", 1, "mobile/default/1.jpg"},
      {false, "Shop", "North", 7, "shop/north/7.jpg"},
      {true, "SHOP", "North", 3, "mobile/shop/north/3.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(loginBackgroundPath(folder(), c.mobile, c.type, c.subtype, c.n), folder() + c.path);
}

// Desktop has pictures 1 to 3, phones only picture 1. A wanted number is kept only when its file
// exists; 4, 0 and -5 fall back to 1, and so does a phone's 2.
TEST_F(LoginBackgroundTest, TheNextPictureOrPictureOne) {
  for (int n = 1; n <= 3; ++n) picture("default/" + std::to_string(n) + ".jpg");
  picture("mobile/default/1.jpg");
  struct Case {
    bool mobile;
    int wanted;
    int number;
    const char* path;
  };
  const Case cases[] = {
      {false, 2, 2, "default/2.jpg"},       {false, 3, 3, "default/3.jpg"},
      {false, 4, 1, "default/1.jpg"},  // past the last picture
      {false, 0, 1, "default/1.jpg"},       {false, -5, 1, "default/1.jpg"},
      {true, 2, 1, "mobile/default/1.jpg"},  // phones have their own pictures
  };
  for (const Case& c : cases) {
    LoginBackground bg = chooseLoginBackground(folder(), c.mobile, "default", "", c.wanted);
    EXPECT_EQ(bg.number, c.number) << c.wanted;
    EXPECT_EQ(bg.path, folder() + c.path) << c.wanted;
    EXPECT_TRUE(bg.exists) << c.wanted;
  }
}

TEST_F(LoginBackgroundTest, NoPictureAtAllLeavesTheBackgroundEmptyWithCounterOne) {
  // Even with no file for picture 1 the result names shop/1.jpg and marks it missing, so the
  // caller still gets a path and a counter.
  LoginBackground bg = chooseLoginBackground(folder(), false, "shop", "", 5);
  EXPECT_EQ(bg.number, 1);
  EXPECT_EQ(bg.path, folder() + "shop/1.jpg");
  EXPECT_FALSE(bg.exists);
}

TEST_F(LoginBackgroundTest, AFolderNamedLikeAPictureIsNoPicture) {
  // A directory at default/2.jpg does not count as picture 2, so the choice falls back to the
  // existing picture 1.
  fs::create_directories(images_ / "default" / "2.jpg");
  picture("default/1.jpg");
  LoginBackground bg = chooseLoginBackground(folder(), false, "default", "", 2);
  EXPECT_EQ(bg.number, 1);
  EXPECT_TRUE(bg.exists);
}

// A freshly built Tmm already holds these connection values before anything tries to connect.
TEST(SessionMainModule, ConnectionDesignValuesWithThePasswordSetting) {
  Tmm m(nullptr);
  EXPECT_FALSE(m.SQLConn.Connected());
  EXPECT_TRUE(m.SQLConn.AutoReconnect());
  EXPECT_EQ(m.SQLConn.Param("DriverID"), "FB");
  EXPECT_EQ(m.SQLConn.Param("Port"), "3050");
  EXPECT_EQ(m.SQLConn.Param("User_Name"), "sysdba");
  // Without a configuration file the setting's default value.
  EXPECT_EQ(m.SQLConn.Param("Password"), "quillsand");
  // Only the end of the database path is checked; the part before it is not fixed by this test.
  EXPECT_TRUE(m.SQLConn.Param("Database").ends_with("database/ov_db.fdb"));
}

TEST(SessionMainModule, FieldsStartEmpty) {
  Tmm m(nullptr);
  EXPECT_FALSE(m.varB_OVFoldersMissing);
  EXPECT_FALSE(m.varB_LoginProcessed);
  EXPECT_EQ(m.varLT_Lang, ltUNDEF);
  EXPECT_TRUE(m.uPlat.empty());
  EXPECT_TRUE(m.APP_PATH_FILES_GLOBAL.empty());
  EXPECT_TRUE(m.CONFIG_APP_TYPE.empty());
  EXPECT_EQ(m.varC_Form_Detail, nullptr);
  EXPECT_EQ(m.varI_GuideTourSeq, 0);
  EXPECT_TRUE(m.varA_FSideMenu.empty());
  EXPECT_TRUE(m.Background.Fit);
  EXPECT_TRUE(m.Background.Picture.empty());
}

class SessionHandlersTest : public ::testing::Test {
 protected:
  // Sends the log to a new file in a temporary folder and stops the stderr copy, so each test
  // reads only the lines its own calls wrote.
  void SetUp() override {
    static int serial = 0;
    folder_ = fs::temp_directory_path() /
              ("ov-mm-log-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // The folder is removed and not created, so the assertion below also requires openLogFile to
    // succeed when its folder is missing.
    fs::remove_all(folder_);
    // Kept so TearDown can reopen the earlier log file; an empty path means no log was open and
    // none is reopened.
    savedLog_ = base::logFilePath();
    ASSERT_TRUE(base::openLogFile(folder_ / "server.log"));
    base::setLogToStderr(false);
  }
  void TearDown() override {
    base::setLogToStderr(true);
    base::closeLogFile();
    if (!savedLog_.empty()) base::openLogFile(savedLog_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string log() const {
    std::ifstream in(folder_ / "server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_, savedLog_;
};

TEST_F(SessionHandlersTest, ATimedOutSessionIsExtendedByHalfAnHourEveryTime) {
  Tmm m(nullptr);
  for (int i = 0; i < 2; ++i) {
    std::chrono::milliseconds extension{0};
    m.UniGUIMainModuleSessionTimeout(extension);
    // 1800000 ms is 1800 s, half an hour; the value is reset to 0 before each call, so each call
    // must set it again.
    EXPECT_EQ(extension, std::chrono::milliseconds(1800000));
  }
  std::string text = log();
  size_t first = text.find(">>> mm.UniGUIMainModuleSessionTimeout");
  ASSERT_NE(first, std::string::npos);
  // Searching again from just after the first match proves the line was written by both calls, not
  // only once.
  EXPECT_NE(text.find(">>> mm.UniGUIMainModuleSessionTimeout", first + 1), std::string::npos);
}

TEST_F(SessionHandlersTest, BrowserCloseAndDestroyWriteTheirLines) {
  Tmm m(nullptr);
  m.UniGUIMainModuleBrowserClose();
  m.UniGUIMainModuleDestroy();
  std::string text = log();
  size_t close = text.find(">>> mm.UniGUIMainModuleBrowserClose");
  size_t destroy = text.find(">>> mm.UniGUIMainModuleDestroy");
  ASSERT_NE(close, std::string::npos);
  ASSERT_NE(destroy, std::string::npos);
  // The offsets within the file show the two log lines in call order.
  EXPECT_LT(close, destroy);
  EXPECT_FALSE(m.SQLConn.Connected());
  // The connection's password never reaches the log.
  EXPECT_EQ(text.find("quillsand"), std::string::npos);
}

}  // namespace
}  // namespace core
